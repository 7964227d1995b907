#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>

namespace testsupport {

/// A web server on 127.0.0.1 that answers every request with the reply its function makes from
/// the request bytes; an empty reply leaves the request unanswered (a server that hangs).
class LoopbackServer : public QObject
{
public:
    explicit LoopbackServer(std::function<QByteArray(const QByteArray &)> reply);

    QUrl url(const QString &path) const;
    int requests = 0;

private:
    QTcpServer m_server;
    std::function<QByteArray(const QByteArray &)> m_reply;
};

/// A complete "200 OK" answer carrying `body`, with the given or the true content length.
QByteArray httpOk(const QByteArray &body, qint64 claimedLength = -1);

} // namespace testsupport
