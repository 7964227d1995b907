#pragma once

#include "tessivane_export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tessivane {

/// Reads one HTTP/1.1 reply from the bytes of its connection, strictly: a status line of three
/// digits, well-formed headers, and a body framed by its length, by chunks or by the end of the
/// connection, decoded from gzip when the server compressed it. A reply is complete only when
/// its framing says so (the last chunk read, the announced length reached) or, for a body that
/// runs to the end of the connection, when the connection closed; a damaged compressed body
/// fails as well as a cut one. Interim replies (1xx) are skipped.
class TESSIVANE_EXPORT HttpReplyReader
{
public:
    using Header = std::pair<QByteArray, QByteArray>;
    /// Takes the decoded body bytes; returns false to stop reading (the reader then fails).
    using Sink = std::function<bool(QByteArrayView)>;

    HttpReplyReader();
    ~HttpReplyReader();
    HttpReplyReader(const HttpReplyReader &) = delete;
    HttpReplyReader &operator=(const HttpReplyReader &) = delete;

    /// Reads the next bytes of the connection and hands the body bytes they complete to the
    /// sink. Bytes after a complete reply are ignored. False once the reply is malformed or the
    /// sink stopped.
    bool feed(QByteArrayView bytes, const Sink &sink);
    /// The connection ended: completes a body that runs to the end of the connection. False
    /// when the reply is not complete.
    bool close();

    /// Some byte of a reply arrived.
    bool started() const { return m_started; }
    /// Status line and headers are read.
    bool headRead() const { return m_headRead; }
    bool isComplete() const { return m_phase == Phase::Done; }
    bool hasFailed() const { return m_phase == Phase::Failed; }
    /// Why the reply was refused or is incomplete.
    QString error() const { return m_error; }

    int status() const { return m_status; }
    QByteArray reasonPhrase() const { return m_reason; }
    QList<Header> headers() const { return m_headers; }
    /// The length the server announced for the body as sent (compressed, when it is); none for
    /// chunks or a body that runs to the end of the connection.
    std::optional<qint64> announcedLength() const { return m_length; }
    /// Bytes of the body as sent (compressed, when it is) received so far.
    qint64 bodyBytes() const { return m_bodyBytes; }

private:
    enum class Phase {
        StatusLine,
        HeaderLine,
        LengthBody,
        ChunkSize,
        ChunkData,
        ChunkEnd,
        Trailer,
        CloseBody,
        Done,
        Failed
    };

    bool fail(const QString &why);
    bool takeLine(QByteArrayView bytes, qsizetype &at, qsizetype limit, QByteArray &line);
    bool statusLine(const QByteArray &line);
    bool headerLine(const QByteArray &line);
    bool headEnded();
    bool chunkSize(const QByteArray &line);
    bool body(QByteArrayView bytes, const Sink &sink);
    bool bodyEnded();
    QList<QByteArray> values(const QByteArray &name) const;

    struct Inflater;

    Phase m_phase = Phase::StatusLine;
    QString m_error;
    bool m_started = false;
    bool m_headRead = false;
    QByteArray m_line;
    qsizetype m_headBytes = 0;
    int m_interimReplies = 0;
    int m_status = 0;
    QByteArray m_reason;
    QList<Header> m_headers;
    std::optional<qint64> m_length;
    qint64 m_left = 0;
    qint64 m_bodyBytes = 0;
    std::unique_ptr<Inflater> m_inflater;
};

} // namespace tessivane
