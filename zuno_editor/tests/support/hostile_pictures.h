#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>

#include <functional>

/// Picture files as a person may be sent them: chunks that claim more than they hold, drawings
/// named as pictures, deep pictures, pictures cut short; and encoders Qt lacks (GIF, PNG of any
/// pixel type).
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

/// How `pngOf` stores a picture.
struct PngLayout
{
    /// Bits a sample: 1, 2, 4, 8 or 16 (as the colour type allows).
    int depth = 8;
    /// 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA.
    int colourType = 2;
    bool interlaced = false;
    /// The PLTE chunk's data (R G B of each entry); none when empty.
    QByteArray palette = {};
    /// The tRNS chunk's data as stored; none when empty.
    QByteArray transparency = {};
    /// The most bytes of one IDAT chunk; 0: one chunk for all.
    int idatBytes = 0;
};

/// The samples of one row of a picture: `samples` holds width × channels of them (channels of the
/// colour type: 1, 3, 1, 2 or 4), each below 2 to the depth.
using PngRow = std::function<void(int y, quint16 *samples)>;

/// A PNG of `size` stored as `layout` says, its rows given by `row`; compressed as it is made, so
/// an 8000 x 8000 one of little detail takes a few MB, never its pixels.
QByteArray pngOf(QSize size, const PngLayout &layout, const PngRow &row);

/// `image` as a GIF of 128 colours; every code is one byte wide.
QByteArray gifBytes(const QImage &image);

/// A GIF of the screen `screen` whose first frame covers `frame` with the colour indexes
/// `indexes` (row by row, `frame` width a row; of `table`, whose first 16 colours, or 256 when it
/// has more, make the global table), interlaced or not, with a transparent index (or -1) and a
/// background index; its codes end after `given` pixels (-1: all of them). The indexes are coded
/// as an encoder codes them: strings of the LZW table, codes widening as it grows, the table
/// cleared when full (or kept, and its strings used on), after `clearsFirst` clear codes.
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
    /// The LZW minimum code size, 1 to 8: each index is taken below 2 to it.
    int codeSize = 4;
    bool keepFullTable = false;
    qint64 clearsFirst = 0;
};

/// What the LZW codes of a GIF hold, so that a test knows which ways of its decoder it reaches.
struct GifCodeCounts
{
    /// Codes of strings of more than one index.
    qint64 tableCodes = 0;
    /// Codes of the string the decoder is making as it reads them: the previous code's string
    /// and its first index again (a run does it).
    qint64 entryBeingMade = 0;
    /// Codes of 12 bits, and of them those written while the table held all its 4096 strings
    /// and was kept.
    qint64 widestCodes = 0;
    qint64 withFullTable = 0;
    /// Clear codes written because the table was full.
    qint64 clearsWhenFull = 0;
};

QByteArray gifFile(const GifFrame &gif, GifCodeCounts *counts = nullptr);

/// `image` encoded as `format` ("bmp", "jpg", "png") by Qt.
QByteArray encoded(const QImage &image, const char *format);

} // namespace testsupport
