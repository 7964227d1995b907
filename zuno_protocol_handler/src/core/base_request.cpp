/*
 * Gives requests their diagnostic sequence number and their debug text, and holds the shared
 * EmptyResponse and EmptyProtocolResolver that requests expecting no answer return. Each
 * AbstractRequest takes the next number from one counter at construction, so numbers follow
 * creation order rather than send order.
 */
#include "zuno_protocol_handler/core/base_request.h"

#include "zuno_protocol_handler/util/hex_util.h"

namespace zuno::protocol {

namespace {

int nextPackNum()
{
    // Cycles 1..255: the 255th call returns 255 and sets the counter back to 1, so the 256th call
    // returns 1 again.
    static int counter = 1;
    const int value = counter;
    counter = counter >= 255 ? 1 : counter + 1;
    return value;
}

// Duration text as the debug lines show it: "0:00:05.000000".
QString durationText(std::chrono::milliseconds d)
{
    // Works in microseconds so the six-digit fraction is exact; e.g. the 5000 ms timeout gives 0
    // h, 0 min, 5 s, 0 µs, printed "0:00:05.000000".
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(d).count();
    const qint64 hours = us / 3600000000LL;
    const qint64 minutes = (us / 60000000LL) % 60;
    const qint64 seconds = (us / 1000000LL) % 60;
    const qint64 micros = us % 1000000LL;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(micros, 6, 10, QLatin1Char('0'));
}

} // namespace

std::shared_ptr<const EmptyResponse> EmptyResponse::instance()
{
    // Created on the first call; every later call returns the same pointer.
    static const auto response = std::make_shared<const EmptyResponse>();
    return response;
}

ResponsePtr EmptyProtocolResolver::process(ReceivedDataHolder &)
{
    return EmptyResponse::instance();
}

std::shared_ptr<EmptyProtocolResolver> EmptyProtocolResolver::instance()
{
    static const auto resolver = std::make_shared<EmptyProtocolResolver>();
    return resolver;
}

AbstractRequest::AbstractRequest()
    : m_packNum(nextPackNum())
{}

AbstractRequest::~AbstractRequest() = default;

QString AbstractRequest::describeBytes(const QByteArray &bytes) const
{
    return HexUtil::toHexString(bytes);
}

QString AbstractRequest::toString() const
{
    return className() + QStringLiteral("{packNum: ") + QString::number(m_packNum)
           + QStringLiteral(", maxRetries:0, timeout:") + durationText(timeout())
           + QLatin1Char('}');
}

} // namespace zuno::protocol
