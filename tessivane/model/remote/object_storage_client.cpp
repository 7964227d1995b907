/*
 * Uploads a local file to the object storage over HTTP, either in one request or as a multipart
 * upload split into fixed-size parts. put checks the base address, opens the file and builds one
 * shared Upload record. A file no larger than one part goes through putWhole; a larger one goes
 * through putInParts, which starts the upload, runs up to maxParallelParts partWorker coroutines
 * over that record and then completes it. Every request passes through Upload::send, which
 * attaches the token, turns any non-2xx answer into ObjectStorageException and returns the parsed
 * JSON object. The workers interleave only where they await, so the shared counters and the file
 * need no locking.
 */
#include "model/remote/object_storage_client.h"

#include "model/remote/service_settings.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringList>
#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace tessivane {

namespace {

// Frees the reply through deleteLater, so it is released when the owning coroutine ends, whether
// by return or by throw, yet is never deleted while Qt may still be inside one of its signals.
struct ReplyLaterDeleter
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

bool isLoopbackHost(const QUrl &url)
{
    // A host named localhost, in any letter case, counts as loopback without being resolved.
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

QUrl checkedBase(QUrl base)
{
    const QString scheme = base.scheme().toLower();
    // An empty or unparsable address, one without a host, or any scheme other than http and https
    // is treated as not set.
    if (!base.isValid() || base.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        throw ObjectStorageException(QStringLiteral("No object storage address is set"));
    }
    if (scheme == QLatin1String("http") && !isLoopbackHost(base)) {
        throw ObjectStorageException(QStringLiteral("Refused an unencrypted connection to %1")
                                         .arg(base.adjusted(QUrl::RemoveUserInfo).toString()));
    }
    // The trailing slash makes relative paths resolve below the base path: with base path /store,
    // upload resolves to /store/upload, while /store without the slash would give /upload.
    if (!base.path().endsWith(QLatin1Char('/'))) {
        base.setPath(base.path() + QLatin1Char('/'));
    }
    return base;
}

QUrl address(const QUrl &base, const QString &path, const QList<std::pair<QString, QString>> &query)
{
    // Names go in as given, while each value is percent-encoded, so a key a/b c goes out as
    // a%2Fb%20c.
    QUrl url = base.resolved(QUrl(path));
    QStringList items;
    for (const auto &[name, value] : query) {
        items << name + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    url.setQuery(items.join(QLatin1Char('&')));
    return url;
}

QString requiredText(const QJsonObject &reply, const QString &member, const QString &step)
{
    // A missing member, a non-string one and an empty string all read as empty and fail the step,
    // e.g. {"key": 5} when key is required.
    const QString value = reply.value(member).toString();
    if (value.isEmpty()) {
        throw ObjectStorageException(
            QStringLiteral("The object storage's answer to %1 carries no %2").arg(step, member));
    }
    return value;
}

} // namespace

// Everything one upload needs, held through a shared_ptr by put and every coroutine it starts, so
// it lives until the last of them ends.
struct ObjectStorageClient::Upload
{
    QNetworkAccessManager *manager = nullptr;
    QUrl base;
    // The full header value, UpToken followed by the token; no other part of a request carries the
    // token.
    QByteArray authorization;
    std::chrono::milliseconds idleTimeout{0};
    QString key;
    QFile file;
    qint64 size = 0;
    qint64 partSize = 0;
    Progress progress;
    // Bytes the storage has accepted so far.
    qint64 stored = 0;

    // Multipart state.
    QString uploadId;
    int partCount = 0;
    // Number of the next unclaimed part; a worker reads and increments it with no await between,
    // so no part is claimed twice.
    int nextPart = 1;
    // Slot n-1 holds part n's etag, so parts that finish out of order still land in place.
    std::vector<QString> etags;
    // The first exception any worker caught; it stops new parts and is rethrown by putInParts.
    std::exception_ptr failure;

    /// Sends one request and gives the JSON object of a 2xx answer; throws otherwise.
    QCoro::Task<QJsonObject> send(QByteArray method, QUrl url, QByteArray body,
                                  QByteArray contentType, QString step);
    // Reports in the order requests finish; a failed request reports nothing.
    void reportStored(qint64 bytes)
    {
        stored += bytes;
        if (progress) {
            progress(stored, size);
        }
    }
};

QCoro::Task<QJsonObject> ObjectStorageClient::Upload::send(QByteArray method, QUrl url,
                                                           QByteArray body, QByteArray contentType,
                                                           QString step)
{
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", authorization);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    // Redirects are not followed: a 3xx answer stays outside 2xx and is thrown below, and the
    // Authorization header never goes to another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // An idle limit rather than a total one: Qt aborts the reply once no bytes move for this many
    // milliseconds, and zero sets no timer.
    request.setTransferTimeout(int(idleTimeout.count()));
    std::unique_ptr<QNetworkReply, ReplyLaterDeleter> reply(
        manager->sendCustomRequest(request, method, body));
    QNetworkReply *raw = reply.get();
    co_await raw;

    // A reply that never got an HTTP answer, such as a refused connection or a timeout, has no
    // status and reads as 0.
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = raw->readAll();
    // A body that is not a JSON object parses to an empty object, so a reason is added only from a
    // JSON error member.
    const QJsonObject json = QJsonDocument::fromJson(answer).object();
    if (status < 200 || status > 299) {
        const QString reason = json.value(QStringLiteral("error")).toString();
        // For example, a 403 with {"error":"expired"} on the upload step reads: The object storage
        // refused the upload (403): expired.
        throw ObjectStorageException(
            status == 0 ? QStringLiteral("The object storage could not be reached at %1: %2")
                              .arg(step, raw->errorString())
                        : QStringLiteral("The object storage refused %1 (%2)%3")
                              .arg(step)
                              .arg(status)
                              .arg(reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
    }
    co_return json;
}

ObjectStorageClient::ObjectStorageClient()
    : ObjectStorageClient(Options())
{}

ObjectStorageClient::ObjectStorageClient(Options options)
    : m_options(std::move(options))
    , m_manager(std::make_unique<QNetworkAccessManager>())
{
    // An empty base address is read from the run's settings when the client is built, so later
    // settings changes reach only clients built afterwards.
    if (m_options.baseUrl.isEmpty()) {
        m_options.baseUrl = QUrl(ServiceSettings::current().storageUrl);
    }
    // At least one byte per part and at least one worker, so the part count never divides by zero
    // and putInParts always starts a worker.
    m_options.partSize = std::max<qint64>(m_options.partSize, 1);
    m_options.maxParallelParts = std::max(m_options.maxParallelParts, 1);
}

ObjectStorageClient::~ObjectStorageClient() = default;

QCoro::Task<QString> ObjectStorageClient::put(QString filePath, QString key, QString token,
                                              Progress progress)
{
    auto upload = std::make_shared<Upload>();
    upload->manager = m_manager.get();
    // Checked before the file opens, so a bad or plain-http address throws before anything is read
    // or sent.
    upload->base = checkedBase(m_options.baseUrl);
    upload->authorization = "UpToken " + token.toUtf8();
    upload->idleTimeout = m_options.idleTimeout;
    upload->key = key;
    upload->partSize = m_options.partSize;
    upload->progress = std::move(progress);
    upload->file.setFileName(filePath);
    if (!upload->file.open(QIODevice::ReadOnly)) {
        throw ObjectStorageException(
            QStringLiteral("Cannot read %1: %2").arg(filePath, upload->file.errorString()));
    }
    upload->size = upload->file.size();
    // A file of exactly partSize bytes, or an empty one, goes in one request; one byte more makes
    // two parts.
    if (upload->size <= upload->partSize) {
        QCoro::Task<QString> whole = putWhole(upload);
        const QString stored = co_await whole;
        co_return stored;
    }
    QCoro::Task<QString> parts = putInParts(upload);
    const QString stored = co_await parts;
    co_return stored;
}

QCoro::Task<QString> ObjectStorageClient::putWhole(std::shared_ptr<Upload> upload)
{
    const QByteArray bytes = upload->file.readAll();
    // A short read fails the upload instead of storing a truncated object.
    if (bytes.size() != upload->size) {
        throw ObjectStorageException(QStringLiteral("Cannot read %1: %2")
                                         .arg(upload->file.fileName(), upload->file.errorString()));
    }
    auto sending = upload->send("POST",
                                address(upload->base, QStringLiteral("upload"),
                                        {{QStringLiteral("key"), upload->key}}),
                                bytes, "application/octet-stream", QStringLiteral("the upload"));
    const QJsonObject reply = co_await sending;
    upload->reportStored(bytes.size());
    co_return requiredText(reply, QStringLiteral("key"), QStringLiteral("the upload"));
}

QCoro::Task<QString> ObjectStorageClient::putInParts(std::shared_ptr<Upload> upload)
{
    auto starting = upload->send("POST",
                                 address(upload->base, QStringLiteral("multipart/init"),
                                         {{QStringLiteral("key"), upload->key}}),
                                 QByteArray(), "application/json", QStringLiteral("the start"));
    const QJsonObject started = co_await starting;
    upload->uploadId = requiredText(started, QStringLiteral("uploadId"), QStringLiteral("the start"));
    // Rounds up: a 10 MB file with 4 MB parts gives (10 + 4 - 1) / 4 = 3 parts, the last of 2 MB.
    upload->partCount = int((upload->size + upload->partSize - 1) / upload->partSize);
    upload->etags.assign(std::size_t(upload->partCount), QString());

    // Each worker sends one part at a time and takes the next one that is left; after a failure
    // no new part is started and the first failure is handed on once the others have ended.
    std::vector<QCoro::Task<>> workers;
    // Never more workers than parts: two parts with five allowed start two workers.
    const int count = std::min(m_options.maxParallelParts, upload->partCount);
    for (int i = 0; i < count; ++i) {
        // QCoro tasks start running when called, so all workers are already under way, each up to
        // its first await.
        workers.push_back(partWorker(upload));
    }
    for (QCoro::Task<> &worker : workers) {
        // Awaiting in order just waits until every worker has ended; workers never throw, since
        // each catches into failure.
        co_await worker;
    }
    // Rethrown only once every worker has ended, so no request of this upload is still running
    // when the caller sees the error.
    if (upload->failure) {
        std::rethrow_exception(upload->failure);
    }

    QJsonArray parts;
    // Parts are listed in order from 1 to partCount, whatever order they finished in.
    for (int n = 1; n <= upload->partCount; ++n) {
        parts.append(QJsonObject{{QStringLiteral("partNumber"), n},
                                 {QStringLiteral("etag"), upload->etags[std::size_t(n - 1)]}});
    }
    auto completing = upload->send(
        "POST",
        address(upload->base, QStringLiteral("multipart/complete"),
                {{QStringLiteral("uploadId"), upload->uploadId}}),
        QJsonDocument(QJsonObject{{QStringLiteral("parts"), parts}}).toJson(QJsonDocument::Compact),
        "application/json", QStringLiteral("the completion"));
    const QJsonObject completed = co_await completing;
    co_return requiredText(completed, QStringLiteral("key"), QStringLiteral("the completion"));
}

QCoro::Task<> ObjectStorageClient::partWorker(std::shared_ptr<Upload> upload)
{
    // Rechecked before each part: once any worker fails, the others finish the part they hold and
    // stop.
    while (!upload->failure && upload->nextPart <= upload->partCount) {
        const int number = upload->nextPart++;
        try {
            // With a 10 MB file and 4 MB parts, part 3 starts at 8 MB and the min gives 2 MB.
            const qint64 offset = qint64(number - 1) * upload->partSize;
            const qint64 length = std::min(upload->partSize, upload->size - offset);
            QByteArray bytes;
            // The seek and the read have no await between them, so no other worker can move the
            // shared file's position in between; a failed seek leaves the bytes empty and fails
            // the length check.
            if (upload->file.seek(offset)) {
                bytes = upload->file.read(length);
            }
            if (bytes.size() != length) {
                throw ObjectStorageException(
                    QStringLiteral("Cannot read %1: %2")
                        .arg(upload->file.fileName(), upload->file.errorString()));
            }
            const QString step = QStringLiteral("part %1").arg(number);
            auto sending = upload->send("PUT",
                                        address(upload->base, QStringLiteral("multipart/part"),
                                                {{QStringLiteral("uploadId"), upload->uploadId},
                                                 {QStringLiteral("partNumber"),
                                                  QString::number(number)}}),
                                        bytes, "application/octet-stream", step);
            const QJsonObject reply = co_await sending;
            upload->etags[std::size_t(number - 1)] = requiredText(reply, QStringLiteral("etag"), step);
            upload->reportStored(length);
        } catch (...) {
            // Only the first exception is kept; later ones are dropped.
            if (!upload->failure) {
                upload->failure = std::current_exception();
            }
        }
    }
}

} // namespace tessivane
