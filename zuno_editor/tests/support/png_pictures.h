#pragma once

#include <QByteArray>
#include <QSize>

#include <functional>

/// PNG files of any pixel type, written sample by sample (Qt's writer knows only a few): grey of
/// 1 to 16 bits, palettes, 16 bits a channel, transparency chunks, interlacing.
namespace testsupport {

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

} // namespace testsupport
