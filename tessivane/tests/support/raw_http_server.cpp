/*
 * Serves fixed raw bytes over HTTP on the loopback interface. Each connection collects the request
 * head, writes the reply once, then either closes or keeps writing the endless piece, by timer or
 * as writes drain. The counts of requests and endless bytes feed the tests' checks. `gzipped`
 * builds gzip bodies for such replies.
 */
#include "raw_http_server.h"

#include <QTcpSocket>
#include <QTimer>

#include <zlib.h>

namespace tessivane::test {

RawHttpServer::RawHttpServer(QByteArray reply,
                             QByteArray endlessPiece,
                             std::chrono::milliseconds pause)
    : m_reply(std::move(reply))
    , m_piece(std::move(endlessPiece))
    , m_pause(pause)
{
    // Listens on any free port; a failure shows only through `isListening()`.
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            serve(socket);
        }
    });
}

QUrl RawHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(path));
}

void RawHttpServer::serve(QTcpSocket *socket)
{
    // The socket is deleted once the client disconnects, which also ends its timer and
    // connections.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // The reply goes out once the request's head is in; a body after it is read and dropped.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        // The bytes received so far are kept in a property on the socket until a blank line ends
        // the head. Bytes that arrive after the reply are stored but never used.
        QByteArray head = socket->property("head").toByteArray() + socket->readAll();
        if (socket->property("answered").toBool() || !head.contains("\r\n\r\n")) {
            socket->setProperty("head", head);
            return;
        }
        socket->setProperty("answered", true);
        ++m_requests;
        socket->write(m_reply);
        // Without a piece the connection is closed right after the reply.
        if (m_piece.isEmpty()) {
            socket->disconnectFromHost();
            return;
        }
        if (m_pause.count() > 0) {
            // The timer is a child of the socket and writes one piece per interval; only writes
            // that succeed are counted.
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [this, socket] {
                if (socket->write(m_piece) > 0) {
                    m_endlessBytes += m_piece.size();
                }
            });
            timer->start(m_pause);
        } else {
            // Without a pause, more is queued each time bytes leave.
            connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] {
                writeMore(socket);
            });
            writeMore(socket);
        }
    });
}

void RawHttpServer::writeMore(QTcpSocket *socket)
{
    // Keeps up to 1 MiB queued while the client stays connected.
    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 1 << 20) {
        if (socket->write(m_piece) < 0) {
            return;
        }
        m_endlessBytes += m_piece.size();
    }
}

QByteArray gzipped(const QByteArray &data)
{
    z_stream stream{};
    // Level 9 with window bits 15 + 16, which makes zlib write a gzip wrapper.
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    // The whole input is compressed in one Z_FINISH call into a buffer sized from deflateBound,
    // then cut to the bytes written.
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

} // namespace tessivane::test
