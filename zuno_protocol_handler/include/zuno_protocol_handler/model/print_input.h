#pragma once

#include <QByteArray>
#include <QString>

namespace zuno::protocol {

/// How a print job carries its raster: LZO-compressed as one block, LZO-compressed in slices of
/// at most 1024 raster bytes (ESC/POS and POLI; the label command sets treat it as one block), or
/// plain.
enum class CompressMode {
    Lzo,
    LzoSlice,
    No,
};

/// Where an image narrower than the print head sits on it.
enum class PrintAlign {
    Left,
    Center,
    Right,
};

/// TSPL jobs are never compressed; the one value says so.
enum class TSPLCompressMode {
    No,
};

QString toString(CompressMode mode);
QString toString(PrintAlign align);
QString toString(TSPLCompressMode mode);

/// One page to print and the settings that shape its job. `data` is the page as RGBA bytes,
/// 4 per pixel, rows of `width` pixels, already black and white (red below 128 is a dot).
struct PrintInput
{
    QByteArray data;
    int width = 0;
    int height = 0;
    CompressMode compressMode = CompressMode::No;
    PrintAlign printAlign = PrintAlign::Left;
    int printHeadWidth = 0;
    int dpi = 0;
    /// Raster polarity: true sends 1 for a dot; the TSPL job is built with false.
    bool invertedColor = true;
    int copies = 1;
    /// Label or black-mark paper (true) rather than continuous paper.
    bool isLabelOrBlackMark = false;
};

/// Dots from the left edge of the head to the image: 0 when the image is as wide as the head or
/// wider, otherwise by the alignment (centre rounds down).
int horizontalOffset(const PrintInput &input);

} // namespace zuno::protocol
