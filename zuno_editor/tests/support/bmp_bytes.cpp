/*
 * Builds BMP files byte by byte for tests. bmpFile writes the 14-byte file header, then an info
 * header: either the 12-byte core form or a longer one with compression, masks and colour space.
 * After that come a colour table and the pixel bytes exactly as given. bmpOf first turns a QImage
 * into padded pixel rows and, for indexed depths, a palette, then hands both to bmpFile. Every
 * multi-byte value goes out little-endian through put16 and put32.
 */
#include "bmp_bytes.h"

#include <QHash>

namespace testsupport {

namespace {

// Low byte first; bits above the lowest 16 are dropped.
void put16(QByteArray &bytes, quint32 value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

// Low half first, so the whole 32-bit value ends up little-endian.
void put32(QByteArray &bytes, quint32 value)
{
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

/// `value` of 8 bits placed in `mask`.
quint32 intoMask(int value, quint32 mask)
{
    // A zero mask means the channel is absent, as with the alpha mask of the default 16-bit
    // layout.
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    // Finds the mask's lowest set bit; the loop ends because the mask is non-zero here.
    while (((mask >> shift) & 1) == 0) {
        ++shift;
    }
    const quint32 max = mask >> shift;
    // Scales 0..255 to 0..max with rounding, then shifts into place. For mask 0x7C00, shift is 10
    // and max is 31. Value 255 gives (7905+127)/255 = 31, placed as 0x7C00. Value 128 gives
    // (3968+127)/255 = 16.
    return (quint32(value) * max + 127) / 255 << shift;
}

} // namespace

QByteArray bmpFile(QSize size, const BmpLayout &layout, const QList<QRgb> &palette, const QByteArray &pixels,
                   quint32 pixelsAt)
{
    // Size 12 selects the core header, which stores width and height in 16 bits and has no
    // compression, size or colour-count fields, so topDown cannot be expressed there.
    const bool core = layout.headerSize == 12;
    QByteArray info;
    put32(info, quint32(layout.headerSize));
    if (core) {
        put16(info, quint32(size.width()));
        put16(info, quint32(size.height()));
        put16(info, 1);
        put16(info, quint32(layout.bits));
    } else {
        put32(info, quint32(size.width()));
        // A negative height marks rows stored top row first.
        put32(info, quint32(layout.topDown ? -size.height() : size.height()));
        put16(info, 1);
        put16(info, quint32(layout.bits));
        put32(info, layout.compression);
        // The image-size field is the pixel byte count as passed, run-length codes included.
        put32(info, quint32(pixels.size()));
        put32(info, 2835);
        put32(info, 2835);
        // The colour count is the palette as passed, not padded to 1 << bits.
        put32(info, quint32(palette.size()));
        put32(info, 0);
        // Masks follow when the header is long enough to hold them, or when bit fields are asked
        // for with a 40-byte header, where they form a separate three-word block. A header over 52
        // bytes also carries the alpha mask.
        if (layout.headerSize > 40 || layout.compression == 3) {
            for (int i = 0; i < (layout.headerSize > 52 ? 4 : 3); ++i) {
                put32(info, layout.masks[size_t(i)]);
            }
        }
        if (layout.headerSize > 56) {
            put32(info, 0x73524742); // sRGB
        }
        // Pads with zeros up to the declared size. When the masks already made info longer, as
        // with 40 bytes and bit fields (52), nothing is added.
        info.append(QByteArray(std::max<qsizetype>(0, layout.headerSize - info.size()), '\0'));
    }
    QList<QRgb> colours = palette;
    // The core header's table is padded with black to the full 2, 16 or 256 entries.
    if (core && layout.bits <= 8) {
        colours.resize(qsizetype(1) << layout.bits, qRgb(0, 0, 0)); // the old header has no count
    }
    QByteArray table;
    for (const QRgb colour : std::as_const(colours)) {
        table.append(char(qBlue(colour)));
        table.append(char(qGreen(colour)));
        table.append(char(qRed(colour)));
        // Core tables use 3-byte BGR entries; the longer headers use 4 bytes with a zero fourth.
        if (!core) {
            table.append('\0');
        }
    }
    // 14 is the file header's own size, so start is the offset just past the colour table.
    const quint32 start = quint32(14 + info.size() + table.size());
    QByteArray file("BM");
    put32(file, start + quint32(pixels.size()));
    put32(file, 0);
    // A non-zero pixelsAt changes only this offset field: the pixels still sit right after the
    // table, and the file-size field still counts from start.
    put32(file, pixelsAt != 0 ? pixelsAt : start);
    return file + info + table + pixels;
}

QByteArray bmpOf(const QImage &image, const BmpLayout &layout)
{
    const int width = image.width();
    // Rows are padded to a multiple of 4 bytes. At width 5 and 4 bits a row is 20 bits, so
    // (20+31)/32*4 = 4 bytes; at 24 bits it is 120 bits, so 16 bytes.
    const qsizetype stride = (qsizetype(width) * layout.bits + 31) / 32 * 4;
    QList<QRgb> palette;
    QHash<QRgb, int> indexes;
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    if (layout.bits <= 8) {
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < width; ++x) {
                // Alpha is forced opaque, so colours that differ only in alpha share one entry;
                // the lookups below force it the same way.
                const QRgb colour = source.pixel(x, y) | 0xFF000000;
                if (!indexes.contains(colour)) {
                    // Indexes follow first appearance, row by row from the top.
                    indexes.insert(colour, int(palette.size()));
                    palette.append(colour);
                }
            }
        }
        // More colours than the depth can index is checked only in debug builds.
        Q_ASSERT(palette.size() <= (1 << layout.bits));
    }
    const bool fields = layout.compression == 3;
    // layout.masks is used only when compression is 3. Otherwise 16 bits default to 5-5-5, and 32
    // bits to 8-8-8-8 with alpha in the top byte.
    const std::array<quint32, 4> masks = fields ? layout.masks
                                                : layout.bits == 16 ? std::array<quint32, 4>{0x7C00, 0x3E0, 0x1F, 0}
                                                                    : std::array<quint32, 4>{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    QByteArray pixels;
    for (int row = 0; row < source.height(); ++row) {
        // Unless topDown is set, the last image row is stored first.
        const int y = layout.topDown ? row : source.height() - 1 - row;
        QByteArray line(stride, '\0');
        for (int x = 0; x < width; ++x) {
            const QRgb colour = source.pixel(x, y);
            switch (layout.bits) {
            case 1:
                // The leftmost pixel takes the highest bit: x 0 goes to bit 7 of byte 0, and x 9
                // to bit 6 of byte 1.
                line[x / 8] = char(line[x / 8] | (indexes.value(colour | 0xFF000000) << (7 - x % 8)));
                break;
            case 4:
                // Even x fills the high nibble, odd x the low one.
                line[x / 2] = char(line[x / 2] | (indexes.value(colour | 0xFF000000) << (x % 2 ? 0 : 4)));
                break;
            case 8:
                line[x] = char(indexes.value(colour | 0xFF000000));
                break;
            case 24:
                line[3 * x] = char(qBlue(colour));
                line[3 * x + 1] = char(qGreen(colour));
                line[3 * x + 2] = char(qRed(colour));
                break;
            default: {
                // Depths 16 and 32 pack each channel into its mask, then write the value
                // little-endian over bits/8 bytes; at 16 bits the upper two bytes are dropped.
                const quint32 value = intoMask(qRed(colour), masks[0]) | intoMask(qGreen(colour), masks[1])
                                      | intoMask(qBlue(colour), masks[2]) | intoMask(qAlpha(colour), masks[3]);
                for (int i = 0; i < layout.bits / 8; ++i) {
                    line[layout.bits / 8 * x + i] = char((value >> (8 * i)) & 0xFF);
                }
                break;
            }
            }
        }
        pixels += line;
    }
    // For 16, 24 and 32 bits the palette stays empty, so those files get no colour table.
    return bmpFile(image.size(), layout, palette, pixels);
}

} // namespace testsupport
