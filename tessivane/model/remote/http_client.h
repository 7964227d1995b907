#pragma once

#include "model/remote/header_interceptor.h"
#include "model/remote/http_exchange.h"
#include "model/remote/http_response.h"
#include "model/remote/request_map.h"
#include "tessivane_export.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace tessivane {

/// How an `HttpClient` is made.
struct HttpClientOptions
{
    HttpTimeouts timeouts;
    /// The receive limit of downloads, which replaces the client's; zero keeps the client's.
    std::chrono::milliseconds downloadReceiveTimeout{0};
    /// The longest reply body held in memory (a few times the largest reply of the service); a
    /// longer one fails as a bad response instead of filling the memory.
    qint64 maxReplyBytes = 32LL << 20;
    /// The longest body a download writes to its file; a longer one fails as a bad response.
    qint64 maxDownloadBytes = 2LL << 30;
    /// The time a download may take from its request to its last byte, however steadily the
    /// bytes come; zero means no limit. A longer one fails as a receive time-out.
    std::chrono::milliseconds downloadDeadline{std::chrono::hours(2)};
    /// Stamps the shared headers; none on a client without one.
    std::shared_ptr<HeaderInterceptor> interceptor;
};

/// An HTTP/1.1 client whose failures are all `HttpClientException`s of one kind each. Each
/// request goes over a connection of its own (`HttpExchange`). A reply counts only when it is
/// complete: its status line well-formed, its body as long as announced or its last chunk read,
/// a compressed body whole; anything less fails as a bad response and stores no file. A status
/// outside 200-299 fails the request (kind bad response, with the response). TLS certificates
/// are always verified; plain http is refused except to this computer. Redirects of GET
/// requests are followed (at most five), each hop passing the header interceptor again, so
/// headers never follow a redirect to another place. Request bodies and headers are never
/// logged.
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
    /// Requests under way, cancelled when the client goes.
    QList<QPointer<HttpExchange>> m_exchanges;
};

} // namespace tessivane
