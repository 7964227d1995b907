#pragma once

#include "model/remote/http_client_exception.h"
#include "model/remote/http_reply_reader.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QSaveFile;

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

/// What a request sends after its head: bytes, then the bytes of a device (a file of a form),
/// then bytes again.
struct HttpRequestBody
{
    QByteArray leading;
    /// Open for reading; exactly `deviceSize` bytes of it are sent.
    std::unique_ptr<QIODevice> device;
    qint64 deviceSize = 0;
    QByteArray trailing;

    qint64 size() const { return leading.size() + deviceSize + trailing.size(); }
};

/// One HTTP/1.1 request and its reply over a connection of its own, closed afterwards. Runs the
/// connect, send and receive clocks and an optional deadline over the whole exchange, reads the
/// reply strictly (`HttpReplyReader`) and keeps its body in memory, or writes the body of a
/// successful reply to a file; each has a size cap. Ends with `finished` exactly once, either
/// with a complete reply (whatever its status) or with a failure of one kind.
class HttpExchange final : public QObject
{
    Q_OBJECT
public:
    using Header = HttpReplyReader::Header;
    /// (body bytes sent, body size)
    using UploadProgress = std::function<void(qint64, qint64)>;
    /// received / announced length of a successful reply.
    using DownloadProgress = std::function<void(double)>;

    struct Setup
    {
        QByteArray method;
        QUrl url;
        /// Besides Host, Content-Length and Connection, which the exchange writes itself.
        QList<Header> headers;
        HttpRequestBody body;
        /// Announce the body's length even when it is empty.
        bool hasBody = false;
        HttpTimeouts timeouts;
        /// From the start to the last byte of the reply; zero means none.
        std::chrono::milliseconds deadline{0};
        qint64 maxMemoryBytes = 0;
        qint64 maxFileBytes = 0;
        /// Takes the body of a reply with a status in 200-299 (opened at its first byte).
        QSaveFile *file = nullptr;
        UploadProgress uploadProgress;
        DownloadProgress downloadProgress;
    };

    explicit HttpExchange(Setup setup, QObject *parent = nullptr);
    ~HttpExchange() override;

    /// Connects and sends. A request that cannot be sent at all ends here already.
    void start();
    /// Ends the exchange as cancelled.
    void cancel();

    bool isDone() const { return m_done; }
    std::optional<HttpErrorKind> failure() const { return m_failure; }
    QString failureMessage() const { return m_failureMessage; }

    int status() const { return m_reader.status(); }
    QByteArray reasonPhrase() const { return m_reader.reasonPhrase(); }
    QList<Header> headers() const { return m_reader.headers(); }
    /// The body kept in memory (empty when it went to the file).
    QByteArray takeBody() { return std::exchange(m_body, QByteArray()); }
    bool fileOpened() const { return m_fileOpened; }

Q_SIGNALS:
    void finished();

private:
    enum class Phase {
        Connecting,
        Sending,
        Receiving
    };

    QByteArray requestHead() const;
    void connectionUp();
    void pump();
    QByteArray nextPiece();
    void written();
    void readable();
    void socketError(QAbstractSocket::SocketError error);
    void closed();
    bool take(QByteArrayView bytes);
    void reportProgress();
    void restartClock();
    void timedOut();
    void finish(std::optional<HttpErrorKind> failure = std::nullopt, const QString &message = {});
    qint64 pendingBytes() const;

    Setup m_setup;
    QPointer<QAbstractSocket> m_socket;
    QTimer m_clock;
    QTimer m_deadline;
    Phase m_phase = Phase::Connecting;
    HttpReplyReader m_reader;
    HttpReplyReader::Sink m_sink;

    QByteArray m_head;
    int m_piece = 0; // 0 head, 1 leading, 2 device, 3 trailing, 4 all queued
    qint64 m_pieceOffset = 0;
    qint64 m_queued = 0;
    qint64 m_reportedSent = 0;
    qint64 m_reportedReceived = -1;
    bool m_certificateRefused = false;

    bool m_sinkChosen = false;
    bool m_toFile = false;
    bool m_fileOpened = false;
    qint64 m_fileBytes = 0;
    QByteArray m_body;

    bool m_done = false;
    std::optional<HttpErrorKind> m_failure;
    QString m_failureMessage;
};

} // namespace tessivane
