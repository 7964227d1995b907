#pragma once

#include "fake_service/fake_reply.h"
#include "fake_service/recorded_request.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QQueue>
#include <QUrl>

#include <functional>

class QTcpSocket;

namespace tessivane::fake {

/// The keys the fake service signs with; the application must be given the same.
struct FakeCredentials
{
    QString businessAppId;  ///< 8-4-4-4-8 letters and digits
    QString businessSecret; ///< the same form
    QString accountAppId;   ///< a UUID
    QString accountKey;     ///< a UUID

    /// Fixed values for tests.
    static FakeCredentials sample();
    /// New random values.
    static FakeCredentials random();
};

/// A stand-in for the maker's web service on 127.0.0.1 at a free port. It checks the business
/// signature of every call under "api/" and the account signature of the dispatch endpoint,
/// records every request, and answers from one-shot queued replies first, then from routes.
/// Areas add their routes and sample data in a file of their own in src/routes/ (see
/// addSampleRoutes); tests queue replies for the case at hand.
class FakeService final : public QAbstractHttpServer
{
public:
    using Handler = std::function<FakeReply(const RecordedRequest &)>;

    /// The account dispatch endpoint below the base path.
    static const QString accountPath;

    /// `basePath`: where the service lives on the host ("/" or "/gateway/").
    explicit FakeService(FakeCredentials credentials = FakeCredentials::sample(),
                         QString basePath = QStringLiteral("/"),
                         QObject *parent = nullptr);
    ~FakeService() override;

    /// Listens on 127.0.0.1; port 0 picks a free one. Returns the port, 0 on failure.
    quint16 start(quint16 port = 0);
    quint16 port() const { return m_port; }
    /// "http://127.0.0.1:<port><basePath>", ending in "/".
    QUrl baseUrl() const;
    /// An address below the base ("files/a.png").
    QUrl url(const QString &path) const;
    const FakeCredentials &credentials() const { return m_credentials; }

    /// Answers every request to `path` (below the base, no leading "/"). A path may be
    /// registered once: two areas claiming one path is a mistake.
    void route(const QString &path, Handler handler);
    /// Answers every account call whose `fun` is `fun`.
    void accountRoute(const QString &fun, Handler handler);
    /// Answers the next request to `path` (queued replies go first, in order).
    void queueReply(const QString &path, FakeReply reply);
    void queueAccountReply(const QString &fun, FakeReply reply);
    /// Serves `content` to GET requests of `path`.
    void addFile(const QString &path, const QByteArray &content, const QByteArray &contentType);

    /// Adds the routes and sample data of every area's file in src/routes/.
    void addSampleRoutes();

    /// A setting the application needs for what an area added (an address below the base, a
    /// client id); its value is read once the service listens. The program prints each as an
    /// export line.
    void addSetting(const QString &name, std::function<QString()> value);
    /// The settings added, in order, with their values now.
    QList<std::pair<QString, QString>> settings() const;

    /// Writes one line per request (method, path, `fun`, status; never headers or bodies) to
    /// standard error.
    void setLogRequests(bool on) { m_logRequests = on; }
    bool logsRequests() const { return m_logRequests; }

    QList<RecordedRequest> requests() const { return m_requests; }
    /// The requests to one path (account calls: `accountPath`).
    QList<RecordedRequest> requestsTo(const QString &path) const;
    void clearRequests() { m_requests.clear(); }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    FakeReply answer(const RecordedRequest &request);
    void send(QTcpSocket *socket, const FakeReply &reply);

    FakeCredentials m_credentials;
    QString m_basePath;
    quint16 m_port = 0;
    bool m_logRequests = false;
    QHash<QString, Handler> m_routes;
    QHash<QString, Handler> m_accountRoutes;
    QHash<QString, QQueue<FakeReply>> m_queued;
    QHash<QString, QQueue<FakeReply>> m_queuedAccount;
    QList<RecordedRequest> m_requests;
    QList<std::pair<QString, std::function<QString()>>> m_settings;
};

} // namespace tessivane::fake
