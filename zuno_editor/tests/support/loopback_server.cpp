/*
 * Answers HTTP requests on a loopback port for tests. The constructor starts listening at once.
 * Every read from a connection counts as one request and goes to the reply function. A non-empty
 * answer is written and flushed, then the connection is closed.
 */
#include "loopback_server.h"

#include <QTcpSocket>

namespace testsupport {

LoopbackServer::LoopbackServer(std::function<QByteArray(const QByteArray &)> reply)
    : m_reply(std::move(reply))
{
    // Port 0 lets the system choose a free port, which url() reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray request = socket->readAll();
                ++requests;
                const QByteArray answer = m_reply(request);
                if (!answer.isEmpty()) {
                    socket->write(answer);
                    socket->flush();
                    socket->disconnectFromHost();
                }
            });
        }
    });
}

QUrl LoopbackServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

QByteArray httpOk(const QByteArray &body, qint64 claimedLength)
{
    // A negative claim sends the body's true size. Claiming 100 for a 10-byte body promises 90
    // bytes that never come.
    return "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: "
           + QByteArray::number(claimedLength < 0 ? body.size() : claimedLength) + "\r\n\r\n"
           + body;
}

} // namespace testsupport
