#pragma once

#include "model/remote/header_interceptor.h"
#include "model/remote/http_response.h"
#include "model/remote/request_map.h"
#include "tessivane_export.h"

#include <QObject>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace tessivane {

/// The three limits of a request; zero means no limit. Each is its own clock: connect runs until
/// the connection is up (the TLS handshake included), send while the request goes out and
/// restarts with every piece of the body that leaves, receive from the moment the request is out
/// until the reply has arrived and restarts with every piece of it.
struct HttpTimeouts
{
    std::chrono::milliseconds connect{0};
    std::chrono::milliseconds send{0};
    std::chrono::milliseconds receive{0};
};

/// How an `HttpClient` is made.
struct HttpClientOptions
{
    HttpTimeouts timeouts;
    /// The receive limit of downloads, which replaces the client's; zero keeps the client's.
    std::chrono::milliseconds downloadReceiveTimeout{0};
    /// Stamps the shared headers; none on a client without one.
    std::shared_ptr<HeaderInterceptor> interceptor;
};

/// An HTTP client over QNetworkAccessManager whose failures are all `HttpClientException`s of
/// one kind each. A status outside 200-299 fails the request (kind bad response, with the
/// response). TLS certificates are always verified; plain http is refused except to this
/// computer. Redirects of GET requests are followed (at most five), each hop passing the header
/// interceptor again, so headers never follow a redirect to another place. Request bodies and
/// headers are never logged.
class TESSIVANE_EXPORT HttpClient : public QObject
{
    Q_OBJECT
public:
    using Options = HttpClientOptions;

    /// (bytes sent, total bytes)
    using UploadProgress = std::function<void(qint64, qint64)>;
    /// received / total, called only when the server gave the length.
    using DownloadProgress = std::function<void(double)>;

    explicit HttpClient(HttpClientOptions options = HttpClientOptions(), QObject *parent = nullptr);
    ~HttpClient() override;

    const Options &options() const { return m_options; }
    HeaderInterceptor *interceptor() const { return m_options.interceptor.get(); }

    /// GETs `url` and returns the response with its body (redirects followed as above).
    QCoro::Task<HttpResponse> get(QUrl url);
    /// POSTs a JSON text as the body (content type application/json).
    QCoro::Task<HttpResponse> postJson(QUrl url, QByteArray json);
    /// POSTs a multipart form: every entry of `fields` as a text part, in order, then the file
    /// under `fileField` with the last path segment as its file name.
    QCoro::Task<HttpResponse> postMultipart(
        QUrl url, RequestMap fields, QString fileField, QString filePath, UploadProgress progress);
    /// GETs `url` into `targetPath` through a temporary file beside it, moved into place only
    /// when the transfer succeeded; every failure leaves nothing behind. Returns the response
    /// without its body.
    QCoro::Task<HttpResponse> download(QUrl url, QString targetPath, DownloadProgress progress);

private:
    struct Transfer;
    QCoro::Task<HttpResponse> perform(std::shared_ptr<Transfer> transfer);

    Options m_options;
    QNetworkAccessManager *m_manager;
};

} // namespace tessivane
