#include "bmp_picture_decoder_p.h"

#include "picture_rows_p.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <vector>

namespace zuno::editor::PictureReader::detail {

namespace {

enum Compression : quint32 {
    Plain = 0,
    Rle8 = 1,
    Rle4 = 2,
    BitFields = 3,
    AlphaBitFields = 6,
};

/// A pixel a run-length bitmap does not give.
constexpr quint32 kSkipped = 0;

quint32 little16(const uchar *at)
{
    return quint32(at[0]) | (quint32(at[1]) << 8);
}

quint32 little32(const uchar *at)
{
    return little16(at) | (little16(at + 2) << 16);
}

/// One colour channel of a pixel of 16 or 32 bits, by its mask.
struct Channel
{
    quint32 mask = 0;
    int shift = 0;
    quint64 max = 0;

    explicit Channel(quint32 bits = 0)
        : mask(bits)
    {
        if (mask != 0) {
            while (((mask >> shift) & 1) == 0) {
                ++shift;
            }
            max = mask >> shift;
        }
    }
    /// The channel of `pixel` at 8 bits; `none` when the pixel has no such channel.
    quint32 of(quint32 pixel, quint32 none) const
    {
        if (max == 0) {
            return none;
        }
        return quint32(((quint64((pixel & mask) >> shift) * 255) + max / 2) / max);
    }
};

/// Whether `mask` is one run of set bits (or none at all).
bool oneRun(quint32 mask)
{
    if (mask == 0) {
        return true;
    }
    const quint32 run = mask >> std::countr_zero(mask);
    return (run & (run + 1)) == 0;
}

/// What the headers of a bitmap say, or why it is not decoded.
struct Header
{
    QString refusal;
    int width = 0;
    int height = 0; // the rows it has, whichever way they run
    bool bottomUp = true;
    int bits = 0;
    quint32 compression = Plain;
    qint64 pixelsAt = 0;
    Channel red;
    Channel green;
    Channel blue;
    Channel alpha;
    /// Palette indexes as premultiplied colours; an index past the file's table is black.
    std::array<quint32, 256> palette{};
};

Header parse(const QByteArray &bytes)
{
    Header header;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qint64 size = bytes.size();
    if (size < 18) {
        header.refusal = QStringLiteral("BMP headers cut short");
        return header;
    }
    const qint64 infoSize = little32(data + 14);
    const bool core = infoSize == 12;
    if (!core && infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124) {
        header.refusal = QStringLiteral("BMP header of %1 bytes").arg(infoSize);
        return header;
    }
    if (14 + infoSize > size) {
        header.refusal = QStringLiteral("BMP headers cut short");
        return header;
    }
    const uchar *info = data + 14;
    qint64 width = 0;
    qint64 height = 0;
    quint32 colours = 0;
    if (core) {
        width = little16(info + 4);
        height = little16(info + 6);
        header.bits = int(little16(info + 10));
    } else {
        width = qint32(little32(info + 4));
        height = qint32(little32(info + 8));
        header.bits = int(little16(info + 14));
        header.compression = little32(info + 16);
        colours = little32(info + 32);
    }
    header.bottomUp = height > 0;
    height = std::abs(height);
    if (width <= 0 || height <= 0 || height > std::numeric_limits<qint32>::max()) {
        header.refusal = QStringLiteral("BMP of %1 x %2 pixels").arg(width).arg(height);
        return header;
    }
    header.width = int(width);
    header.height = int(height);
    header.pixelsAt = little32(data + 10);

    const int bits = header.bits;
    const quint32 compression = header.compression;
    const bool known = (compression == Plain && (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32))
                       || (compression == Rle8 && bits == 8) || (compression == Rle4 && bits == 4)
                       || ((compression == BitFields || compression == AlphaBitFields) && (bits == 16 || bits == 32));
    if (!known) {
        header.refusal = QStringLiteral("BMP of %1 bits with compression %2").arg(bits).arg(compression);
        return header;
    }
    if (!header.bottomUp && (compression == Rle8 || compression == Rle4)) {
        header.refusal = QStringLiteral("run-length coded BMP given top-down");
        return header;
    }

    // Bit fields: in the header from 52 bytes on, else right after a 40-byte one.
    qint64 tableAt = 14 + infoSize;
    if (compression == BitFields || compression == AlphaBitFields) {
        qint64 masksAt = 14 + 40;
        if (infoSize == 40) {
            tableAt += compression == AlphaBitFields ? 16 : 12;
        }
        const bool withAlpha = infoSize >= 56 || compression == AlphaBitFields;
        if (masksAt + (withAlpha ? 16 : 12) > size) {
            header.refusal = QStringLiteral("BMP bit fields cut short");
            return header;
        }
        const std::array<quint32, 4> masks = {little32(data + masksAt), little32(data + masksAt + 4),
                                              little32(data + masksAt + 8), withAlpha ? little32(data + masksAt + 12) : 0};
        // A channel is one run of bits of its own: a mask with gaps, or one sharing bits with
        // another, would draw colours the file does not hold.
        quint32 taken = 0;
        for (const quint32 mask : masks) {
            if (!oneRun(mask) || (taken & mask) != 0) {
                header.refusal = QStringLiteral("BMP bit fields %1 %2 %3 %4 are not channels of their own")
                                     .arg(masks[0], 8, 16, QLatin1Char('0'))
                                     .arg(masks[1], 8, 16, QLatin1Char('0'))
                                     .arg(masks[2], 8, 16, QLatin1Char('0'))
                                     .arg(masks[3], 8, 16, QLatin1Char('0'));
                return header;
            }
            taken |= mask;
        }
        header.red = Channel(masks[0]);
        header.green = Channel(masks[1]);
        header.blue = Channel(masks[2]);
        header.alpha = Channel(masks[3]);
    } else if (bits == 16) {
        header.red = Channel(0x7C00);
        header.green = Channel(0x03E0);
        header.blue = Channel(0x001F);
    } else if (bits == 32) {
        header.red = Channel(0xFF0000);
        header.green = Channel(0xFF00);
        header.blue = Channel(0xFF);
        // A V4 or V5 header names its alpha even without bit fields, and Qt's decoder takes it
        // when it is the byte the colours leave; any other mask there is not read (the colours
        // are the three low bytes whatever the header says).
        if (infoSize >= 108 && little32(info + 52) == 0xFF000000) {
            header.alpha = Channel(0xFF000000);
        }
    }

    header.palette.fill(0xFF000000);
    qint64 tableEnd = tableAt;
    if (bits <= 8) {
        const qint64 most = qint64(1) << bits;
        const qint64 count = colours == 0 ? most : std::min<qint64>(colours, most);
        const qint64 entry = core ? 3 : 4;
        tableEnd += count * entry;
        if (tableEnd > size) {
            header.refusal = QStringLiteral("BMP colour table of %1 entries past the end").arg(count);
            return header;
        }
        for (qint64 i = 0; i < count; ++i) {
            const uchar *bgr = data + tableAt + i * entry;
            header.palette[size_t(i)] = qRgb(bgr[2], bgr[1], bgr[0]);
        }
    }
    // Pixels said to start within the headers or the colour table start after them, as Qt's
    // decoder reads them: the header's bytes are never drawn as pixels.
    header.pixelsAt = std::max(header.pixelsAt, tableEnd);
    if (header.pixelsAt >= size) {
        header.refusal = QStringLiteral("BMP pixels start at %1, past the end of its %2 bytes").arg(header.pixelsAt).arg(size);
    }
    return header;
}

/// Turns one uncompressed row of the bitmap into premultiplied pixels.
class RowReader
{
public:
    explicit RowReader(const Header &header)
        : m_header(header)
    {
        if (header.bits == 16) {
            m_sixteen.resize(65536);
            for (quint32 v = 0; v < 65536; ++v) {
                m_sixteen[v] = pixel(v);
            }
        }
        m_plain32 = header.bits == 32 && header.red.mask == 0xFF0000 && header.green.mask == 0xFF00
                    && header.blue.mask == 0xFF && (header.alpha.mask == 0 || header.alpha.mask == 0xFF000000);
    }

    bool opaque() const { return m_header.alpha.mask == 0; }

    void read(const uchar *from, quint32 *to) const
    {
        const int width = m_header.width;
        const auto &palette = m_header.palette;
        switch (m_header.bits) {
        case 1:
            for (int x = 0; x < width; ++x) {
                to[x] = palette[(from[x >> 3] >> (7 - (x & 7))) & 1];
            }
            break;
        case 4:
            for (int x = 0; x < width; ++x) {
                to[x] = palette[(from[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
            }
            break;
        case 8:
            for (int x = 0; x < width; ++x) {
                to[x] = palette[from[x]];
            }
            break;
        case 16:
            for (int x = 0; x < width; ++x) {
                to[x] = m_sixteen[little16(from + 2 * x)];
            }
            break;
        case 24:
            for (int x = 0; x < width; ++x) {
                const uchar *bgr = from + 3 * x;
                to[x] = qRgb(bgr[2], bgr[1], bgr[0]);
            }
            break;
        default:
            if (m_plain32 && opaque()) {
                for (int x = 0; x < width; ++x) {
                    to[x] = little32(from + 4 * x) | 0xFF000000;
                }
            } else if (m_plain32) {
                for (int x = 0; x < width; ++x) {
                    to[x] = qPremultiply(little32(from + 4 * x));
                }
            } else {
                for (int x = 0; x < width; ++x) {
                    to[x] = pixel(little32(from + 4 * x));
                }
            }
            break;
        }
    }

private:
    quint32 pixel(quint32 value) const
    {
        return qPremultiply(qRgba(int(m_header.red.of(value, 0)), int(m_header.green.of(value, 0)),
                                  int(m_header.blue.of(value, 0)), int(m_header.alpha.of(value, 255))));
    }

    const Header &m_header;
    std::vector<quint32> m_sixteen;
    bool m_plain32 = false;
};

Result refusedBmp(PictureFault fault, const QString &detail)
{
    return {QImage(), fault, detail};
}

Result endsEarly()
{
    return refusedBmp(PictureFault::Unreadable, QStringLiteral("image ends before its pixels"));
}

/// Decodes the run-length coded pixels of `bytes` into `rows`; whether any pixel was skipped
/// goes to `skipped`. An empty text when every row was given (or skipped by the codes).
QString runLengths(const QByteArray &bytes, const Header &header, ScaledRows &rows, bool *skipped)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData()) + header.pixelsAt;
    const uchar *const end = reinterpret_cast<const uchar *>(bytes.constData()) + bytes.size();
    const bool four = header.compression == Rle4;
    const int width = header.width;
    const int height = header.height;
    const auto &palette = header.palette;
    int x = 0;
    int y = 0;
    quint32 *row = rows.row();
    std::fill(row, row + width, kSkipped);
    // Ends the row at `y`, noting the pixels it did not give; false when decoding is to end.
    const auto endRow = [&]() {
        if (x < width) {
            *skipped = true;
        }
        x = 0;
        ++y;
        if (!rows.next()) {
            return false;
        }
        if (y < height) {
            row = rows.row();
            std::fill(row, row + width, kSkipped);
        }
        return true;
    };
    const auto stopped = [&rows]() { return rows.detail(); };
    // Codes that never end a row (runs past its end, jumps along it) reach no row's look at the
    // bounds: a file of a hundred MB of them would hold a stopped reading for seconds.
    constexpr quint32 kPairsBetweenLooks = 4096;
    quint32 pairs = 0;
    while (y < height) {
        if (++pairs % kPairsBetweenLooks == 0 && !rows.stillWanted()) {
            return stopped();
        }
        if (end - p < 2) {
            return QStringLiteral("image ends before its pixels");
        }
        const int count = p[0];
        const int value = p[1];
        p += 2;
        if (count > 0) {
            // A run: one index, or two alternating ones. Pixels past the row's end are dropped.
            const int shown = std::min(count, width - x);
            for (int i = 0; i < shown; ++i) {
                const int index = four ? ((i & 1) ? value & 0xF : value >> 4) : value;
                row[x + i] = palette[size_t(index)];
            }
            x += std::max(shown, 0);
            continue;
        }
        if (value == 0) { // end of the line
            if (!endRow()) {
                return stopped();
            }
        } else if (value == 1) { // end of the bitmap: the rest is not given
            if (!endRow()) {
                return stopped();
            }
            if (y < height) {
                *skipped = true;
                if (!rows.nextBlank(height - y, kSkipped)) {
                    return stopped();
                }
            }
            return {};
        } else if (value == 2) { // a jump right and up
            if (end - p < 2) {
                return QStringLiteral("image ends before its pixels");
            }
            const int right = p[0];
            const int up = p[1];
            p += 2;
            if (right == 0 && up == 0) {
                continue;
            }
            *skipped = true;
            if (up > 0) {
                const int column = x;
                if (!endRow()) {
                    return stopped();
                }
                const int blank = std::min(up - 1, height - y);
                if (blank > 0) {
                    if (!rows.nextBlank(blank, kSkipped)) {
                        return stopped();
                    }
                    y += blank;
                    if (y < height) {
                        row = rows.row();
                        std::fill(row, row + width, kSkipped);
                    }
                }
                x = column;
            }
            x = std::min(x + right, width);
        } else { // `value` indexes as they are, padded to whole words
            const qint64 length = four ? (value + 1) / 2 : value;
            if (end - p < length) {
                return QStringLiteral("image ends before its pixels");
            }
            const int shown = std::min(value, width - x);
            for (int i = 0; i < shown; ++i) {
                const int index = four ? ((i & 1) ? p[i / 2] & 0xF : p[i / 2] >> 4) : p[i];
                row[x + i] = palette[size_t(index)];
            }
            x += std::max(shown, 0);
            p += std::min<qint64>(end - p, (length + 1) & ~qint64(1));
        }
    }
    return {};
}

} // namespace

QSize bmpSize(const QByteArray &bytes)
{
    const Header header = parse(bytes);
    return header.refusal.isEmpty() ? QSize(header.width, header.height) : QSize();
}

Result decodeBmp(const QByteArray &bytes, const Request &request)
{
    const Header header = parse(bytes);
    if (!header.refusal.isEmpty()) {
        return refusedBmp(PictureFault::Unreadable, header.refusal);
    }
    const QSize own(header.width, header.height);
    const qint64 maxPixels = request.budget.maxPixels;
    const QSize wanted = requestedSize(own, request);
    for (const QSize size : {own, wanted}) {
        if (qint64(size.width()) * size.height() > maxPixels || size.isEmpty()) {
            return refusedBmp(PictureFault::TooLarge,
                              QStringLiteral("image size out of range: %1x%2").arg(size.width()).arg(size.height()));
        }
    }
    const bool runLength = header.compression == Rle8 || header.compression == Rle4;
    const qint64 stride = (qint64(header.width) * header.bits + 31) / 32 * 4;
    if (!runLength && header.pixelsAt + stride * header.height > bytes.size()) {
        return endsEarly();
    }

    ScaledRows rows(own, wanted.boundedTo(own), header.bottomUp, Bounds(request.budget.timeoutMs, request.stopped));
    if (rows.fault() != PictureFault::None) {
        return refusedBmp(rows.fault(), rows.detail());
    }
    if (runLength) {
        bool skipped = false;
        const QString ended = runLengths(bytes, header, rows, &skipped);
        if (!ended.isEmpty()) {
            return refusedBmp(rows.fault() == PictureFault::None ? PictureFault::Unreadable : rows.fault(), ended);
        }
        return finished(rows, !skipped, wanted);
    }
    const RowReader reader(header);
    const auto *pixels = reinterpret_cast<const uchar *>(bytes.constData()) + header.pixelsAt;
    for (int y = 0; y < header.height; ++y) {
        reader.read(pixels + stride * y, rows.row());
        if (!rows.next()) {
            break;
        }
    }
    return finished(rows, reader.opaque(), wanted);
}

} // namespace zuno::editor::PictureReader::detail
