#pragma once

#include "zuno_editor/public/picture_reader.h"

namespace zuno::editor::PictureReader {

/// The PNG `bytes` (whose chunks all fit in them) decoded by the PNG library straight from
/// memory as `request` asks: every pixel type (palette, grey of 1 to 16 bits, RGB and RGBA of 8
/// or 16 bits, transparency by a tRNS chunk) row by row into the size it is drawn at, averaging
/// the rows and columns of each target pixel on premultiplied values, so that only the target
/// picture is held. An interlaced picture is held whole, at 8 bits a channel in its own
/// channels, before it is scaled. Refused as too large when what is held would pass the image
/// reader's allocation limit; the time bound and the stop are looked at before every row.
Result decodePng(const QByteArray &bytes, const Request &request);

/// The pixel size of the PNG `bytes` (whose chunks all fit in them) from their header, as
/// `decodePng` reads it (whatever its sides, which the budget judges); invalid when the
/// library finds the header damaged.
QSize pngSize(const QByteArray &bytes);

} // namespace zuno::editor::PictureReader
