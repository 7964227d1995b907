#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <chrono>

namespace tessivane::test {

/// A server on 127.0.0.1 that answers every request with the same raw bytes, the way a broken
/// or hostile server writes them: a reply cut short, malformed or endless. After the bytes it
/// closes the connection, or, with an endless piece, writes that piece again and again (every
/// `pause`, or as fast as the client reads) until the client goes.
class RawHttpServer : public QObject
{
public:
    explicit RawHttpServer(QByteArray reply,
                           QByteArray endlessPiece = {},
                           std::chrono::milliseconds pause = std::chrono::milliseconds(0));

    bool isListening() const { return m_server.isListening(); }
    QUrl url(const QString &path = QStringLiteral("x")) const;
    /// Requests answered so far.
    int requests() const { return m_requests; }
    /// Bytes of endless pieces written so far.
    qint64 endlessBytes() const { return m_endlessBytes; }

private:
    void serve(QTcpSocket *socket);
    void writeMore(QTcpSocket *socket);

    QTcpServer m_server;
    QByteArray m_reply;
    QByteArray m_piece;
    std::chrono::milliseconds m_pause;
    int m_requests = 0;
    qint64 m_endlessBytes = 0;
};

/// `data` compressed as a gzip stream, as a server sends a body with "Content-Encoding: gzip".
QByteArray gzipped(const QByteArray &data);

} // namespace tessivane::test
