/*
 * Writes PNG files of any colour type, depth and interlacing, asking a callback for one row at a
 * time. The header, palette and transparency chunks go first. Each row of each pass is then packed
 * into a filter-0 scanline and fed to a single zlib stream, so only one row and the compressed
 * data are held at once. At the end the stream is cut into IDAT chunks and IEND closes the file.
 */
#include "png_pictures.h"

#include "hostile_pictures.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace testsupport {

QByteArray pngOf(QSize size, const PngLayout &layout, const PngRow &row)
{
    // Indexed by colour type. The zeros sit at types 1 and 5, which PNG does not define, and a
    // palette picture has one sample, its index.
    static const int channelsOf[] = {1, 0, 3, 1, 2, 0, 4};
    const int channels = channelsOf[layout.colourType];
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
    // Deflates what `packed` holds and appends the output in 64 KB pieces. It loops while input
    // remains or a piece came out full, since deflate may still hold output then.
    const auto feed = [&](int flush) {
        stream.next_in = reinterpret_cast<Bytef *>(packed.data());
        stream.avail_in = uInt(packed.size());
        char piece[65536];
        do {
            stream.next_out = reinterpret_cast<Bytef *>(piece);
            stream.avail_out = sizeof piece;
            deflate(&stream, flush);
            data.append(piece, qsizetype(sizeof piece - stream.avail_out));
        } while (stream.avail_in > 0 || stream.avail_out == 0);
    };
    for (const Pass &pass : passes) {
        // For example, in a picture 1 pixel wide, the passes starting at columns 4, 2 and 1 have
        // no pixels, so they get no rows and no filter bytes.
        if (pass.column >= size.width()) {
            continue; // an empty pass has no rows
        }
        for (int y = pass.row; y < size.height(); y += pass.rowStep) {
            row(y, samples.data());
            // The pixels of this pass in one row. For width 10, a pass starting at column 2 with
            // step 4 gives (10 - 2 + 3) / 4 = 2, so columns 2 and 6.
            const qint64 count = (size.width() - pass.column + pass.columnStep - 1) / pass.columnStep;
            // The leading zero byte is the filter type, and the bits round up to whole bytes. The
            // zero fill is what lets sub-byte samples be OR-ed in below.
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
                        // Sub-byte samples fill each byte from its high bits down. At depth 2 the
                        // first lands at shift 6 and the fourth at shift 0, then the next byte
                        // starts.
                        bits += layout.depth;
                        *out |= uchar(sample[c] << (8 - bits));
                        if (bits == 8) {
                            ++out;
                            bits = 0;
                        }
                    }
                }
            }
            feed(Z_NO_FLUSH);
        }
    }
    packed.clear();
    feed(Z_FINISH);
    deflateEnd(&stream);
    const qsizetype piece = layout.idatBytes > 0 ? layout.idatBytes : std::max<qsizetype>(data.size(), 1);
    for (qsizetype at = 0; at < data.size(); at += piece) {
        png += pngChunk("IDAT", data.mid(at, piece));
    }
    png += pngChunk("IEND", {});
    return png;
}

} // namespace testsupport
