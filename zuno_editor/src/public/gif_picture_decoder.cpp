#include "gif_picture_decoder_p.h"

#include "picture_rows_p.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <vector>

namespace zuno::editor::PictureReader::detail {

namespace {

/// Codes read between two looks at the time bound and the stop, besides the look at every row:
/// clear codes give no pixel, so however many there are no row comes of them. A few
/// microseconds of codes.
constexpr int kCodesBetweenLooks = 4096;
constexpr int kBlocksBetweenLooks = 65536;

quint32 little16(const uchar *at)
{
    return quint32(at[0]) | (quint32(at[1]) << 8);
}

/// What the blocks before the first frame say, or why it is not decoded.
struct Frame
{
    QString refusal;
    QSize screen;
    QRect rect;
    bool interlaced = false;
    bool transparent = false;
    /// Colour indexes as premultiplied colours; an index past the file's table is black.
    std::array<quint32, 256> colours{};
    quint32 background = 0xFF000000;
    int codeSize = 0;
    /// Where the frame's first data sub-block starts.
    qint64 dataAt = 0;
};

/// Reads a colour table of `count` entries at `at` into `colours`; false when it runs past the end.
bool readTable(const uchar *data, qint64 size, qint64 at, int count, std::array<quint32, 256> &colours)
{
    if (at + 3 * qint64(count) > size) {
        return false;
    }
    colours.fill(0xFF000000);
    for (int i = 0; i < count; ++i) {
        const uchar *rgb = data + at + 3 * i;
        colours[size_t(i)] = qRgb(rgb[0], rgb[1], rgb[2]);
    }
    return true;
}

/// The blocks before the first frame read, and its header; `bounds`, when given, are looked at
/// every so many sub-blocks (a few megabytes of comments in 1-byte blocks take milliseconds).
Frame parse(const QByteArray &bytes, Bounds *bounds = nullptr)
{
    Frame frame;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qint64 size = bytes.size();
    const QString cut = QStringLiteral("image ends before its pixels");
    if (size < 13 || !(bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))) {
        frame.refusal = QStringLiteral("not a GIF");
        return frame;
    }
    frame.screen = QSize(int(little16(data + 6)), int(little16(data + 8)));
    const int screenFlags = data[10];
    const int backgroundIndex = data[11];
    qint64 at = 13;
    std::array<quint32, 256> global;
    global.fill(0xFF000000);
    if (screenFlags & 0x80) {
        const int count = 2 << (screenFlags & 7);
        if (!readTable(data, size, at, count, global)) {
            frame.refusal = cut;
            return frame;
        }
        frame.background = global[size_t(backgroundIndex)];
        at += 3 * count;
    }
    int transparentIndex = -1;
    // Blocks and sub-blocks read, for the looks at the bounds.
    qint64 blocks = 0;
    const auto stillWanted = [&blocks, bounds]() {
        return !bounds || ++blocks % kBlocksBetweenLooks != 0 || bounds->stillWanted();
    };
    for (;;) {
        if (!stillWanted()) {
            frame.refusal = bounds->detail();
            return frame;
        }
        if (at >= size) {
            frame.refusal = cut;
            return frame;
        }
        const int block = data[at++];
        if (block == 0x3B) {
            frame.refusal = QStringLiteral("GIF without a picture");
            return frame;
        }
        if (block == 0x21) {
            if (at >= size) {
                frame.refusal = cut;
                return frame;
            }
            const int label = data[at++];
            // Graphic control: the transparent colour of the frame that follows.
            if (label == 0xF9 && at + 5 < size && data[at] >= 4) {
                transparentIndex = (data[at + 1] & 1) ? data[at + 4] : -1;
            }
            while (at < size && data[at] != 0) {
                at += 1 + data[at];
                if (!stillWanted()) {
                    frame.refusal = bounds->detail();
                    return frame;
                }
            }
            ++at;
            continue;
        }
        if (block != 0x2C) {
            frame.refusal = QStringLiteral("GIF block 0x%1 at %2").arg(block, 2, 16, QLatin1Char('0')).arg(at - 1);
            return frame;
        }
        break;
    }
    if (at + 9 > size) {
        frame.refusal = cut;
        return frame;
    }
    frame.rect = QRect(int(little16(data + at)), int(little16(data + at + 2)), int(little16(data + at + 4)),
                       int(little16(data + at + 6)));
    const int flags = data[at + 8];
    at += 9;
    frame.interlaced = flags & 0x40;
    frame.colours = global;
    if (flags & 0x80) {
        const int count = 2 << (flags & 7);
        if (!readTable(data, size, at, count, frame.colours)) {
            frame.refusal = cut;
            return frame;
        }
        at += 3 * count;
    }
    if (transparentIndex >= 0) {
        frame.transparent = true;
        frame.colours[size_t(transparentIndex)] = 0;
        frame.background = 0;
    }
    if (frame.screen.isEmpty()) {
        frame.screen = QSize(frame.rect.right() + 1, frame.rect.bottom() + 1);
    }
    if (at >= size) {
        frame.refusal = cut;
        return frame;
    }
    frame.codeSize = data[at];
    frame.dataAt = at + 1;
    if (frame.codeSize < 1 || frame.codeSize > 8) {
        frame.refusal = QStringLiteral("GIF codes of %1 bits").arg(frame.codeSize);
    } else if (frame.screen.isEmpty() || frame.rect.isEmpty()) {
        frame.refusal = QStringLiteral("GIF of %1 x %2 pixels").arg(frame.screen.width()).arg(frame.screen.height());
    }
    return frame;
}

/// The codes of a frame, read from its data sub-blocks lowest bit first.
class CodeReader
{
public:
    CodeReader(const QByteArray &bytes, qint64 at)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData()))
        , m_size(bytes.size())
        , m_at(at)
    {
    }

    /// The next code of `width` bits; -1 at the end of the sub-blocks (`cut` says whether the
    /// bytes ended before it).
    int next(int width)
    {
        while (m_bits < width) {
            if (m_left == 0) {
                if (m_at >= m_size) {
                    m_cut = true;
                    return -1;
                }
                m_left = m_data[m_at++];
                if (m_left == 0) {
                    return -1;
                }
            }
            if (m_at >= m_size) {
                m_cut = true;
                return -1;
            }
            m_buffer |= quint32(m_data[m_at++]) << m_bits;
            m_bits += 8;
            --m_left;
        }
        const int code = int(m_buffer & ((1u << width) - 1));
        m_buffer >>= width;
        m_bits -= width;
        return code;
    }
    bool cut() const { return m_cut; }

private:
    const uchar *m_data;
    const qint64 m_size;
    qint64 m_at;
    int m_left = 0;
    quint32 m_buffer = 0;
    int m_bits = 0;
    bool m_cut = false;
};

/// The frame's rows drawn on the screen: the background around them and after what they give.
class Screen
{
public:
    Screen(const Frame &frame, ScaledRows &rows)
        : m_frame(frame)
        , m_rows(rows)
        , m_visible(frame.rect.intersected(QRect(QPoint(0, 0), frame.screen)))
    {
    }

    /// Draws frame row `y` (indexes, `given` of them given) and the background rows above it not
    /// yet drawn; false when decoding is to end.
    bool row(int y, const uchar *indexes, int given)
    {
        const int at = m_frame.rect.top() + y;
        if (at < m_drawn || at >= m_frame.screen.height()) {
            // Nothing of it is drawn, yet making it took as long as a row drawn.
            return m_rows.stillWanted();
        }
        if (!m_rows.nextBlank(at - m_drawn, m_frame.background)) {
            return false;
        }
        quint32 *out = m_rows.row();
        std::fill(out, out + m_frame.screen.width(), m_frame.background);
        const int left = m_frame.rect.left();
        const int end = std::min(m_visible.right() + 1, left + given);
        for (int x = std::max(left, 0); x < end; ++x) {
            out[x] = m_frame.colours[indexes[x - left]];
        }
        m_drawn = at + 1;
        return m_rows.next();
    }
    /// Draws the background rows below the last frame row drawn.
    bool finish() { return m_rows.nextBlank(m_frame.screen.height() - m_drawn, m_frame.background); }

private:
    const Frame &m_frame;
    ScaledRows &m_rows;
    const QRect m_visible;
    int m_drawn = 0;
};

/// The frame row that the `index`th row of an interlaced frame of `height` rows is.
int interlacedRow(int index, int height)
{
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int count = height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (index < count) {
            return kStart[pass] + index * kStep[pass];
        }
        index -= count;
    }
    return height;
}

} // namespace

QSize gifSize(const QByteArray &bytes)
{
    const Frame frame = parse(bytes);
    return frame.refusal.isEmpty() ? frame.screen : QSize();
}

Result decodeGif(const QByteArray &bytes, const Request &request)
{
    Bounds bounds(request.budget.timeoutMs, request.stopped);
    const Frame frame = parse(bytes, &bounds);
    if (!frame.refusal.isEmpty()) {
        const PictureFault fault = bounds.fault() != PictureFault::None ? bounds.fault() : PictureFault::Unreadable;
        return {QImage(), fault, frame.refusal};
    }
    const QSize wanted = requestedSize(frame.screen, request);
    for (const QSize size : {frame.screen, frame.rect.size(), wanted}) {
        if (qint64(size.width()) * size.height() > request.budget.maxPixels || size.isEmpty()) {
            return {QImage(), PictureFault::TooLarge,
                    QStringLiteral("image size out of range: %1x%2").arg(size.width()).arg(size.height())};
        }
    }
    // The rows keep the bounds of the whole decoding, which began with the blocks before them.
    ScaledRows rows(frame.screen, wanted.boundedTo(frame.screen), false, bounds);
    if (rows.fault() != PictureFault::None) {
        return {QImage(), rows.fault(), rows.detail()};
    }
    Screen screen(frame, rows);
    const int width = frame.rect.width();
    const int height = frame.rect.height();
    // The indexes of one row, or of the whole frame while its passes come in.
    std::vector<uchar> indexes(size_t(width) * size_t(frame.interlaced ? height : 1));
    const qint64 pixels = qint64(width) * height;
    qint64 given = 0;
    int rowGiven = 0; // pixels of the current row
    int rowIndex = 0; // rows given, in the order they come
    uchar *row = indexes.data();
    const auto rowDone = [&]() {
        const int y = frame.interlaced ? interlacedRow(rowIndex, height) : rowIndex;
        ++rowIndex;
        rowGiven = 0;
        if (frame.interlaced) {
            row = indexes.data() + size_t(width) * size_t(rowIndex < height ? interlacedRow(rowIndex, height) : 0);
            return rows.stillWanted();
        }
        return screen.row(y, row, width);
    };

    // Variable-length codes: each one a colour index, or a string of them made of an earlier
    // string and one index more.
    const int clear = 1 << frame.codeSize;
    const int end = clear + 1;
    std::array<quint16, 4096> prefix{};
    std::array<uchar, 4096> suffix{};
    // The number of indexes of each string (those of the indexes themselves are never read).
    std::array<quint16, 4096> lengthOf{};
    std::array<uchar, 4097> reversed{};
    int codeWidth = frame.codeSize + 1;
    int nextCode = clear + 2;
    int previous = -1;
    CodeReader codes(bytes, frame.dataAt);
    bool going = true;
    const auto give = [&](uchar index) {
        row[rowGiven++] = index;
        ++given;
        if (rowGiven == width && !rowDone()) {
            going = false;
        }
    };
    int sinceLook = 0; // codes read since the bounds were last looked at
    while (given < pixels && going) {
        if (++sinceLook == kCodesBetweenLooks) {
            sinceLook = 0;
            if (!rows.stillWanted()) {
                break;
            }
        }
        const int code = codes.next(codeWidth);
        if (code < 0 || code == end) {
            break;
        }
        if (code == clear) {
            codeWidth = frame.codeSize + 1;
            nextCode = clear + 2;
            previous = -1;
            continue;
        }
        // A code not yet made (past the next one, or the first after a clear not an index)
        // breaks the codes: the rest is not given.
        if (code > nextCode || (code == nextCode && (previous < 0 || nextCode >= 4096)) || (previous < 0 && code >= clear)) {
            break;
        }
        // The string of the code: that of the previous one and its own first index, when it is
        // the code being made.
        const bool making = code == nextCode;
        const int walkFrom = making ? previous : code;
        const int walkLength = walkFrom >= clear ? lengthOf[size_t(walkFrom)] : 1;
        const int length = walkLength + (making ? 1 : 0);
        uchar head;
        if (rowGiven + length <= width && length <= pixels - given) {
            // Within the row, as most are: written in place, last index first.
            uchar *at = row + rowGiven + walkLength - 1;
            int walk = walkFrom;
            while (walk >= clear) {
                *at-- = suffix[size_t(walk)];
                walk = prefix[size_t(walk)];
            }
            *at = uchar(walk);
            head = uchar(walk);
            if (making) {
                row[rowGiven + walkLength] = head;
            }
            rowGiven += length;
            given += length;
            if (rowGiven == width && !rowDone()) {
                going = false;
            }
        } else {
            // Across rows, or past the frame's end: last index first, then given one by one.
            int walk = walkFrom;
            int count = 0;
            while (walk >= clear) {
                reversed[size_t(count++)] = suffix[size_t(walk)];
                walk = prefix[size_t(walk)];
            }
            reversed[size_t(count++)] = uchar(walk);
            head = uchar(walk);
            for (int i = count - 1; i >= 0 && given < pixels && going; --i) {
                give(reversed[size_t(i)]);
            }
            if (making && given < pixels && going) {
                give(head);
            }
        }
        if (previous >= 0 && nextCode < 4096) {
            prefix[size_t(nextCode)] = quint16(previous);
            suffix[size_t(nextCode)] = head;
            lengthOf[size_t(nextCode)] = quint16((previous >= clear ? lengthOf[size_t(previous)] : 1) + 1);
            ++nextCode;
        }
        // Codes widen once the next entry needs more bits than they have, whether or not this
        // code made one: with 1-bit indexes the table's first entry (4) already needs 3 bits.
        if (nextCode >= (1 << codeWidth) && codeWidth < 12) {
            ++codeWidth;
        }
        previous = code;
    }
    if (rows.fault() != PictureFault::None) {
        return {QImage(), rows.fault(), rows.detail()};
    }
    if (given < pixels && codes.cut()) {
        return {QImage(), PictureFault::Unreadable, QStringLiteral("image ends before its pixels")};
    }
    bool drawing = true;
    if (frame.interlaced) {
        // Rows in the order they come: those before `rowIndex` whole, that one in part.
        std::vector<int> givenOf(size_t(height), 0);
        for (int i = 0; i < rowIndex && i < height; ++i) {
            givenOf[size_t(interlacedRow(i, height))] = width;
        }
        if (rowIndex < height) {
            givenOf[size_t(interlacedRow(rowIndex, height))] = rowGiven;
        }
        for (int y = 0; y < height && drawing; ++y) {
            drawing = screen.row(y, indexes.data() + size_t(width) * size_t(y), givenOf[size_t(y)]);
        }
    } else if (rowIndex < height) {
        drawing = screen.row(rowIndex, row, rowGiven);
    }
    if (drawing) {
        screen.finish();
    }
    if (rows.fault() != PictureFault::None) {
        return {QImage(), rows.fault(), rows.detail()};
    }
    return finished(rows, !frame.transparent, wanted);
}

} // namespace zuno::editor::PictureReader::detail
