/*
 * Produces image files byte by byte for decoder tests. It covers PNG chunks and whole PNGs of any
 * depth, colour type and interlacing, and a PNG whose last chunk claims more bytes than the file
 * holds. It also makes a gzip-wrapped SVG padded with a comment of any size, and GIFs whose LZW
 * stream comes from LzwCoder along with counts of the cases it hit. Compression runs through
 * zlib's deflate, with deflateInto draining each call's output into a QByteArray. gifFile feeds
 * frame rows to LzwCoder in file order and splits the result into 255-byte sub-blocks. encoded
 * wraps Qt's image writer for ordinary files.
 */
#include "hostile_pictures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace testsupport {

namespace {

// Most significant byte first, as PNG stores lengths, sizes and CRCs.
void put32(QByteArray &bytes, quint32 value)
{
    for (int i = 3; i >= 0; --i) {
        bytes.append(char((value >> (8 * i)) & 0xFF));
    }
}

/// Everything `stream` gives out until `flush` is done with its input.
void deflateInto(z_stream &stream, int flush, QByteArray &out)
{
    // A 64 KiB stack buffer, reused for each round of output.
    char piece[65536];
    // Loops while input remains or a round filled the whole buffer, since a full buffer means
    // deflate may have more output pending; with Z_FINISH this runs until the stream's end is
    // written.
    do {
        stream.next_out = reinterpret_cast<Bytef *>(piece);
        stream.avail_out = sizeof piece;
        deflate(&stream, flush);
        out.append(piece, qsizetype(sizeof piece - stream.avail_out));
    } while (stream.avail_in > 0 || stream.avail_out == 0);
}

/// The codes of a GIF frame as an LZW encoder writes them, lowest bit first: each the longest
/// string of the table the indexes go on with, the string and the index after it made the next
/// entry; codes a bit wider from the code after which the next entry needs it; the table
/// cleared once it holds 4096 strings, or kept and used on.
class LzwCoder
{
public:
    // m_next is a dense table with kEntries rows of m_clear columns, one slot per string code and
    // following index. With code size 8 that is 4096 * 256 slots of 16 bits. The constructor
    // writes the opening clear code.
    LzwCoder(int codeSize, bool keepFullTable)
        : m_codeSize(codeSize)
        , m_clear(1 << codeSize)
        , m_keep(keepFullTable)
        , m_next(size_t(kEntries) * size_t(m_clear), 0)
    {
        restart();
        put(m_clear);
    }

    /// `count` clear codes, before any index.
    void clears(qint64 count)
    {
        // Eight codes of the same width fill whole bytes: once at a byte's start, they repeat.
        while (count > 0 && (m_bits != 0 || count < 8)) {
            put(m_clear);
            --count;
        }
        // Once m_bits is 0, eight clear codes take exactly m_width bytes, so the block is built
        // once and repeated; at width 9, eight codes are 72 bits, which is 9 bytes.
        if (count >= 8) {
            QByteArray eight(m_width, '\0');
            for (int bit = 0; bit < 8 * m_width; ++bit) {
                // Bit b of the block is bit b mod m_width of the clear code, laid lowest bit first
                // as put lays it.
                if ((m_clear >> (bit % m_width)) & 1) {
                    eight[bit / 8] = char(eight.at(bit / 8) | (1 << (bit % 8)));
                }
            }
            m_bytes += eight.repeated(qsizetype(count / 8));
            // The repeated bytes end on a byte boundary, so the count mod 8 leftover codes go
            // through put with m_bits still 0.
            for (qint64 i = count / 8 * 8; i < count; ++i) {
                put(m_clear);
            }
        }
    }

    void add(const uchar *indexes, qint64 count)
    {
        // Indexes are masked to the code size, so with code size 2 an index of 5 becomes 1 rather
        // than reaching the clear or end code.
        const uchar mask = uchar(m_clear - 1);
        for (qint64 i = 0; i < count; ++i) {
            const uchar index = indexes[i] & mask;
            // The first index starts a string without writing anything.
            if (m_string < 0) {
                m_string = index;
                continue;
            }
            // If the table holds the current string followed by this index, the string grows;
            // otherwise its code is written and the index starts a new string.
            const quint16 longer = m_next[size_t(m_string) * size_t(m_clear) + index];
            if (longer != 0) {
                m_string = longer;
                continue;
            }
            write(index);
            m_string = index;
        }
    }

    QByteArray finish()
    {
        // Writes the pending string; -1 makes no entry.
        if (m_string >= 0) {
            write(-1);
        }
        // The end code is one past clear. The partial last byte goes out with zeros in its unused
        // high bits.
        put(m_clear + 1);
        if (m_bits > 0) {
            m_bytes.append(char(m_word & 0xFF));
        }
        return m_bytes;
    }

    const GifCodeCounts &counts() const { return m_counts; }

private:
    static constexpr int kEntries = 4096;

    // Zeroes only the slots made since the last restart, not the whole table.
    void restart()
    {
        for (const qsizetype slot : std::as_const(m_made)) {
            m_next[size_t(slot)] = 0;
        }
        m_made.clear();
        // Codes start one bit wider than the code size, and the first free entry comes after clear
        // and end.
        m_width = m_codeSize + 1;
        m_entries = m_clear + 2;
        m_lastMade = -1;
    }

    // Bits go in lowest first; a 12-bit code plus at most 7 leftover bits fits the 64-bit word.
    void put(int code)
    {
        m_word |= quint64(code) << m_bits;
        m_bits += m_width;
        while (m_bits >= 8) {
            m_bytes.append(char(m_word & 0xFF));
            m_word >>= 8;
            m_bits -= 8;
        }
    }

    /// Writes the code of the string so far; `index`, the one it does not go on with (-1 at the
    /// end), makes the next entry with it.
    void write(int index)
    {
        // Full means all 4096 entries were taken before this code is written.
        const bool full = m_entries == kEntries;
        // The counters record which cases the stream used: codes naming table strings rather than
        // single indexes, codes naming the entry made by the previous write, 12-bit codes, and
        // codes written while a kept table is full.
        m_counts.tableCodes += m_string >= m_clear ? 1 : 0;
        m_counts.entryBeingMade += m_string == m_lastMade ? 1 : 0;
        m_counts.widestCodes += m_width == 12 ? 1 : 0;
        m_counts.withFullTable += full && m_keep ? 1 : 0;
        put(m_string);
        // The decoder makes each entry a code later than this, and reads the next code wider
        // once the entry after it needs more bits.
        if (m_entries >= (1 << m_width) && m_width < 12) {
            // With code size 8, the write after the one that made entry 511 still uses 9 bits,
            // then switches to 10 because m_entries is 512.
            ++m_width;
        }
        // The final write makes no entry.
        if (index < 0) {
            return;
        }
        // A full table either emits a clear code and resets to the start width and entries, or,
        // when keepFullTable is set, goes on at 12 bits making no entries. Either way no entry was
        // just made.
        if (full) {
            if (!m_keep) {
                put(m_clear);
                ++m_counts.clearsWhenFull;
                restart();
            }
            m_lastMade = -1;
            return;
        }
        // Records the new entry under the string and index that form it, and remembers the slot so
        // restart can zero it.
        const qsizetype slot = qsizetype(m_string) * m_clear + index;
        m_next[size_t(slot)] = quint16(m_entries);
        m_made.append(slot);
        m_lastMade = m_entries++;
    }

    const int m_codeSize;
    const int m_clear;
    const bool m_keep;
    /// The entry of each string and index after it (0: none), `m_clear` indexes a string.
    std::vector<quint16> m_next;
    // Slots of m_next set since the last restart.
    QList<qsizetype> m_made;
    int m_width = 0;
    int m_entries = 0;
    int m_lastMade = -1;
    // Code of the string being matched; -1 before the first index.
    int m_string = -1;
    // Bits not yet written out; m_bits counts them.
    quint64 m_word = 0;
    int m_bits = 0;
    QByteArray m_bytes;
    GifCodeCounts m_counts;
};

} // namespace

// A chunk is the big-endian data length, the four type bytes, the data, then a CRC-32 over the
// type and data but not the length.
QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk;
    put32(chunk, quint32(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    chunk += body;
    put32(chunk, quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
    return chunk;
}

// Keeps the first 33 bytes of a real PNG: the 8-byte signature and the 25-byte header chunk. It
// then starts a chunk with the claimed length and type, but gives only three data bytes and no
// CRC.
QByteArray pngChunkPastTheEnd(const char *type, quint32 claimed)
{
    QImage tiny(2, 2, QImage::Format_ARGB32);
    tiny.fill(Qt::red);
    QByteArray png = encoded(tiny, "png").left(8 + 25); // the signature and the header chunk
    put32(png, claimed);
    png += QByteArray(type, 4);
    png += "Tit";
    return png;
}

QByteArray drawing()
{
    // A 10 by 10 SVG holding one red rectangle.
    return QByteArrayLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                             "<rect width='10' height='10' fill='red'/></svg>");
}

QByteArray gzipDrawing(qint64 commentBytes)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY); // 16: a gzip wrapper
    QByteArray out;
    const auto feed = [&](const QByteArray &bytes, int flush) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
        stream.avail_in = uInt(bytes.size());
        deflateInto(stream, flush, out);
    };
    const QByteArray svg = drawing();
    // The comment goes right after the opening svg tag's '>', so the drawing stays well-formed
    // whatever the comment's size.
    const qsizetype open = svg.indexOf('>') + 1;
    feed(svg.left(open) + "<!--", Z_NO_FLUSH);
    const QByteArray comment(1 << 20, 'a');
    // The comment is fed in 1 MiB slices, so only the compressed output grows in memory. For
    // example, 3 MiB plus one byte takes three full slices and one of a single byte; zero or less
    // gives an empty comment.
    for (qint64 left = commentBytes; left > 0; left -= comment.size()) {
        feed(comment.left(qsizetype(std::min<qint64>(left, comment.size()))), Z_NO_FLUSH);
    }
    // Z_FINISH writes the rest of the data and the gzip trailer.
    feed("-->" + svg.mid(open), Z_FINISH);
    deflateEnd(&stream);
    return out;
}

// A 16-bit RGBA PNG whose rows are all alike: the left half is one colour and the right half
// another.
QByteArray deepPng(QSize size)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    put32(header, quint32(size.width()));
    put32(header, quint32(size.height()));
    header += QByteArray("\x10\x06\x00\x00\x00", 5); // 16 bits, RGBA, deflate, no filter, no interlace
    png += pngChunk("IHDR", header);
    // A filter byte, then 8 bytes per pixel: width 3 gives a 25-byte row.
    QByteArray row(1 + qsizetype(size.width()) * 8, '\0'); // filter 0, then R G B A at 16 bits
    for (int x = 0; x < size.width(); ++x) {
        // Each channel a multiple of 257: the same colour at 8 bits a channel.
        const QByteArray pixel = x < size.width() / 2 ? QByteArray("\x80\x80\xC0\xC0\xFF\xFF\xFF\xFF", 8)
                                                      : QByteArray("\x90\x90\x10\x10\x10\x10\xFF\xFF", 8);
        row.replace(1 + qsizetype(x) * 8, 8, pixel);
    }
    z_stream stream{};
    deflateInit(&stream, Z_BEST_SPEED);
    QByteArray data;
    for (int y = 0; y < size.height(); ++y) {
        stream.next_in = reinterpret_cast<Bytef *>(row.data());
        stream.avail_in = uInt(row.size());
        // The same row is compressed once per image row, and only the last call finishes the
        // stream.
        deflateInto(stream, y + 1 == size.height() ? Z_FINISH : Z_NO_FLUSH, data);
    }
    deflateEnd(&stream);
    // All the data goes in one IDAT chunk.
    png += pngChunk("IDAT", data);
    png += pngChunk("IEND", {});
    return png;
}

QByteArray pngOf(QSize size, const PngLayout &layout, const PngRow &row)
{
    // Channels per PNG colour type number. The 0 entries are types 1 and 5, which PNG does not
    // define, and colourType must lie between 0 and 6.
    static const int channelsOf[] = {1, 0, 3, 1, 2, 0, 4};
    const int channels = channelsOf[layout.colourType];
    // Bytes 10 and 11, the compression and filter methods, stay 0.
    QByteArray header(13, '\0');
    qToBigEndian(quint32(size.width()), header.data());
    qToBigEndian(quint32(size.height()), header.data() + 4);
    header[8] = char(layout.depth);
    header[9] = char(layout.colourType);
    header[12] = char(layout.interlaced ? 1 : 0);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += pngChunk("IHDR", header);
    if (!layout.palette.isEmpty()) {
        png += pngChunk("PLTE", layout.palette);
    }
    if (!layout.transparency.isEmpty()) {
        png += pngChunk("tRNS", layout.transparency);
    }

    // Adam7: where each pass starts and how far it steps, in rows and in columns.
    struct Pass
    {
        int row, rowStep, column, columnStep;
    };
    const std::vector<Pass> passes = layout.interlaced
                                         ? std::vector<Pass>{{0, 8, 0, 8}, {0, 8, 4, 8}, {4, 8, 0, 4}, {0, 4, 2, 4},
                                                             {2, 4, 0, 2}, {0, 2, 1, 2}, {1, 2, 0, 1}}
                                         : std::vector<Pass>{{0, 1, 0, 1}};
    std::vector<quint16> samples(size_t(size.width()) * size_t(channels));
    z_stream stream{};
    deflateInit(&stream, Z_BEST_SPEED);
    QByteArray data;
    QByteArray packed;
    const auto feed = [&](int flush) {
        stream.next_in = reinterpret_cast<Bytef *>(packed.data());
        stream.avail_in = uInt(packed.size());
        deflateInto(stream, flush, data);
    };
    for (const Pass &pass : passes) {
        // For narrow images some passes have no columns and are skipped whole: at width 1 that is
        // passes 2, 4 and 6, whose columns start at 4, 2 and 1.
        if (pass.column >= size.width()) {
            continue; // an empty pass has no rows
        }
        for (int y = pass.row; y < size.height(); y += pass.rowStep) {
            // row fills samples with all of row y, width times channels values, even when the pass
            // uses only some columns.
            row(y, samples.data());
            // This pass's pixels in the row: width 10, column 4 and step 8 give (10-4+7)/8 = 1,
            // the pixel at x 4.
            const qint64 count = (size.width() - pass.column + pass.columnStep - 1) / pass.columnStep;
            // The sample bits are rounded up to whole bytes after the filter byte: 3 one-channel
            // pixels at 2 bits are 6 bits, so one byte.
            packed = QByteArray(qsizetype(1 + (count * channels * layout.depth + 7) / 8), '\0'); // filter 0
            auto *out = reinterpret_cast<uchar *>(packed.data()) + 1;
            int bits = 0; // of the byte at `out` taken
            for (int x = pass.column; x < size.width(); x += pass.columnStep) {
                const quint16 *sample = samples.data() + size_t(x) * size_t(channels);
                for (int c = 0; c < channels; ++c) {
                    if (layout.depth == 16) {
                        *out++ = uchar(sample[c] >> 8);
                        *out++ = uchar(sample[c] & 0xFF);
                    } else if (layout.depth == 8) {
                        *out++ = uchar(sample[c]);
                    } else {
                        // Depths under 8 fill each byte from its high bits: at 2 bits the first
                        // sample is shifted by 6. Samples are not masked, so values wider than the
                        // depth spill into their neighbours.
                        bits += layout.depth;
                        *out |= uchar(sample[c] << (8 - bits));
                        if (bits == 8) {
                            ++out;
                            bits = 0;
                        }
                    }
                }
            }
            // Each scanline is fed once packed, and deflate carries its state across calls.
            feed(Z_NO_FLUSH);
        }
    }
    // The empty last feed only finishes the stream.
    packed.clear();
    feed(Z_FINISH);
    deflateEnd(&stream);
    // A positive idatBytes splits the data into chunks of that size; otherwise it stays in one
    // chunk. The max with 1 keeps the loop's step positive.
    const qsizetype piece = layout.idatBytes > 0 ? layout.idatBytes : std::max<qsizetype>(data.size(), 1);
    for (qsizetype at = 0; at < data.size(); at += piece) {
        png += pngChunk("IDAT", data.mid(at, piece));
    }
    png += pngChunk("IEND", {});
    return png;
}

// Writes an image as a GIF with a 128-colour global table, using only 8-bit codes.
QByteArray gifBytes(const QImage &image)
{
    // Only the first 128 colours are kept, and pixel indexes are masked to 7 bits below, so higher
    // indexes wrap into the table.
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QList<QRgb> colours = indexed.colorTable();
    colours.resize(128, qRgb(0, 0, 0));
    QByteArray gif("GIF89a");
    const auto put16 = [&gif](int value) {
        gif.append(char(value & 0xFF));
        gif.append(char((value >> 8) & 0xFF));
    };
    put16(indexed.width());
    put16(indexed.height());
    gif += QByteArray("\xF6\x00\x00", 3); // a global table of 128 colours
    for (const QRgb colour : std::as_const(colours)) {
        gif.append(char(qRed(colour)));
        gif.append(char(qGreen(colour)));
        gif.append(char(qBlue(colour)));
    }
    gif.append(char(0x2C));
    put16(0);
    put16(0);
    put16(indexed.width());
    put16(indexed.height());
    gif.append('\0');
    gif.append(char(7)); // 8-bit codes: 128 colours, clear 128, end 129
    // A clear code every 100 pixels keeps the table, and so every code, within one byte.
    QByteArray codes(1, char(128));
    int sinceClear = 0;
    for (int y = 0; y < indexed.height(); ++y) {
        for (int x = 0; x < indexed.width(); ++x) {
            // A decoder adds one entry per code after the first, so 100 codes since a clear reach
            // entry 130+99 = 229, below the 256 that would need 9-bit codes.
            if (sinceClear == 100) {
                codes.append(char(128));
                sinceClear = 0;
            }
            codes.append(char(indexed.pixelIndex(x, y) & 0x7F));
            ++sinceClear;
        }
    }
    codes.append(char(129));
    // Sub-blocks of up to 255 bytes, each after its length byte; the 8-bit codes are already whole
    // bytes.
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const qsizetype length = std::min<qsizetype>(255, codes.size() - at);
        gif.append(char(length));
        gif += codes.mid(at, length);
    }
    // An empty sub-block ends the data, and the trailer byte follows.
    gif += QByteArray("\x00\x3B", 2);
    return gif;
}

QByteArray gifFile(const GifFrame &gif, GifCodeCounts *counts)
{
    QByteArray out("GIF89a");
    const auto put16 = [&out](int value) {
        out.append(char(value & 0xFF));
        out.append(char((value >> 8) & 0xFF));
    };
    put16(gif.screen.width());
    put16(gif.screen.height());
    // More than 16 colours gets a 256-entry table, otherwise 16, padded with black either way.
    const int tableBits = gif.table.size() > 16 ? 8 : 4;
    out.append(char(0x80 | (tableBits - 1))); // a global table
    out.append(char(gif.background));
    out.append('\0');
    for (int i = 0; i < 1 << tableBits; ++i) {
        const QRgb colour = i < gif.table.size() ? gif.table.at(i) : qRgb(0, 0, 0);
        out.append(char(qRed(colour)));
        out.append(char(qGreen(colour)));
        out.append(char(qBlue(colour)));
    }
    // A negative transparent leaves the extension out; otherwise the transparent index follows its
    // fixed bytes.
    if (gif.transparent >= 0) {
        out += QByteArray("\x21\xF9\x04\x01\x00\x00", 6);
        out.append(char(gif.transparent));
        out.append('\0');
    }
    out.append(char(0x2C));
    put16(gif.frame.x());
    put16(gif.frame.y());
    put16(gif.frame.width());
    put16(gif.frame.height());
    out.append(char(gif.interlaced ? 0x40 : 0));
    out.append(char(gif.codeSize));
    // Rows in the order the file gives them.
    const int width = gif.frame.width();
    const int height = gif.frame.height();
    QList<int> order;
    if (gif.interlaced) {
        // The interlace order is every 8th row from 0, every 8th from 4, every 4th from 2, then
        // every 2nd from 1; for height 5 that gives 0, 4, 2, 1, 3.
        for (const auto &[start, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}}) {
            for (int y = start; y < height; y += step) {
                order.append(y);
            }
        }
    } else {
        for (int y = 0; y < height; ++y) {
            order.append(y);
        }
    }
    LzwCoder coder(gif.codeSize, gif.keepFullTable);
    coder.clears(gif.clearsFirst);
    // given caps how many indexes reach the coder, counted in file order, so the data can end
    // early; a negative value means width times height.
    qint64 left = gif.given < 0 ? qint64(width) * height : gif.given;
    const auto *indexes = reinterpret_cast<const uchar *>(gif.indexes.constData());
    for (const int y : std::as_const(order)) {
        // Once left reaches 0, the remaining rows add nothing.
        const qint64 count = std::min<qint64>(left, width);
        // gif.indexes is read in image row order, width bytes per row, whatever order the rows are
        // fed in.
        coder.add(indexes + qsizetype(y) * width, count);
        left -= count;
    }
    const QByteArray data = coder.finish();
    // counts is optional; null skips the copy.
    if (counts) {
        *counts = coder.counts();
    }
    // Split into sub-blocks of up to 255 bytes, as in gifBytes.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const qsizetype length = std::min<qsizetype>(255, data.size() - at);
        out.append(char(length));
        out += data.mid(at, length);
    }
    return out + QByteArray("\x00\x3B", 2);
}

// Returns whatever Qt's image writer put into the in-memory buffer for the given format.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

} // namespace testsupport
