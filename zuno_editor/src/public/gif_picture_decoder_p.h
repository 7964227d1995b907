#pragma once

#include "zuno_editor/public/picture_reader.h"

namespace zuno::editor::PictureReader::detail {

/// The pixel size of the GIF `bytes` from their screen descriptor (the first frame's extent when
/// it gives none); invalid when they are not a GIF.
QSize gifSize(const QByteArray &bytes);

/// The first frame of the GIF `bytes` decoded as `request` asks, from the bytes as they are, row
/// by row into the size it is drawn at. The screen around the frame is its background (the
/// background colour, or transparent when the frame has a transparent colour), and so are the
/// frame's pixels its codes end before; a GIF whose bytes end before its frame's pixels is
/// refused. An interlaced frame keeps its colour indexes (a byte a pixel) until its last pass.
/// Codes of any size from 1 bit to 8 are read as an encoder writes them; other sizes are refused.
/// The time bound and the stop are looked at in the blocks before the frame, every row made,
/// drawn or not, and every few thousand codes (clear codes make none).
Result decodeGif(const QByteArray &bytes, const Request &request);

} // namespace zuno::editor::PictureReader::detail
