/*
 * Starts link scrambling. The request sends a ten-byte frame carrying two random numbers, and its
 * resolver, keyed by their sum, reads the printer's two-byte answer. An answer equal to the
 * acknowledgement bytes gives a result that enables scrambling with that key; any other two bytes
 * give a result that disables it.
 */
#include "zuno_protocol_handler/protocol/general/handshake/general_handshake_request.h"

#include "zuno_protocol_handler/protocol/general/handshake/handshake_acknowledgement.h"
#include "zuno_protocol_handler/util/hex_util.h"

#include <QRandomGenerator>

namespace zuno::protocol {

namespace {

int drawRandom()
{
    // A fresh source per number, seeded from the system's entropy.
    QRandomGenerator source(QRandomGenerator::system()->generate());
    // The upper bound is exclusive, so each number lies in 1 to 100.
    return source.bounded(1, 101);
}

} // namespace

ResponsePtr GeneralHandshakeResolver::process(ReceivedDataHolder &buffer)
{
    // With fewer than two bytes received, nothing is consumed, and null means the answer is not
    // complete yet.
    const QByteArray answer = buffer.getRange(0, 2);
    if (answer.size() < 2) {
        return nullptr;
    }
    const QByteArray ack = handshakeAcknowledgement();
    std::shared_ptr<const GeneralEncryptResult> result;
    if (answer.at(0) == ack.at(0) && answer.at(1) == ack.at(1)) {
        // The key is the sum of the two numbers, 2 to 200, so it fits a byte: 37 and 58 give 95.
        result = std::make_shared<const GeneralEncryptEnable>(static_cast<std::uint8_t>(m_linkKey));
    } else {
        result = std::make_shared<const GeneralEncryptDisable>();
    }
    // Exactly two bytes are consumed, whichever result was chosen.
    buffer.removeData(2);
    return std::make_shared<const GeneralHandshakeResponse>(std::move(result));
}

GeneralHandshakeRequest::GeneralHandshakeRequest()
    : GeneralHandshakeRequest(drawRandom(), drawRandom())
{}

GeneralHandshakeRequest::GeneralHandshakeRequest(int firstRandom, int secondRandom)
    : m_firstRandom(firstRandom)
    , m_secondRandom(secondRandom)
{}

std::shared_ptr<BaseProtocolResolver> GeneralHandshakeRequest::protocolResolver() const
{
    return std::make_shared<GeneralHandshakeResolver>(m_firstRandom + m_secondRandom);
}

QCoro::Task<QByteArray> GeneralHandshakeRequest::toProtocolData()
{
    co_return frame(m_firstRandom, m_secondRandom);
}

QString GeneralHandshakeRequest::describeBytes(const QByteArray &bytes) const
{
    // Logs the first eight bytes in hex and shows each later byte as **, so the two random bytes
    // of a frame never reach the log.
    QString text = HexUtil::toHexString(bytes.left(8));
    for (qsizetype i = 8; i < bytes.size(); ++i) {
        text += QStringLiteral(" **");
    }
    return text;
}

QByteArray GeneralHandshakeRequest::frame(int firstRandom, int secondRandom)
{
    QByteArray bytes;
    bytes.reserve(10);
    bytes.append('\x1B');
    bytes.append('\x1C');
    bytes.append("set mm");
    bytes.append(static_cast<char>(firstRandom));
    bytes.append(static_cast<char>(secondRandom));
    return bytes;
}

} // namespace zuno::protocol
