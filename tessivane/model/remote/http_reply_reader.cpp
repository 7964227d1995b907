/*
 * Implements HttpReplyReader as a phase machine that callers feed in arbitrary slices of the
 * connection's bytes. Line phases gather a line across calls in m_line through takeLine, then
 * statusLine, headerLine or chunkSize move the phase on. Body phases pass slices to body, which
 * goes through the Inflater when the reply is compressed and straight to the sink otherwise.
 * headEnded skips interim replies and picks the framing (chunks, a length, or the end of the
 * connection), and bodyEnded marks the reply Done once any compressed stream has ended. A failure
 * is sticky: fail keeps the first message, and feed and close report false from then on.
 */
#include "model/remote/http_reply_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <zlib.h>

namespace tessivane {

namespace {

/// Status line and headers of one reply (interim replies and trailers included).
constexpr qsizetype maxHeadBytes = 64 * 1024;
// Counted per reply: headEnded clears the list after each interim reply, so the count starts again
// while the head byte budget does not.
constexpr int maxHeaders = 100;
/// 1xx replies before the real one.
constexpr int maxInterimReplies = 8;
// Limits each chunk size line, extensions included, and also the line that must follow each
// chunk's data.
constexpr qsizetype maxChunkSizeLine = 4096;
/// Hexadecimal digits of a chunk size: 15 stay far below the range of qint64.
constexpr int maxChunkSizeDigits = 15;
/// Decimal digits of a length: 18 stay below the range of qint64.
constexpr int maxLengthDigits = 18;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/// A character of a header name (a "token" character).
bool isNameCharacter(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c)) {
        return true;
    }
    // strchr also finds the string's terminator, so a NUL byte would pass as a token character
    // without the extra test.
    return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != '\0';
}

/// A short, printable form of bytes from the server, for messages.
QString shown(QByteArrayView bytes)
{
    QString out;
    // At most 40 bytes are shown; char is tested as signed here, so bytes at or above 0x80 fall
    // below 0x20 and become '?'.
    for (const char c : bytes.first(std::min<qsizetype>(bytes.size(), 40))) {
        out += c >= 0x20 && c < 0x7f ? QChar::fromLatin1(c) : QChar(u'?');
    }
    return out;
}

/// The comma-separated items of header values, trimmed and lower-cased, empty ones left out.
QList<QByteArray> items(const QList<QByteArray> &values)
{
    QList<QByteArray> out;
    for (const QByteArray &value : values) {
        // For example, the values "gzip, , Chunked" give the items "gzip" and "chunked".
        for (const QByteArray &item : value.split(',')) {
            const QByteArray trimmed = item.trimmed().toLower();
            if (!trimmed.isEmpty()) {
                out.append(trimmed);
            }
        }
    }
    return out;
}

} // namespace

/// Inflates a gzip or zlib body as it arrives. The stream must end exactly where the body does.
struct HttpReplyReader::Inflater
{
    z_stream stream{};
    bool ended = false;
    // Lets bodyEnded tell a compressed body that never received a byte (a zero length, say) from
    // one cut off mid-stream.
    bool hadInput = false;

    Inflater() { inflateInit2(&stream, 15 + 32); } // 32: a gzip or a zlib header
    ~Inflater() { inflateEnd(&stream); }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    /// Empty when the bytes were taken, else why not; "" when the sink stopped.
    std::optional<QString> take(QByteArrayView bytes, const Sink &sink)
    {
        if (bytes.isEmpty()) {
            return std::nullopt;
        }
        hadInput = true;
        if (ended) {
            return QStringLiteral("bytes follow the end of the compressed body");
        }
        // Decoded output is handed to the sink in batches of at most 64 KiB.
        std::array<char, 64 * 1024> out;
        while (!bytes.isEmpty()) {
            // avail_in is a uInt, so input goes in passes of at most 1 MiB; a 3 MiB view takes
            // three passes.
            const qsizetype piece = std::min<qsizetype>(bytes.size(), 1 << 20);
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
            stream.avail_in = static_cast<uInt>(piece);
            // Keeps inflating while the output buffer filled up, since more output may be pending,
            // or while input of this pass remains.
            do {
                stream.next_out = reinterpret_cast<Bytef *>(out.data());
                stream.avail_out = static_cast<uInt>(out.size());
                const int result = inflate(&stream, Z_NO_FLUSH);
                if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR
                    || result == Z_STREAM_ERROR) {
                    return QStringLiteral("the compressed body is damaged");
                }
                const qsizetype produced = qsizetype(out.size()) - stream.avail_out;
                if (produced > 0 && !sink(QByteArrayView(out.data(), produced))) {
                    // The empty message tells body() that the sink stopped rather than that the
                    // data was bad.
                    return QString();
                }
                if (result == Z_STREAM_END) {
                    ended = true;
                    break;
                }
            } while (stream.avail_out == 0 || stream.avail_in > 0);
            // Input left over in this pass, or further passes, after the stream's end is refused.
            if (ended && (stream.avail_in > 0 || piece < bytes.size())) {
                return QStringLiteral("bytes follow the end of the compressed body");
            }
            bytes = bytes.sliced(piece);
        }
        return std::nullopt;
    }
};

HttpReplyReader::HttpReplyReader() = default;
HttpReplyReader::~HttpReplyReader() = default;

// Returns false so callers can write `return fail(...)`; a later failure never replaces the first
// message.
bool HttpReplyReader::fail(const QString &why)
{
    if (m_phase != Phase::Failed) {
        m_phase = Phase::Failed;
        m_error = why;
    }
    return false;
}

// Appends bytes up to and including the next LF to m_line and advances `at`. Returns true only for
// a whole line, given without its LF and an optional CR. For example, "HTTP/1.1 200 OK\r" is
// buffered with false, and a following "\n" completes it. `limit` counts bytes already buffered as
// well.
bool HttpReplyReader::takeLine(QByteArrayView bytes,
                               qsizetype &at,
                               qsizetype limit,
                               QByteArray &line)
{
    const char *start = bytes.data() + at;
    const qsizetype available = bytes.size() - at;
    const auto *feed = static_cast<const char *>(std::memchr(start, '\n', std::size_t(available)));
    const qsizetype take = feed ? feed - start + 1 : available;
    if (m_line.size() + take > limit) {
        // Moving `at` to the end stops feed's loop; the phase is now Failed.
        at = bytes.size();
        return fail(m_phase == Phase::ChunkSize || m_phase == Phase::ChunkEnd
                        ? QStringLiteral("a chunk size line is longer than %1 bytes").arg(limit)
                        : QStringLiteral("the head of the reply is longer than %1 KB")
                              .arg(maxHeadBytes / 1024));
    }
    m_line.append(start, take);
    at += take;
    if (!feed) {
        return false;
    }
    line = std::exchange(m_line, QByteArray());
    line.chop(1);
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    return true;
}

bool HttpReplyReader::feed(QByteArrayView bytes, const Sink &sink)
{
    if (!bytes.isEmpty()) {
        m_started = true;
    }
    qsizetype at = 0;
    // Each case either consumes bytes or changes the phase, so the loop always advances.
    while (at < bytes.size()) {
        QByteArray line;
        switch (m_phase) {
        case Phase::Done:
            // Bytes after a complete reply are left unread.
            return true;
        case Phase::Failed:
            return false;
        case Phase::StatusLine:
        case Phase::HeaderLine:
        case Phase::Trailer: {
            // The limit is what remains of the head budget, so the status line, headers, interim
            // replies and trailers share 64 KiB.
            if (!takeLine(bytes, at, maxHeadBytes - m_headBytes, line)) {
                break;
            }
            // Counts two terminator bytes even when the line ended in a bare LF.
            m_headBytes += line.size() + 2;
            if (m_phase == Phase::StatusLine) {
                statusLine(line);
            } else if (m_phase == Phase::HeaderLine) {
                headerLine(line);
            } else if (line.isEmpty()) {
                bodyEnded();
            } else if (line.indexOf(':') <= 0 || line.front() == ' ' || line.front() == '\t') {
                fail(QStringLiteral("a trailer line \"%1\" is malformed").arg(shown(line)));
            }
            break;
        }
        case Phase::ChunkSize:
            if (takeLine(bytes, at, maxChunkSizeLine, line)) {
                chunkSize(line);
            }
            break;
        case Phase::ChunkEnd:
            if (takeLine(bytes, at, maxChunkSizeLine, line)) {
                // The chunk's data must be followed at once by an empty line.
                if (line.isEmpty()) {
                    m_phase = Phase::ChunkSize;
                } else {
                    fail(QStringLiteral("a chunk runs past the size it announced"));
                }
            }
            break;
        case Phase::LengthBody:
        case Phase::ChunkData: {
            // The take is at most the bytes at hand, so it fits a qsizetype even when m_left is
            // larger.
            const qsizetype take = qsizetype(std::min<qint64>(m_left, bytes.size() - at));
            // On failure the phase is already Failed, so the function returns at once.
            if (!body(bytes.sliced(at, take), sink)) {
                return false;
            }
            at += take;
            m_left -= take;
            if (m_left == 0) {
                if (m_phase == Phase::ChunkData) {
                    m_phase = Phase::ChunkEnd;
                } else {
                    bodyEnded();
                }
            }
            break;
        }
        case Phase::CloseBody:
            // Everything until the connection closes is body; only close() can end it.
            if (!body(bytes.sliced(at), sink)) {
                return false;
            }
            at = bytes.size();
            break;
        }
    }
    // True also when the reply is simply waiting for more bytes.
    return m_phase != Phase::Failed;
}

bool HttpReplyReader::close()
{
    switch (m_phase) {
    case Phase::Done:
        return true;
    case Phase::Failed:
        return false;
    // bodyEnded can still fail here if a compressed stream did not reach its end.
    case Phase::CloseBody:
        return bodyEnded();
    default:
        break;
    }
    // m_bodyBytes in the last message counts bytes as sent, so compressed bytes when the body is
    // compressed.
    if (!m_started) {
        return fail(QStringLiteral("the connection closed before a reply came"));
    }
    if (!m_headRead) {
        return fail(QStringLiteral("the connection closed in the head of the reply"));
    }
    return fail(QStringLiteral("the reply broke off after %1 bytes of its body").arg(m_bodyBytes));
}

bool HttpReplyReader::statusLine(const QByteArray &line)
{
    // "HTTP/1.1 200 OK": a version, then exactly three digits, then an optional reason.
    const bool wellFormed = line.size() >= 12 && line.startsWith("HTTP/1.") && isDigit(line[7])
                            && line[8] == ' ' && isDigit(line[9]) && isDigit(line[10])
                            && isDigit(line[11]) && (line.size() == 12 || line[12] == ' ')
                            && !line.contains('\r') && !line.contains('\0');
    if (!wellFormed) {
        return fail(QStringLiteral("the status line \"%1\" is malformed").arg(shown(line)));
    }
    // Three digits give 0 to 999; only values below 100 are refused, so 600 and above pass.
    m_status = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
    if (m_status < 100) {
        return fail(QStringLiteral("the status %1 does not exist").arg(m_status));
    }
    // For the 12-byte line "HTTP/1.0 404", the reason is empty; "HTTP/1.1 200OK" has already
    // failed because byte 12 is not a space.
    m_reason = line.mid(13);
    m_phase = Phase::HeaderLine;
    return true;
}

bool HttpReplyReader::headerLine(const QByteArray &line)
{
    if (line.isEmpty()) {
        return headEnded();
    }
    if (line.front() == ' ' || line.front() == '\t') {
        return fail(QStringLiteral("a header is folded over lines"));
    }
    const qsizetype colon = line.indexOf(':');
    const QByteArray name = colon > 0 ? line.left(colon) : QByteArray();
    if (name.isEmpty() || !std::all_of(name.cbegin(), name.cend(), isNameCharacter)) {
        return fail(QStringLiteral("the header line \"%1\" is malformed").arg(shown(line)));
    }
    // trimmed strips surrounding whitespace, so only a CR inside the value remains to be caught.
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (value.contains('\r') || value.contains('\0')) {
        return fail(QStringLiteral("the header %1 holds control characters").arg(shown(name)));
    }
    // Checked before appending: 100 headers are accepted and the 101st fails.
    if (m_headers.size() >= maxHeaders) {
        return fail(QStringLiteral("the reply has more than %1 headers").arg(maxHeaders));
    }
    m_headers.append({name, value});
    return true;
}

// Matches case-insensitively and keeps duplicates in the order they arrived.
QList<QByteArray> HttpReplyReader::values(const QByteArray &name) const
{
    QList<QByteArray> out;
    for (const auto &[key, value] : m_headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            out.append(value);
        }
    }
    return out;
}

bool HttpReplyReader::headEnded()
{
    // Interim replies other than 101 discard their head and expect another status line; the ninth
    // one fails.
    if (m_status < 200) {
        if (m_status == 101) {
            return fail(QStringLiteral("the server switched protocols unasked"));
        }
        if (++m_interimReplies > maxInterimReplies) {
            return fail(QStringLiteral("more than %1 interim replies").arg(maxInterimReplies));
        }
        m_status = 0;
        m_reason.clear();
        m_headers.clear();
        m_phase = Phase::StatusLine;
        return true;
    }
    m_headRead = true;

    const QList<QByteArray> transfer = items(values("Transfer-Encoding"));
    const QList<QByteArray> lengths = values("Content-Length");
    // Only the single item "chunked" is read; "gzip, chunked" and "chunked, chunked" both fail.
    if (!transfer.isEmpty() && transfer != QList<QByteArray>{"chunked"}) {
        return fail(QStringLiteral("the transfer coding \"%1\" is not read")
                        .arg(shown(transfer.join(", "))));
    }
    if (!transfer.isEmpty() && !lengths.isEmpty()) {
        return fail(QStringLiteral("the reply announces both a length and chunks"));
    }
    // Repeated or comma-listed lengths must agree: "5, 5" gives 5 and "5, 6" fails. More than 18
    // digits fail before toLongLong could overflow.
    for (const QByteArray &item : items(lengths)) {
        if (item.size() > maxLengthDigits || !std::all_of(item.cbegin(), item.cend(), isDigit)) {
            return fail(
                QStringLiteral("the length \"%1\" is not a number of bytes").arg(shown(item)));
        }
        const qint64 length = item.toLongLong();
        if (m_length && *m_length != length) {
            return fail(QStringLiteral("the reply announces two different lengths"));
        }
        m_length = length;
    }
    // For example, "Content-Length: ," yields no items and so no length.
    if (!lengths.isEmpty() && !m_length) {
        return fail(QStringLiteral("the reply announces an empty length"));
    }

    QList<QByteArray> codings = items(values("Content-Encoding"));
    codings.removeAll("identity");
    if (codings.size() > 1
        || (codings.size() == 1 && codings.first() != "gzip" && codings.first() != "x-gzip"
            && codings.first() != "deflate")) {
        return fail(QStringLiteral("the body is encoded as \"%1\", which is not read")
                        .arg(shown(codings.join(", "))));
    }
    // The same inflater reads gzip, x-gzip and deflate, and detects a gzip or zlib header itself.
    if (!codings.isEmpty()) {
        m_inflater = std::make_unique<Inflater>();
    }

    // These statuses carry no body whatever the headers say; resetting the length makes
    // announcedLength report none.
    if (m_status == 204 || m_status == 304) {
        m_length.reset();
        return bodyEnded();
    }
    if (!transfer.isEmpty()) {
        m_phase = Phase::ChunkSize;
    } else if (m_length) {
        m_left = *m_length;
        m_phase = Phase::LengthBody;
        if (m_left == 0) {
            // A zero length ends at once; with compression, hadInput is still false, so bodyEnded
            // does not report a cut stream.
            return bodyEnded();
        }
    } else {
        m_phase = Phase::CloseBody;
    }
    return true;
}

bool HttpReplyReader::chunkSize(const QByteArray &line)
{
    const qsizetype extension = line.indexOf(';');
    // An extension after ';' is ignored: "1a;name=x" announces 26 bytes.
    const QByteArray digits = (extension < 0 ? line : line.left(extension)).trimmed();
    if (digits.isEmpty() || digits.size() > maxChunkSizeDigits
        || !std::all_of(digits.cbegin(), digits.cend(), isHexDigit)) {
        return fail(QStringLiteral("the chunk size \"%1\" is malformed").arg(shown(line)));
    }
    m_left = digits.toLongLong(nullptr, 16);
    // The zero-size chunk ends the data and leads to the trailers.
    m_phase = m_left == 0 ? Phase::Trailer : Phase::ChunkData;
    return true;
}

bool HttpReplyReader::body(QByteArrayView bytes, const Sink &sink)
{
    // Counts bytes as sent, before inflating, so the count compares with announcedLength.
    m_bodyBytes += bytes.size();
    if (m_inflater) {
        if (const std::optional<QString> refused = m_inflater->take(bytes, sink)) {
            return fail(refused->isEmpty() ? QStringLiteral("the reader was stopped") : *refused);
        }
        return true;
    }
    if (!bytes.isEmpty() && !sink(bytes)) {
        return fail(QStringLiteral("the reader was stopped"));
    }
    return true;
}

bool HttpReplyReader::bodyEnded()
{
    // Reached from a length, the last chunk, or close; a stream that began but did not end makes
    // the reply fail.
    if (m_inflater && m_inflater->hadInput && !m_inflater->ended) {
        return fail(QStringLiteral("the compressed body ends early"));
    }
    m_phase = Phase::Done;
    return true;
}

} // namespace tessivane
