#include "model/remote/http_client.h"

#include "exception/http_client_exception.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <qcoro/qcoronetworkreply.h>

#include <optional>

namespace tessivane {

namespace {

constexpr int maxRedirects = 5;

bool isLoopback(const QUrl &url)
{
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// An address for messages: no user, query or fragment, which may hold secrets.
QString shownAddress(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

void refuseUnsafeAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        throw HttpClientException(HttpErrorKind::Other,
                                  QStringLiteral("Not a web address: %1").arg(shownAddress(url)));
    }
    if (scheme == QLatin1String("http") && !isLoopback(url)) {
        throw HttpClientException(HttpErrorKind::Other,
                                  QStringLiteral("Refused an unencrypted connection to %1")
                                      .arg(shownAddress(url)));
    }
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

int statusOf(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

/// Watches one reply: runs the connect, send and receive clocks, collects the body (into memory
/// or into the download's temporary file) and remembers what made it fail.
class ReplyWatch final : public QObject
{
public:
    enum class Phase {
        Connecting,
        Sending,
        Receiving,
        Done
    };

    ReplyWatch(QNetworkReply *reply,
               bool hasBody,
               HttpTimeouts timeouts,
               QSaveFile *file,
               HttpClient::UploadProgress uploadProgress,
               HttpClient::DownloadProgress downloadProgress)
        : m_reply(reply)
        , m_timeouts(timeouts)
        , m_file(file)
        , m_uploadProgress(std::move(uploadProgress))
        , m_downloadProgress(std::move(downloadProgress))
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &ReplyWatch::timedOut);
        // A reply can go before its watch (its manager was deleted under a waiting request):
        // its clock must not run on into it.
        connect(reply, &QObject::destroyed, this, [this] { m_timer.stop(); });
        connect(reply, &QNetworkReply::encrypted, this, [this] { reached(Phase::Sending); });
        // Qt says "request sent" once the head is out; a body is out when its last byte is.
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
            if (sent > 0) {
                reached(total > 0 && sent >= total ? Phase::Receiving : Phase::Sending);
            }
            // Qt ends with a report of (0, 0), which says nothing.
            if (m_uploadProgress && total > 0) {
                m_uploadProgress(sent, total);
            }
        });
        if (!hasBody) {
            connect(reply, &QNetworkReply::requestSent, this, [this] { reached(Phase::Receiving); });
        }
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            reached(Phase::Receiving);
            openFileIfWanted();
        });
        connect(reply, &QNetworkReply::readyRead, this, [this] {
            reached(Phase::Receiving);
            collect();
        });
        connect(reply, &QNetworkReply::downloadProgress, this, &ReplyWatch::downloaded);
        connect(reply, &QNetworkReply::sslErrors, this, [this] { m_certificateRefused = true; });
        connect(reply, &QNetworkReply::finished, this, [this] {
            m_phase = Phase::Done;
            m_timer.stop();
            collect();
        });
        restartClock();
    }

    std::optional<HttpErrorKind> failure() const { return m_failure; }
    QString failureMessage() const { return m_failureMessage; }
    bool certificateRefused() const { return m_certificateRefused; }
    QByteArray takeBody() { return std::exchange(m_body, {}); }
    bool fileOpened() const { return m_fileOpened; }

private:
    void reached(Phase phase)
    {
        if (m_phase == Phase::Done) {
            return;
        }
        if (phase > m_phase) {
            m_phase = phase;
        }
        restartClock();
    }

    void restartClock()
    {
        std::chrono::milliseconds limit{0};
        switch (m_phase) {
        case Phase::Connecting:
            limit = m_timeouts.connect;
            break;
        case Phase::Sending:
            limit = m_timeouts.send;
            break;
        case Phase::Receiving:
            limit = m_timeouts.receive;
            break;
        case Phase::Done:
            break;
        }
        if (limit.count() > 0) {
            m_timer.start(limit);
        } else {
            m_timer.stop();
        }
    }

    void timedOut()
    {
        switch (m_phase) {
        case Phase::Connecting:
            fail(HttpErrorKind::ConnectionTimeout,
                 QStringLiteral("The connection was not up within %1 ms")
                     .arg(m_timeouts.connect.count()));
            break;
        case Phase::Sending:
            fail(HttpErrorKind::SendTimeout,
                 QStringLiteral("The request was not sent within %1 ms")
                     .arg(m_timeouts.send.count()));
            break;
        case Phase::Receiving:
            fail(HttpErrorKind::ReceiveTimeout,
                 QStringLiteral("No reply data arrived for %1 ms").arg(m_timeouts.receive.count()));
            break;
        case Phase::Done:
            break;
        }
    }

    void fail(HttpErrorKind kind, const QString &message)
    {
        if (!m_failure) {
            m_failure = kind;
            m_failureMessage = message;
        }
        if (m_reply) {
            m_reply->abort();
        }
    }

    bool successStatus() const { return isSuccess(statusOf(m_reply)); }

    void openFileIfWanted()
    {
        if (!m_file || m_fileOpened || !successStatus()) {
            return;
        }
        m_fileOpened = true;
        if (!m_file->open(QIODevice::WriteOnly)) {
            fail(HttpErrorKind::Other,
                 QStringLiteral("Cannot write %1: %2")
                     .arg(m_file->fileName(), m_file->errorString()));
        }
    }

    void collect()
    {
        if (!m_reply->isOpen()) {
            return; // aborted
        }
        const QByteArray data = m_reply->readAll();
        if (data.isEmpty()) {
            return;
        }
        openFileIfWanted();
        if (m_file && m_fileOpened && successStatus()) {
            if (m_file->isOpen() && m_file->write(data) != data.size()) {
                fail(HttpErrorKind::Other,
                     QStringLiteral("Cannot write %1: %2")
                         .arg(m_file->fileName(), m_file->errorString()));
            }
        } else {
            m_body += data;
        }
    }

    void downloaded(qint64 received, qint64 total)
    {
        reached(Phase::Receiving);
        // Qt reports a total at the end even when the server never said the length.
        if (!m_downloadProgress || total <= 0 || !successStatus()
            || !m_reply->header(QNetworkRequest::ContentLengthHeader).isValid()) {
            return;
        }
        m_downloadProgress(static_cast<double>(received) / static_cast<double>(total));
    }

    QPointer<QNetworkReply> m_reply;
    HttpTimeouts m_timeouts;
    QSaveFile *m_file;
    HttpClient::UploadProgress m_uploadProgress;
    HttpClient::DownloadProgress m_downloadProgress;
    QTimer m_timer;
    Phase m_phase = Phase::Connecting;
    std::optional<HttpErrorKind> m_failure;
    QString m_failureMessage;
    bool m_certificateRefused = false;
    bool m_fileOpened = false;
    QByteArray m_body;
};

HttpResponse responseOf(QNetworkReply *reply, QByteArray body)
{
    HttpResponse response;
    response.url = reply->url();
    response.statusCode = statusOf(reply);
    response.reasonPhrase
        = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    response.headers = reply->rawHeaderPairs();
    response.body = std::move(body);
    return response;
}

HttpErrorKind kindOfNetworkError(QNetworkReply::NetworkError error, bool certificateRefused)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
        return HttpErrorKind::ConnectionError;
    case QNetworkReply::TimeoutError:
        return HttpErrorKind::ReceiveTimeout;
    case QNetworkReply::OperationCanceledError:
        return HttpErrorKind::Cancel;
    case QNetworkReply::SslHandshakeFailedError:
        return certificateRefused ? HttpErrorKind::BadCertificate : HttpErrorKind::ConnectionError;
    default:
        break;
    }
    return HttpErrorKind::Other;
}

/// Turns a finished reply into its response, or throws the error it ended with.
HttpResponse finish(QNetworkReply *reply, ReplyWatch &watch)
{
    if (const auto kind = watch.failure()) {
        throw HttpClientException(*kind, watch.failureMessage());
    }
    const int status = statusOf(reply);
    HttpResponse response = responseOf(reply, watch.takeBody());
    if (status > 0 && !isSuccess(status)) {
        throw HttpClientException(HttpErrorKind::BadResponse,
                                  QStringLiteral("Http status error [%1]").arg(status),
                                  std::move(response));
    }
    if (reply->error() != QNetworkReply::NoError) {
        // Qt's texts may name the address with its query; show it without.
        QString message = reply->errorString();
        message.replace(reply->url().toString(), shownAddress(reply->url()));
        throw HttpClientException(kindOfNetworkError(reply->error(), watch.certificateRefused()),
                                  message);
    }
    if (status == 0) {
        throw HttpClientException(HttpErrorKind::Other, QStringLiteral("No HTTP status received"));
    }
    return response;
}

struct LaterDeleter
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace

struct HttpClient::Transfer
{
    QByteArray method;
    QUrl url;
    QByteArray contentType;
    QByteArray body;
    RequestMap formFields;
    QString fileField;
    QString filePath;
    HttpTimeouts timeouts;
    UploadProgress uploadProgress;
    DownloadProgress downloadProgress;
    QString targetPath;

    bool isMultipart() const { return !fileField.isEmpty(); }
    bool isDownload() const { return !targetPath.isEmpty(); }
};

HttpClient::HttpClient(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_manager(new QNetworkAccessManager(this))
{
    // Every clock is ours: Qt's own transfer time-out only knows inactivity.
    m_manager->setTransferTimeout(0);
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpClient::~HttpClient() = default;

QCoro::Task<HttpResponse> HttpClient::get(QUrl url)
{
    auto transfer = std::make_shared<Transfer>();
    transfer->method = "GET";
    transfer->url = std::move(url);
    transfer->timeouts = m_options.timeouts;
    HttpResponse response = co_await perform(transfer);
    co_return response;
}

QCoro::Task<HttpResponse> HttpClient::postJson(QUrl url, QByteArray json)
{
    auto transfer = std::make_shared<Transfer>();
    transfer->method = "POST";
    transfer->url = std::move(url);
    transfer->contentType = "application/json";
    transfer->body = std::move(json);
    transfer->timeouts = m_options.timeouts;
    HttpResponse response = co_await perform(transfer);
    co_return response;
}

QCoro::Task<HttpResponse> HttpClient::postMultipart(
    QUrl url, RequestMap fields, QString fileField, QString filePath, UploadProgress progress)
{
    auto transfer = std::make_shared<Transfer>();
    transfer->method = "POST";
    transfer->url = std::move(url);
    transfer->formFields = std::move(fields);
    transfer->fileField = std::move(fileField);
    transfer->filePath = std::move(filePath);
    transfer->uploadProgress = std::move(progress);
    transfer->timeouts = m_options.timeouts;
    HttpResponse response = co_await perform(transfer);
    co_return response;
}

QCoro::Task<HttpResponse> HttpClient::download(QUrl url,
                                               QString targetPath,
                                               DownloadProgress progress)
{
    auto transfer = std::make_shared<Transfer>();
    transfer->method = "GET";
    transfer->url = std::move(url);
    transfer->targetPath = std::move(targetPath);
    transfer->downloadProgress = std::move(progress);
    transfer->timeouts = m_options.timeouts;
    if (m_options.downloadReceiveTimeout.count() > 0) {
        transfer->timeouts.receive = m_options.downloadReceiveTimeout;
    }
    HttpResponse response = co_await perform(transfer);
    co_return response;
}

namespace {

QHttpMultiPart *buildForm(const RequestMap &fields,
                          const QString &fileField,
                          const QString &filePath,
                          QObject *parent)
{
    auto file = std::make_unique<QFile>(filePath);
    if (!file->open(QIODevice::ReadOnly)) {
        throw HttpClientException(HttpErrorKind::Other,
                                  QStringLiteral("Cannot read %1: %2")
                                      .arg(filePath, file->errorString()));
    }
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType, parent);
    for (const auto &[key, value] : fields.entries()) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(key));
        part.setBody(value.isString() ? value.toString().toUtf8()
                                      : QJsonValue(value).toVariant().toString().toUtf8());
        form->append(part);
    }
    QHttpPart filePart;
    const QString fileName = filePath.mid(filePath.lastIndexOf(QLatin1Char('/')) + 1);
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"")
                           .arg(fileField, fileName));
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
    filePart.setBodyDevice(file.get());
    file->setParent(form);
    file.release();
    form->append(filePart);
    return form;
}

} // namespace

QCoro::Task<HttpResponse> HttpClient::perform(std::shared_ptr<Transfer> transfer)
{
    QUrl url = transfer->url;
    for (int hop = 0;; ++hop) {
        refuseUnsafeAddress(url);
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        // HTTP/1.1 only: its "request sent" signal is what tells sending from receiving.
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setTransferTimeout(0);
        if (!transfer->contentType.isEmpty()) {
            request.setHeader(QNetworkRequest::ContentTypeHeader, transfer->contentType);
        }
        if (m_options.interceptor) {
            m_options.interceptor->onRequest(request);
        }

        std::unique_ptr<QSaveFile> file;
        if (transfer->isDownload()) {
            file = std::make_unique<QSaveFile>(transfer->targetPath);
        }
        QNetworkReply *raw = nullptr;
        if (transfer->isMultipart()) {
            QHttpMultiPart *form
                = buildForm(transfer->formFields, transfer->fileField, transfer->filePath, nullptr);
            raw = m_manager->post(request, form);
            form->setParent(raw);
        } else if (transfer->method == "POST") {
            raw = m_manager->post(request, transfer->body);
        } else {
            raw = m_manager->get(request);
        }
        std::unique_ptr<QNetworkReply, LaterDeleter> reply(raw);
        const bool hasBody = transfer->isMultipart() || !transfer->body.isEmpty();
        ReplyWatch watch(raw,
                         hasBody,
                         transfer->timeouts,
                         file.get(),
                         transfer->uploadProgress,
                         transfer->downloadProgress);
        co_await raw;

        const int status = statusOf(raw);
        const QByteArray location = raw->rawHeader("Location");
        if (transfer->method == "GET" && isRedirect(status) && !location.isEmpty()
            && !watch.failure()) {
            if (hop >= maxRedirects) {
                throw HttpClientException(HttpErrorKind::Other,
                                          QStringLiteral("Too many redirects"));
            }
            url = raw->url().resolved(QUrl::fromEncoded(location));
            continue;
        }

        try {
            HttpResponse response = finish(raw, watch);
            if (file) {
                if (!watch.fileOpened()) {
                    // An empty body still makes a (empty) file.
                    if (!file->open(QIODevice::WriteOnly)) {
                        throw HttpClientException(HttpErrorKind::Other,
                                                  QStringLiteral("Cannot write %1: %2")
                                                      .arg(transfer->targetPath,
                                                           file->errorString()));
                    }
                }
                if (!file->commit()) {
                    throw HttpClientException(HttpErrorKind::Other,
                                              QStringLiteral("Cannot write %1: %2")
                                                  .arg(transfer->targetPath, file->errorString()));
                }
            }
            co_return response;
        } catch (...) {
            if (file && file->isOpen()) {
                file->cancelWriting();
            }
            throw;
        }
    }
}

} // namespace tessivane
