#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

#include <array>

/// BMP files of every layout the format has, written byte by byte: Qt writes only 24 and 32
/// bits, uncompressed.
namespace testsupport {

struct BmpLayout
{
    /// 12 (the old core header), 40, 56, 108 or 124.
    int headerSize = 40;
    int bits = 24;
    /// 0 none, 1 RLE8, 2 RLE4, 3 bit fields.
    quint32 compression = 0;
    bool topDown = false;
    /// Red, green, blue and alpha masks, written for bit fields (and in headers that hold them).
    std::array<quint32, 4> masks = {0, 0, 0, 0};
};

/// A BMP of `size` in `layout` with the colour table `palette` and then `pixels` as they are
/// (rows as the file keeps them, or run-length codes); `pixelsAt` moves where the header says
/// they start (0: right after the table).
QByteArray bmpFile(QSize size, const BmpLayout &layout, const QList<QRgb> &palette, const QByteArray &pixels,
                   quint32 pixelsAt = 0);

/// `image` as an uncompressed BMP in `layout`: 1, 4 or 8 bits index the image's colours
/// (at most 2, 16 or 256 of them), 16 bits are 5-5-5 (or as the masks say), 24 bits BGR, 32
/// bits BGRA (the alpha counting only with bit fields).
QByteArray bmpOf(const QImage &image, const BmpLayout &layout);

} // namespace testsupport
