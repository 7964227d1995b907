/*
 * Runs a single HTTP/1.1 request on a socket of its own. `start` checks the headers, builds the
 * head and connects. `connectionUp` and `written` drive `pump`, which sends head, leading bytes,
 * device and trailing bytes in pieces with a bounded amount buffered. `readable` feeds the reader,
 * which passes body bytes to `take` for memory or the file. `closed` and `socketError` settle the
 * end of the stream. `finish` is the one exit: the first outcome wins, timers stop, the socket is
 * aborted, and `finished` is emitted. The phase selects which time-out the clock runs.
 */
#include "model/remote/http_exchange.h"

#include <QSaveFile>
#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>

namespace tessivane {

namespace {

/// Bytes handed to the socket ahead of what has gone out: enough to keep the line busy, little
/// enough that a large body is never copied whole.
constexpr qint64 writeAhead = 256 * 1024;
// Four pieces fill the write-ahead window.
constexpr qint64 pieceSize = 64 * 1024;

bool isSuccessStatus(int status)
{
    return status >= 200 && status <= 299;
}

// Whole megabytes by shift: 2 GiB gives "2048 MB" and 32 MiB gives "32 MB"; anything below 1 MiB
// is shown in bytes.
QString sizeText(qint64 bytes)
{
    return bytes >= (1 << 20) ? QStringLiteral("%1 MB").arg(bytes >> 20)
                              : QStringLiteral("%1 bytes").arg(bytes);
}

// Case-insensitive, so a caller's "accept-encoding" suppresses the default header.
bool hasHeader(const QList<HttpExchange::Header> &headers, const QByteArray &name)
{
    return std::any_of(headers.cbegin(), headers.cend(), [&name](const HttpExchange::Header &h) {
        return h.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

/// A header the request must not carry as given: a name that is not a token, or a value that
/// would end the line (and so smuggle in a header of its own).
bool isUnsafe(const HttpExchange::Header &header)
{
    const auto &[name, value] = header;
    // Bytes from 0x80 up are caught by one test or the other, whether char is signed or not.
    const bool badName = name.isEmpty() || std::any_of(name.cbegin(), name.cend(), [](char c) {
                             return c <= ' ' || c >= 0x7f || c == ':';
                         });
    return badName || value.contains('\r') || value.contains('\n') || value.contains('\0');
}

} // namespace

HttpExchange::HttpExchange(Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_sink([this](QByteArrayView bytes) { return take(bytes); })
{
    m_clock.setSingleShot(true);
    connect(&m_clock, &QTimer::timeout, this, &HttpExchange::timedOut);
    m_deadline.setSingleShot(true);
    // The deadline counts from `start` regardless of progress, and its message is in whole
    // seconds: 2 h shows as 7200 s.
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        finish(HttpErrorKind::ReceiveTimeout,
               QStringLiteral("The transfer did not end within %1 s")
                   .arg(m_setup.deadline.count() / 1000));
    });
}

HttpExchange::~HttpExchange()
{
    // Disconnecting first keeps the abort's signals from reaching an object being destroyed.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void HttpExchange::start()
{
    // Nothing is connected when a header is unsafe. Only the first 40 bytes of its name appear in
    // the message, never its value.
    for (const Header &header : std::as_const(m_setup.headers)) {
        if (isUnsafe(header)) {
            finish(HttpErrorKind::Other,
                   QStringLiteral("The header %1 cannot be sent")
                       .arg(QString::fromLatin1(header.first.left(40))));
            return;
        }
    }
    m_head = requestHead();

    const bool encrypted = m_setup.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive)
                           == 0;
    if (encrypted) {
        auto *socket = new QSslSocket(this);
        connect(socket, &QSslSocket::encrypted, this, &HttpExchange::connectionUp);
        // This only marks the refusal; the handshake failure that follows reports it as a bad
        // certificate.
        connect(socket, &QSslSocket::sslErrors, this, [this] { m_certificateRefused = true; });
        // Encrypted writes also drive `written`, because bytes still in the TLS buffer count as
        // pending.
        connect(socket, &QSslSocket::encryptedBytesWritten, this, &HttpExchange::written);
        m_socket = socket;
    } else {
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QAbstractSocket::connected, this, &HttpExchange::connectionUp);
    }
    connect(m_socket, &QAbstractSocket::bytesWritten, this, &HttpExchange::written);
    connect(m_socket, &QIODevice::readyRead, this, &HttpExchange::readable);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &HttpExchange::socketError);
    connect(m_socket, &QAbstractSocket::disconnected, this, &HttpExchange::closed);

    // The phase starts as Connecting, so the connect limit runs first.
    restartClock();
    if (m_setup.deadline.count() > 0) {
        m_deadline.start(m_setup.deadline);
    }
    const quint16 port = static_cast<quint16>(m_setup.url.port(encrypted ? 443 : 80));
    if (encrypted) {
        static_cast<QSslSocket *>(m_socket.data())->connectToHostEncrypted(m_setup.url.host(), port);
    } else {
        m_socket->connectToHost(m_setup.url.host(), port);
    }
}

void HttpExchange::cancel()
{
    finish(HttpErrorKind::Cancel, QStringLiteral("The request was cancelled"));
}

QByteArray HttpExchange::requestHead() const
{
    const QUrl &url = m_setup.url;
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority
                                      | QUrl::RemoveFragment);
    if (!target.startsWith('/')) {
        target.prepend('/');
    }
    QByteArray head = m_setup.method + ' ' + target + " HTTP/1.1\r\n";
    // The authority keeps an explicit port and drops any user info.
    head += "Host: " + url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1()
            + "\r\n";
    for (const auto &[name, value] : m_setup.headers) {
        head += name + ": " + value + "\r\n";
    }
    if (!hasHeader(m_setup.headers, "Accept-Encoding")) {
        head += "Accept-Encoding: gzip\r\n";
    }
    if (!hasHeader(m_setup.headers, "User-Agent")) {
        head += "User-Agent: Mozilla/5.0\r\n";
    }
    // Content-Length is the sum of leading, device and trailing bytes.
    if (m_setup.hasBody || m_setup.body.size() > 0) {
        head += "Content-Length: " + QByteArray::number(m_setup.body.size()) + "\r\n";
    }
    // With the connection closed after the reply, the end of the stream can end a reply that has
    // no length.
    head += "Connection: close\r\n\r\n";
    return head;
}

void HttpExchange::connectionUp()
{
    // A cancel or time-out may have finished the exchange before the connection came up.
    if (m_done) {
        return;
    }
    m_phase = Phase::Sending;
    restartClock();
    pump();
}

qint64 HttpExchange::pendingBytes() const
{
    qint64 pending = m_socket->bytesToWrite();
    if (const auto *tls = qobject_cast<const QSslSocket *>(m_socket.data())) {
        pending += tls->encryptedBytesToWrite();
    }
    return pending;
}

// The `m_piece` value walks head (0), leading (1), device (2), trailing (3), and 4 for done, with
// `m_pieceOffset` inside the current one. An empty result means everything is sent or the exchange
// failed.
QByteArray HttpExchange::nextPiece()
{
    for (;;) {
        const QByteArray *bytes = nullptr;
        switch (m_piece) {
        case 0:
            bytes = &m_head;
            break;
        case 1:
            bytes = &m_setup.body.leading;
            break;
        case 2: {
            const qint64 left = m_setup.body.deviceSize - m_pieceOffset;
            // The device is used up, so the switch exits with no bytes and falls through to
            // advance.
            if (left <= 0) {
                break;
            }
            QByteArray piece = m_setup.body.device->read(std::min(left, pieceSize));
            // A file shorter than its announced size would leave the request short, so the
            // exchange fails.
            if (piece.isEmpty()) {
                finish(HttpErrorKind::Other,
                       QStringLiteral("The file to send ended after %1 of %2 bytes")
                           .arg(m_pieceOffset)
                           .arg(m_setup.body.deviceSize));
                return {};
            }
            m_pieceOffset += piece.size();
            return piece;
        }
        case 3:
            bytes = &m_setup.body.trailing;
            break;
        default:
            return {};
        }
        if (bytes && m_pieceOffset < bytes->size()) {
            const QByteArray piece = bytes->mid(m_pieceOffset, pieceSize);
            m_pieceOffset += piece.size();
            return piece;
        }
        ++m_piece;
        m_pieceOffset = 0;
    }
}

void HttpExchange::pump()
{
    // The loop stops once 256 KiB are waiting and resumes from `written` as bytes drain.
    while (!m_done && m_piece < 4 && pendingBytes() < writeAhead) {
        const QByteArray piece = nextPiece();
        if (piece.isEmpty()) {
            break;
        }
        m_queued += piece.size();
        m_socket->write(piece);
    }
    // The phase turns to Receiving only when the last byte has left every buffer, TLS included.
    if (!m_done && m_piece >= 4 && pendingBytes() == 0 && m_phase == Phase::Sending) {
        // The whole request is out: from here on the receive clock runs.
        m_phase = Phase::Receiving;
        restartClock();
    }
}

void HttpExchange::written()
{
    if (m_done) {
        return;
    }
    // Each drained write during sending restarts the send limit, so a slow but moving upload does
    // not time out.
    if (m_phase == Phase::Sending) {
        restartClock();
    }
    const qint64 bodySize = m_setup.body.size();
    if (m_setup.uploadProgress && bodySize > 0) {
        const qint64 gone = m_queued - pendingBytes();
        // With a head of 300 bytes, 65836 queued and 1000 pending, 64836 bytes have gone and 64536
        // of them are body.
        const qint64 sent = std::clamp(gone - qint64(m_head.size()), qint64(0), bodySize);
        if (sent > m_reportedSent) {
            m_reportedSent = sent;
            m_setup.uploadProgress(sent, bodySize);
        }
    }
    pump();
}

void HttpExchange::readable()
{
    if (m_done) {
        return;
    }
    const QByteArray bytes = m_socket->readAll();
    if (bytes.isEmpty()) {
        return;
    }
    // Data arriving while still in Sending does not restart the clock.
    if (m_phase == Phase::Receiving) {
        restartClock();
    }
    // The reader rejects malformed data, and it also stops when `take` returns false, which has
    // already finished the exchange.
    if (!m_reader.feed(bytes, m_sink)) {
        finish(HttpErrorKind::BadResponse,
               QStringLiteral("Bad reply from %1: %2").arg(m_setup.url.host(), m_reader.error()));
        return;
    }
    reportProgress();
    if (m_reader.isComplete()) {
        finish();
    }
}

void HttpExchange::socketError(QAbstractSocket::SocketError error)
{
    if (m_done) {
        return;
    }
    // With Connection: close, a server hang-up is the normal end, so it is handled like a close.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        closed();
        return;
    }
    // Bytes still buffered are read first; they may complete the reply.
    readable();
    if (m_done) {
        return;
    }
    const QString cause = m_socket->errorString();
    // A refused certificate is told apart from other handshake failures.
    if (error == QAbstractSocket::SslHandshakeFailedError) {
        finish(m_certificateRefused ? HttpErrorKind::BadCertificate : HttpErrorKind::ConnectionError,
               cause);
    } else if (m_reader.started()) {
        finish(HttpErrorKind::BadResponse,
               QStringLiteral("The reply from %1 broke off: %2").arg(m_setup.url.host(), cause));
    } else {
        finish(HttpErrorKind::ConnectionError, cause);
    }
}

void HttpExchange::closed()
{
    if (m_done) {
        return;
    }
    readable();
    if (m_done) {
        return;
    }
    // True when the reader accepts the end of the stream as the end of the reply.
    if (m_reader.close()) {
        finish();
        return;
    }
    finish(m_reader.started() ? HttpErrorKind::BadResponse : HttpErrorKind::ConnectionError,
           QStringLiteral("Bad reply from %1: %2").arg(m_setup.url.host(), m_reader.error()));
}

bool HttpExchange::take(QByteArrayView bytes)
{
    if (m_done) {
        return false;
    }
    if (!m_sinkChosen) {
        m_sinkChosen = true;
        // The choice is made on the first body byte. Only a 2xx reply goes to the file, so an
        // error body stays in memory for the exception. `m_fileOpened` tells `perform` that no
        // empty file needs opening.
        m_toFile = m_setup.file && isSuccessStatus(m_reader.status());
        if (m_toFile) {
            m_fileOpened = true;
            if (!m_setup.file->open(QIODevice::WriteOnly)) {
                finish(HttpErrorKind::Other,
                       QStringLiteral("Cannot write %1: %2")
                           .arg(m_setup.file->fileName(), m_setup.file->errorString()));
                return false;
            }
        }
    }
    if (m_toFile) {
        // The count is checked before writing: a piece that takes the total past the limit is not
        // written.
        m_fileBytes += bytes.size();
        if (m_fileBytes > m_setup.maxFileBytes) {
            finish(HttpErrorKind::BadResponse,
                   QStringLiteral("The download from %1 is larger than %2")
                       .arg(m_setup.url.host(), sizeText(m_setup.maxFileBytes)));
            return false;
        }
        if (m_setup.file->write(bytes.data(), bytes.size()) != bytes.size()) {
            finish(HttpErrorKind::Other,
                   QStringLiteral("Cannot write %1: %2")
                       .arg(m_setup.file->fileName(), m_setup.file->errorString()));
            return false;
        }
        return true;
    }
    // An error reply to a download is also held to this limit.
    if (m_body.size() + bytes.size() > m_setup.maxMemoryBytes) {
        finish(HttpErrorKind::BadResponse,
               QStringLiteral("The reply from %1 is larger than %2")
                   .arg(m_setup.url.host(), sizeText(m_setup.maxMemoryBytes)));
        return false;
    }
    m_body.append(bytes);
    return true;
}

void HttpExchange::reportProgress()
{
    const std::optional<qint64> length = m_reader.announcedLength();
    if (!m_setup.downloadProgress || !m_reader.headRead() || !isSuccessStatus(m_reader.status())
        || !length || *length <= 0 || m_reader.bodyBytes() == m_reportedReceived) {
        return;
    }
    m_reportedReceived = m_reader.bodyBytes();
    m_setup.downloadProgress(static_cast<double>(m_reportedReceived) / static_cast<double>(*length));
}

void HttpExchange::restartClock()
{
    std::chrono::milliseconds limit{0};
    switch (m_phase) {
    case Phase::Connecting:
        limit = m_setup.timeouts.connect;
        break;
    case Phase::Sending:
        limit = m_setup.timeouts.send;
        break;
    case Phase::Receiving:
        limit = m_setup.timeouts.receive;
        break;
    }
    // A zero limit means no time-out in that phase.
    if (limit.count() > 0) {
        m_clock.start(limit);
    } else {
        m_clock.stop();
    }
}

void HttpExchange::timedOut()
{
    // The phase at expiry names the failure.
    switch (m_phase) {
    case Phase::Connecting:
        finish(HttpErrorKind::ConnectionTimeout,
               QStringLiteral("The connection was not up within %1 ms")
                   .arg(m_setup.timeouts.connect.count()));
        break;
    case Phase::Sending:
        finish(HttpErrorKind::SendTimeout,
               QStringLiteral("The request was not sent within %1 ms")
                   .arg(m_setup.timeouts.send.count()));
        break;
    case Phase::Receiving:
        finish(HttpErrorKind::ReceiveTimeout,
               QStringLiteral("No reply data arrived for %1 ms")
                   .arg(m_setup.timeouts.receive.count()));
        break;
    }
}

void HttpExchange::finish(std::optional<HttpErrorKind> failure, const QString &message)
{
    if (m_done) {
        return;
    }
    // Only the first outcome is kept, and it is recorded before `finished` goes out, because the
    // awaiting task reads `failure()` and the response as soon as it resumes.
    m_done = true;
    m_failure = failure;
    m_failureMessage = message;
    m_clock.stop();
    m_deadline.stop();
    if (m_socket) {
        // Disconnecting before the abort keeps the socket's closing signals from calling back into
        // a finished exchange.
        m_socket->disconnect(this);
        m_socket->abort();
    }
    Q_EMIT finished();
}

} // namespace tessivane
