/*
 * Each public call packs its parameters into a shared `Transfer` and awaits `perform`. `perform`
 * loops once per redirect hop. On each hop it checks the address, builds the body, lets the header
 * interceptor stamp a Qt request whose headers are copied out, and runs one `HttpExchange` until
 * it emits `finished`. The outcome becomes an `HttpClientException`, another hop, or a response.
 * For downloads it also commits or discards the `QSaveFile`. Live exchanges are tracked through
 * `QPointer`s so the destructor can cancel them.
 */
#include "model/remote/http_client.h"

#include "model/remote/http_client_exception.h"
#include "zuno_editor/public/ordinary_file.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonValue>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSaveFile>
#include <qcoro/qcorosignal.h>

#include <optional>

#include <unistd.h>

namespace tessivane {

namespace {

// Counted in followed redirects: hops 0 to 4 may redirect, and a redirect on hop 5 fails.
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

// 304 is not listed, so it reaches the status check and fails as a bad response.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The exchange is released through the event loop, because the awaiting task may still be running
// inside that exchange's `finished` signal when its unique pointer goes out of scope.
struct LaterDeleter
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace

// Everything needed to rebuild the request on each hop; `perform` holds it for the whole loop.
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
    // Zero means no overall limit; only `download` sets a deadline.
    std::chrono::milliseconds deadline{0};
    UploadProgress uploadProgress;
    DownloadProgress downloadProgress;
    QString targetPath;

    // A file field marks a multipart upload.
    bool isMultipart() const { return !fileField.isEmpty(); }
    // A target path marks a download.
    bool isDownload() const { return !targetPath.isEmpty(); }
};

HttpClient::HttpClient(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{}

// A request still under way ends as cancelled; its task resumes from the event loop, after the
// client is gone.
HttpClient::~HttpClient()
{
    // The member is emptied before any cancel runs. Entries whose exchange is already deleted are
    // null and are skipped.
    for (const QPointer<HttpExchange> &exchange : std::exchange(m_exchanges, {})) {
        if (exchange) {
            exchange->cancel();
        }
    }
}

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
    // With the shared client's options, the 30 s receive limit becomes 900 s for downloads.
    if (m_options.downloadReceiveTimeout.count() > 0) {
        transfer->timeouts.receive = m_options.downloadReceiveTimeout;
    }
    transfer->deadline = m_options.downloadDeadline;
    HttpResponse response = co_await perform(transfer);
    co_return response;
}

namespace {

/// A name or file name inside a quoted form parameter: quotes and line breaks escaped as
/// browsers escape them, so neither can end the parameter.
QByteArray formQuoted(const QString &text)
{
    QByteArray out = text.toUtf8();
    // A name such as a"b becomes a%22b, and a line break becomes %0A.
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return out;
}

/// A multipart form: every field as a text part, in order, then the file. Returns the body
/// with the file left open, and the content type naming the boundary.
std::pair<HttpRequestBody, QByteArray> buildForm(const RequestMap &fields,
                                                 const QString &fileField,
                                                 const QString &filePath)
{
    // Sent only when what is opened is an ordinary file: a pipe opened for reading would hold
    // the sender until a writer comes, a device would never end.
    zuno::editor::OrdinaryFile opened = zuno::editor::OrdinaryFile::open(filePath);
    // Other failed outcomes are caught by the descriptor check below.
    if (opened.outcome() == zuno::editor::OrdinaryFile::Outcome::NotAFile) {
        throw HttpClientException(HttpErrorKind::Other, QStringLiteral("Not an ordinary file: %1").arg(filePath));
    }
    // The path only names the file. The data comes from the checked descriptor, which
    // `AutoCloseHandle` hands to `QFile` to close.
    auto file = std::make_unique<QFile>(filePath);
    const int descriptor = opened.release();
    if (descriptor < 0 || !file->open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        // When `QFile` did not take the descriptor, it is still this function's to close.
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        throw HttpClientException(HttpErrorKind::Other, QStringLiteral("Cannot read %1").arg(filePath));
    }
    // A fresh boundary is made per form from two random 64-bit numbers in hex after a fixed
    // prefix.
    const QByteArray boundary = "tessivane-"
                                + QByteArray::number(QRandomGenerator::global()->generate64(), 16)
                                + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    HttpRequestBody body;
    // Non-string values go through `QVariant`: a number 3 gives "3" and true gives "true".
    for (const auto &[key, value] : fields.entries()) {
        body.leading += "--" + boundary + "\r\nContent-Disposition: form-data; name=\""
                        + formQuoted(key) + "\"\r\n\r\n"
                        + (value.isString() ? value.toString().toUtf8()
                                            : QJsonValue(value).toVariant().toString().toUtf8())
                        + "\r\n";
    }
    // When there is no slash, `lastIndexOf` gives -1 and the whole path is kept; "/tmp/a.bin"
    // gives "a.bin".
    const QString fileName = filePath.mid(filePath.lastIndexOf(QLatin1Char('/')) + 1);
    body.leading += "--" + boundary + "\r\nContent-Disposition: form-data; name=\""
                    + formQuoted(fileField) + "\"; filename=\"" + formQuoted(fileName)
                    + "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    // The size is fixed here, so Content-Length is leading plus this size plus trailing; a file
    // that ends early fails while sending.
    body.deviceSize = file->size();
    body.device = std::move(file);
    body.trailing = "\r\n--" + boundary + "--\r\n";
    return {std::move(body), "multipart/form-data; boundary=" + boundary};
}

} // namespace

QCoro::Task<HttpResponse> HttpClient::perform(std::shared_ptr<Transfer> transfer)
{
    QUrl url = transfer->url;
    for (int hop = 0;; ++hop) {
        // Every hop is checked again, so a redirect to plain http elsewhere is refused.
        refuseUnsafeAddress(url);
        HttpExchange::Setup setup;
        setup.method = transfer->method;
        setup.url = url;
        setup.timeouts = transfer->timeouts;
        setup.deadline = transfer->deadline;
        setup.maxMemoryBytes = m_options.maxReplyBytes;
        setup.maxFileBytes = m_options.maxDownloadBytes;
        setup.uploadProgress = transfer->uploadProgress;
        setup.downloadProgress = transfer->downloadProgress;
        // A POST always announces Content-Length, even when it is 0.
        setup.hasBody = transfer->method == "POST";
        QByteArray contentType = transfer->contentType;
        // The form is built inside the loop, so this exchange gets its own open device read from
        // the start.
        if (transfer->isMultipart()) {
            std::pair<HttpRequestBody, QByteArray> form
                = buildForm(transfer->formFields, transfer->fileField, transfer->filePath);
            setup.body = std::move(form.first);
            contentType = form.second;
        } else {
            setup.body.leading = transfer->body;
        }
        // The interceptor works on a request of Qt's kind; its headers are what goes out.
        QNetworkRequest request(url);
        if (!contentType.isEmpty()) {
            request.setRawHeader("Content-Type", contentType);
        }
        // The interceptor sees this hop's address, so a hop to another origin gets no headers.
        if (m_options.interceptor) {
            m_options.interceptor->onRequest(request);
        }
        // Header pairs are copied in the order the Qt request lists them.
        for (const QByteArray &name : request.rawHeaderList()) {
            setup.headers.append({name, request.rawHeader(name)});
        }

        // One save file per hop. An uncommitted one is discarded when it goes out of scope, so a
        // redirect hop or a failure leaves no file.
        std::unique_ptr<QSaveFile> file;
        if (transfer->isDownload()) {
            file = std::make_unique<QSaveFile>(transfer->targetPath);
            setup.file = file.get();
        }
        std::unique_ptr<HttpExchange, LaterDeleter> exchange(new HttpExchange(std::move(setup)));
        // Null entries of deleted exchanges are pruned first, so the list does not grow with every
        // request.
        m_exchanges.removeAll(nullptr);
        m_exchanges.append(exchange.get());
        // Watches whether the client is deleted while this task is suspended.
        const QPointer<HttpClient> self(this);
        exchange->start();
        // `start` can finish before returning, for example on an unsafe header, and a `finished`
        // already emitted would never resume an await.
        if (!exchange->isDone()) {
            auto finished = qCoro(exchange.get(), &HttpExchange::finished);
            co_await finished;
        }
        // The client may have gone while the reply was on its way to this task.
        const std::optional<HttpErrorKind> kind = self ? exchange->failure()
                                                       : std::optional(HttpErrorKind::Cancel);
        if (kind) {
            // The temporary file is dropped, so the target path is not touched.
            if (file && file->isOpen()) {
                file->cancelWriting();
            }
            throw HttpClientException(*kind,
                                      self ? exchange->failureMessage()
                                           : QStringLiteral("The request was cancelled"));
        }

        HttpResponse response;
        response.url = url;
        response.statusCode = exchange->status();
        response.reasonPhrase = exchange->reasonPhrase();
        response.headers = exchange->headers();
        response.body = exchange->takeBody();
        const QByteArray location = response.header("Location");
        // Only GET redirects with a Location are followed; a 3xx reply to a POST fails at the
        // status check.
        if (transfer->method == "GET" && isRedirect(response.statusCode) && !location.isEmpty()) {
            if (hop >= maxRedirects) {
                throw HttpClientException(HttpErrorKind::Other,
                                          QStringLiteral("Too many redirects"));
            }
            url = url.resolved(QUrl::fromEncoded(location));
            continue;
        }
        // The response rides in the exception, with its body when the exchange kept it in memory.
        if (!isSuccess(response.statusCode)) {
            const int status = response.statusCode;
            throw HttpClientException(HttpErrorKind::BadResponse,
                                      QStringLiteral("Http status error [%1]").arg(status),
                                      std::move(response));
        }
        if (file) {
            // An empty body still makes an (empty) file.
            if (!exchange->fileOpened() && !file->open(QIODevice::WriteOnly)) {
                throw HttpClientException(HttpErrorKind::Other,
                                          QStringLiteral("Cannot write %1: %2")
                                              .arg(transfer->targetPath, file->errorString()));
            }
            // Commit moves the temporary file onto the target path.
            if (!file->commit()) {
                throw HttpClientException(HttpErrorKind::Other,
                                          QStringLiteral("Cannot write %1: %2")
                                              .arg(transfer->targetPath, file->errorString()));
            }
        }
        co_return response;
    }
}

} // namespace tessivane
