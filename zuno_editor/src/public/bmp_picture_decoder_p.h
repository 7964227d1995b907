#pragma once

#include "zuno_editor/public/picture_reader.h"

namespace zuno::editor::PictureReader::detail {

/// The pixel size of the BMP `bytes` from their headers (a top-down bitmap's height counted as
/// the rows it has); invalid when they are not a bitmap this reader decodes.
QSize bmpSize(const QByteArray &bytes);

/// The BMP `bytes` decoded as `request` asks, from the bytes as they are, row by row into the
/// size they are drawn at. Headers of 12, 40, 52, 56, 108 and 124 bytes; 1, 4 and 8 bits of
/// palette indexes, 16, 24 and 32 bits of colour, uncompressed, with bit fields or run-length
/// coded (RLE4, RLE8); bottom-up or top-down. The pixels a run-length bitmap skips (an end of
/// line, a jump, an early end of the bitmap) are transparent, never whatever memory held; a
/// bitmap whose pixels end before its rows is refused. Bit fields that are not channels of their
/// own (a mask with gaps, or sharing bits with another) are refused; pixels said to start within
/// the headers or the colour table are read from the end of the table, as Qt's decoder reads
/// them.
Result decodeBmp(const QByteArray &bytes, const Request &request);

} // namespace zuno::editor::PictureReader::detail
