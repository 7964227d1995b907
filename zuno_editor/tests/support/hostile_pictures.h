#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>

/// Picture files as a person may be sent them: chunks that claim more than they hold, drawings
/// named as pictures, deep pictures, pictures cut short; and encoders Qt lacks (GIF).
namespace testsupport {

/// A PNG chunk of `type` holding `data`, with its checksum.
QByteArray pngChunk(const char *type, const QByteArray &data);

/// The start of a PNG of 2 x 2 pixels (its signature and header) and then a chunk of `type`
/// that claims `claimed` bytes and ends three bytes on: 44 bytes in all.
QByteArray pngChunkPastTheEnd(const char *type, quint32 claimed);

/// A drawing of 10 x 10 pixels, as the text of an SVG file.
QByteArray drawing();

/// A drawing of 10 x 10 pixels with a comment of `commentBytes` bytes, gzip-compressed (a
/// comment of 300 MB takes about 300 KB).
QByteArray gzipDrawing(qint64 commentBytes);

/// A PNG of `size` at 16 bits a channel with alpha, compressed row by row as it is made (an
/// 8000 x 8000 one takes a few MB, never its 512 MB of pixels): its left half light blue, its
/// right half dark red, all opaque.
QByteArray deepPng(QSize size);

/// `image` as a GIF of 128 colours; every code is one byte wide.
QByteArray gifBytes(const QImage &image);

/// A GIF of the screen `screen` whose first frame covers `frame` with the colour indexes
/// `indexes` (row by row, `frame` width a row; at most 16 colours of `table`), interlaced or
/// not, with a transparent index (or -1) and a background index; its codes end after `given`
/// pixels (-1: all of them). Every code has 5 bits: a clear code every 13 pixels keeps it so.
struct GifFrame
{
    QSize screen;
    QRect frame;
    QList<QRgb> table;
    QByteArray indexes;
    bool interlaced = false;
    int transparent = -1;
    int background = 0;
    qint64 given = -1;
};
QByteArray gifFile(const GifFrame &gif);

/// `image` encoded as `format` ("bmp", "jpg", "png") by Qt.
QByteArray encoded(const QImage &image, const char *format);

} // namespace testsupport
