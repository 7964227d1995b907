/*
 * Holds the received bytes: new bytes go on the end and resolvers read and drop from the front. A
 * negative or too large count, or a bad range, changes nothing or gives an empty array.
 */
#include "zuno_protocol_handler/core/received_data_holder.h"

namespace zuno::protocol {

void ReceivedDataHolder::appendData(const QByteArray &bytes)
{
    m_data = m_data + bytes;
}

void ReceivedDataHolder::removeData(qsizetype n)
{
    if (n < 0 || n > m_data.size()) {
        return;
    }
    m_data = m_data.mid(n);
}

QByteArray ReceivedDataHolder::getRange(qsizetype start, qsizetype end) const
{
    // Ranges are half-open, so getRange(0, 2) on a one-byte buffer gives an empty array.
    if (start < 0 || end > m_data.size() || start > end) {
        return {};
    }
    return m_data.mid(start, end - start);
}

void ReceivedDataHolder::clear()
{
    m_data = QByteArray();
}

} // namespace zuno::protocol
