#pragma once

#include <QByteArray>

namespace zuno::protocol {

/// The receive buffer of one printer connection: the bytes the printer sent that no answer has
/// consumed yet.
class ReceivedDataHolder
{
public:
    const QByteArray &data() const { return m_data; }
    bool isEmpty() const { return m_data.isEmpty(); }
    qsizetype size() const { return m_data.size(); }

    void appendData(const QByteArray &bytes);
    /// Drops the first n bytes; n beyond the buffer's length leaves it unchanged.
    void removeData(qsizetype n);
    /// Bytes [start, end), or an empty array when end lies beyond the buffer.
    QByteArray getRange(qsizetype start, qsizetype end) const;
    void clear();

private:
    QByteArray m_data;
};

} // namespace zuno::protocol
