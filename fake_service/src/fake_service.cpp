/*
 * Turns each connection's request into a RecordedRequest (path below the base, headers, body read
 * as a multipart form or as JSON), checks its account or business signature, appends it to the
 * record, picks an answer and writes it out. answer() tries, in order: a signature error, then a
 * one-shot queued reply, then a route, then a 404. Account calls are keyed by their `fun` and
 * never fall through to path routes. send() builds the status line and headers, then hands them
 * and the body pieces to a ReplyWriter that lives on the socket. The file also holds the FakeReply
 * builders, the process-wide cache of drawn pictures and credential generation.
 */
#include "fake_service/fake_service.h"

#include "request_reading_p.h"

#include <QBuffer>
#include <QImage>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>
#include <QUuid>

namespace tessivane::fake {

// Compared with the path after the base is removed; calls to it are told apart by the body's
// `fun`, not by path.
const QString FakeService::accountPath = QStringLiteral("api/tem.distInterface/distData");

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        break;
    }
    return "Status";
}

// Any other method is recorded as "OTHER", so it never matches the "POST" checks in handleRequest
// and gets no signature check.
QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    default:
        break;
    }
    return "OTHER";
}

/// Writes one reply on its connection: after the delay the head, then the pieces with their
/// pauses, then closes the connection when the reply has no (true) length. Goes with the socket.
class ReplyWriter final : public QObject
{
public:
    // Parented to the socket, so the writer dies with the connection, and its timers (which use it
    // as their context) are dropped with it.
    ReplyWriter(QTcpSocket *socket,
                QByteArray head,
                QList<QByteArray> pieces,
                std::chrono::milliseconds delay,
                std::chrono::milliseconds pause,
                bool closeAfter)
        : QObject(socket)
        , m_socket(socket)
        , m_head(std::move(head))
        , m_pieces(std::move(pieces))
        , m_pause(pause)
        , m_closeAfter(closeAfter)
    {
        if (delay.count() > 0) {
            // Precise: a coarse timer (Qt's choice from two seconds up) may fire 5 % early, and
            // tests count on a reply never coming before its delay has passed.
            QTimer::singleShot(delay, Qt::PreciseTimer, this, &ReplyWriter::writeHead);
        } else {
            writeHead();
        }
    }

private:
    void writeHead()
    {
        m_socket->write(m_head);
        writeNext();
    }

    // Writes one piece per call and schedules the next after m_pause, so the first piece follows
    // the head at once. E.g. pieceSize 10 and a 25-byte body give pieces of 10, 10 and 5 bytes
    // with two pauses. After the last piece it closes at once if asked, then deletes itself.
    void writeNext()
    {
        if (m_pieces.isEmpty()) {
            if (m_closeAfter) {
                // Ends the body for replies without a Content-Length or cut short; the socket
                // enters its closing state and first writes out any data still pending.
                m_socket->disconnectFromHost();
            }
            deleteLater();
            return;
        }
        m_socket->write(m_pieces.takeFirst());
        if (m_pieces.isEmpty()) {
            writeNext();
        } else {
            QTimer::singleShot(m_pause, this, &ReplyWriter::writeNext);
        }
    }

    QTcpSocket *m_socket;
    QByteArray m_head;
    QList<QByteArray> m_pieces;
    std::chrono::milliseconds m_pause;
    bool m_closeAfter;
};

// Each character is drawn uniformly from the 36 letters and digits by the global generator, so
// values differ between runs.
QString randomGroup(int length)
{
    static const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    QString out;
    for (int i = 0; i < length; ++i) {
        out += alphabet.at(QRandomGenerator::global()->bounded(alphabet.size()));
    }
    return out;
}

// Groups of 8, 4, 4, 4 and 8 characters joined by dashes: 32 characters and 4 dashes.
QString randomBusinessKey()
{
    return QStringList{randomGroup(8), randomGroup(4), randomGroup(4), randomGroup(4), randomGroup(8)}
        .join(QLatin1Char('-'));
}

} // namespace

FakeCredentials FakeCredentials::sample()
{
    return {QStringLiteral("fa4e0001-b2c3-d4e5-f6a7-0000b8c9d0e1"),
            QStringLiteral("5ec0e7aa-1234-5678-9abc-def012345678"),
            QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"),
            QStringLiteral("ffeeddcc-bbaa-4998-8776-655443322110")};
}

// Business keys take the dashed group form; the account keys are new UUIDs without braces.
FakeCredentials FakeCredentials::random()
{
    return {randomBusinessKey(),
            randomBusinessKey(),
            QUuid::createUuid().toString(QUuid::WithoutBraces),
            QUuid::createUuid().toString(QUuid::WithoutBraces)};
}

// Undefined marks "not given", so an explicit null data still goes out as "data": null. Count is
// left out only when nullopt, so 0 is written. The HTTP status stays 200; the service's own code
// travels in the body.
FakeReply FakeReply::envelope(int code,
                              const QString &message,
                              const QJsonValue &data,
                              std::optional<qint64> count)
{
    QJsonObject body{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
    if (!data.isUndefined()) {
        body.insert(QStringLiteral("data"), data);
    }
    if (count) {
        body.insert(QStringLiteral("count"), *count);
    }
    return json(body);
}

// Any value that is not an array goes through toObject(), so a string, a number or null becomes
// the empty object "{}".
FakeReply FakeReply::json(const QJsonValue &value, int status)
{
    const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray())
                                                   : QJsonDocument(value.toObject());
    return jsonText(document.toJson(QJsonDocument::Compact), status);
}

FakeReply FakeReply::jsonText(const QByteArray &text, int status)
{
    return bytes(text, "application/json; charset=utf-8", status);
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Looks up under the lock but draws outside it, so a slow drawing does not hold up other keys. Two
// threads missing the same key both draw, and the later insert wins.
QByteArray drawnPng(const QString &key, const std::function<QImage()> &draw)
{
    static QMutex mutex;
    static QHash<QString, QByteArray> drawn;
    {
        const QMutexLocker lock(&mutex);
        if (const auto found = drawn.constFind(key); found != drawn.cend())
            return *found;
    }
    const QByteArray bytes = pngBytes(draw());
    const QMutexLocker lock(&mutex);
    // A benchmark can ask for thousands of different pictures: keep the memory bounded.
    if (drawn.size() >= 1024)
        drawn.clear();
    drawn.insert(key, bytes);
    return bytes;
}

// Only Content-Type is set here; send() adds Content-Length unless the reply is marked
// withoutContentLength.
FakeReply FakeReply::bytes(const QByteArray &body, const QByteArray &contentType, int status)
{
    FakeReply reply;
    reply.status = status;
    reply.body = body;
    reply.headers = {{"Content-Type", contentType}};
    return reply;
}

// No headers at all, not even a Content-Type; send() still announces "Content-Length: 0".
FakeReply FakeReply::statusOnly(int status)
{
    FakeReply reply;
    reply.status = status;
    return reply;
}

// send() writes nothing for it, so the connection stays open with its request read.
FakeReply FakeReply::stalled()
{
    FakeReply reply;
    reply.never = true;
    return reply;
}

// A copy of the whole reply, so delay, pieces and cut-off settings are kept.
FakeReply FakeReply::withStatus(int httpStatus) const
{
    FakeReply reply = *this;
    reply.status = httpStatus;
    return reply;
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// The name matches without regard to case, and the first match wins. A missing header and an empty
// value both give an empty array.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            return h.second;
        }
    }
    return {};
}

// Makes the base start and end with "/", e.g. "gateway" becomes "/gateway/", so stripping the base
// and appending paths to baseUrl both line up.
FakeService::FakeService(FakeCredentials credentials, QString basePath, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_credentials(std::move(credentials))
    , m_basePath(std::move(basePath))
{
    if (!m_basePath.startsWith(QLatin1Char('/'))) {
        m_basePath.prepend(QLatin1Char('/'));
    }
    if (!m_basePath.endsWith(QLatin1Char('/'))) {
        m_basePath += QLatin1Char('/');
    }
}

FakeService::~FakeService() = default;

quint16 FakeService::start(quint16 port)
{
    m_port = listen(QHostAddress::LocalHost, port);
    return m_port;
}

QUrl FakeService::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(m_basePath));
}

QUrl FakeService::url(const QString &path) const
{
    return QUrl(baseUrl().toString() + path);
}

// Q_ASSERT_X checks only in debug builds; in other builds a second registration replaces the first
// through insert.
void FakeService::route(const QString &path, Handler handler)
{
    Q_ASSERT_X(!m_routes.contains(path), "FakeService::route", qPrintable(path));
    m_routes.insert(path, std::move(handler));
}

void FakeService::accountRoute(const QString &fun, Handler handler)
{
    Q_ASSERT_X(!m_accountRoutes.contains(fun), "FakeService::accountRoute", qPrintable(fun));
    m_accountRoutes.insert(fun, std::move(handler));
}

void FakeService::queueReply(const QString &path, FakeReply reply)
{
    m_queued[path].enqueue(std::move(reply));
}

void FakeService::queueAccountReply(const QString &fun, FakeReply reply)
{
    m_queuedAccount[fun].enqueue(std::move(reply));
}

// Goes past the duplicate check and replaces whatever is at `path`. The handler ignores the
// method, so any request to the path gets the content.
void FakeService::addFile(const QString &path,
                          const QByteArray &content,
                          const QByteArray &contentType)
{
    m_routes.insert(path, [content, contentType](const RecordedRequest &) {
        return FakeReply::bytes(content, contentType);
    });
}

void FakeService::addSetting(const QString &name, std::function<QString()> value)
{
    m_settings.append({name, std::move(value)});
}

// Calls each value function now, so a value built from the port is right only after start().
QList<std::pair<QString, QString>> FakeService::settings() const
{
    QList<std::pair<QString, QString>> out;
    for (const auto &[name, value] : m_settings) {
        out.append({name, value()});
    }
    return out;
}

QList<RecordedRequest> FakeService::requestsTo(const QString &path) const
{
    QList<RecordedRequest> out;
    for (const RecordedRequest &r : m_requests) {
        if (r.path == path) {
            out.append(r);
        }
    }
    return out;
}

bool FakeService::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    RecordedRequest r;
    r.method = methodName(request.method());
    const QString fullPath = request.url().path();
    // A path outside the base is kept whole, leading "/" included, so it matches no route. With
    // base "/gateway/", "/gateway/api/x" becomes "api/x" but "/other" stays "/other".
    r.path = fullPath.startsWith(m_basePath) ? fullPath.mid(m_basePath.size()) : fullPath;
    r.query = request.query();
    for (const auto &h : request.headers()) {
        r.headers.append({h.first, h.second});
    }
    r.body = request.body();
    const QByteArray contentType = r.header("Content-Type");
    // Multipart bodies fill formFields and files. Any other non-empty body is read as JSON, and a
    // body that is not a JSON object leaves json empty.
    if (contentType.startsWith("multipart/form-data")) {
        detail::readMultipart(contentType, r.body, r);
    } else if (!r.body.isEmpty()) {
        r.json = QJsonDocument::fromJson(r.body).object();
        r.bodyKeys = detail::objectKeysInOrder(r.body);
    }

    // Every member but "signature" goes into the account signature in the order it came (bodyKeys
    // keeps that order), and appId must also match.
    if (r.method == "POST" && r.path == accountPath) {
        r.fun = r.json.value(QStringLiteral("fun")).toString();
        QList<std::pair<QString, QJsonValue>> members;
        for (const QString &key : r.bodyKeys) {
            if (key != QLatin1String("signature")) {
                members.append({key, r.json.value(key)});
            }
        }
        const bool ok = r.json.value(QStringLiteral("appId")).toString()
                            == m_credentials.accountAppId
                        && r.json.value(QStringLiteral("signature")).toString()
                               == detail::accountSignature(members, m_credentials.accountKey);
        r.signature = ok ? RecordedRequest::Signature::Valid : RecordedRequest::Signature::Invalid;
    } else if (r.method == "POST" && r.path.startsWith(QLatin1String("api/"))) {
        QHash<QString, QString> fields;
        if (!r.formFields.isEmpty()) {
            for (const auto &[name, value] : r.formFields) {
                fields.insert(name, QString::fromUtf8(value));
            }
        } else {
            for (auto it = r.json.constBegin(); it != r.json.constEnd(); ++it) {
                fields.insert(it.key(), it.value().toString());
            }
        }
        const QString appId = fields.value(QStringLiteral("appid"));
        const bool ok = appId == m_credentials.businessAppId
                        && fields.value(QStringLiteral("signature"))
                               == detail::businessSignature(appId,
                                                            fields.value(
                                                                QStringLiteral("time_stamp")),
                                                            m_credentials.businessSecret);
        r.signature = ok ? RecordedRequest::Signature::Valid : RecordedRequest::Signature::Invalid;
    }

    // Recorded before answering, invalid signatures included, so a handler that reads requests()
    // already sees this one.
    m_requests.append(r);
    const FakeReply reply = answer(r);
    if (m_logRequests) {
        QTextStream(stderr) << r.method << ' ' << r.path
                            << (r.fun.isEmpty() ? QString() : QStringLiteral(" fun=") + r.fun)
                            << " -> "
                            << (reply.never ? QStringLiteral("(no answer)")
                                            : QString::number(reply.status))
                            << Qt::endl;
    }
    send(socket, reply);
    return true;
}

void FakeService::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    send(socket, FakeReply::statusOnly(404));
}

// A queued reply is used once and shadows the route for its path or `fun` until the queue is
// empty. An unknown `fun` gets a service 404 envelope over HTTP 200, while an unknown path gets a
// bare HTTP 404.
FakeReply FakeService::answer(const RecordedRequest &request)
{
    if (request.signature == RecordedRequest::Signature::Invalid) {
        return FakeReply::envelope(4001, QStringLiteral("signature check failed"));
    }
    if (request.path == accountPath) {
        if (auto queued = m_queuedAccount.find(request.fun);
            queued != m_queuedAccount.end() && !queued->isEmpty()) {
            return queued->dequeue();
        }
        if (auto handler = m_accountRoutes.find(request.fun); handler != m_accountRoutes.end()) {
            return (*handler)(request);
        }
        return FakeReply::envelope(404, QStringLiteral("unknown fun"));
    }
    if (auto queued = m_queued.find(request.path); queued != m_queued.end() && !queued->isEmpty()) {
        return queued->dequeue();
    }
    if (auto handler = m_routes.find(request.path); handler != m_routes.end()) {
        return (*handler)(request);
    }
    return FakeReply::statusOnly(404);
}

void FakeService::send(QTcpSocket *socket, const FakeReply &reply)
{
    if (reply.never) {
        return;
    }
    // A cut reply still announces the full length but closes early. E.g. a 100-byte body with
    // cutAfter 30 sends "Content-Length: 100", then 30 bytes, then closes.
    const bool closeAfter = reply.withoutContentLength || reply.cutAfter.has_value();
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
                      + reasonPhrase(reply.status) + "\r\n";
    for (const auto &[name, value] : reply.headers) {
        head += name + ": " + value + "\r\n";
    }
    if (!reply.withoutContentLength) {
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    }
    if (closeAfter) {
        head += "Connection: close\r\n";
    }
    head += "\r\n";

    const QByteArray body = reply.cutAfter ? reply.body.left(*reply.cutAfter) : reply.body;
    QList<QByteArray> pieces;
    // With pieceSize 0 the body goes as one piece; an empty body gives no pieces, so the writer
    // sends only the head before finishing.
    if (reply.pieceSize > 0) {
        for (qsizetype at = 0; at < body.size(); at += reply.pieceSize) {
            pieces.append(body.mid(at, reply.pieceSize));
        }
    } else if (!body.isEmpty()) {
        pieces.append(body);
    }
    new ReplyWriter(socket, head, std::move(pieces), reply.delay, reply.piecePause, closeAfter);
}

} // namespace tessivane::fake
