#pragma once

#include <QByteArray>

namespace zuno::protocol {

/// Packs a black-and-white RGBA page into the printers' 1-bit raster: rows of
/// ceil(width / 8) bytes, leftmost pixel in the most significant bit, no header.
namespace ImageHelper {

/// Bytes per raster row for an image `width` dots wide (the width padded to a multiple of 8).
int bytesPerRow(int width);

/// A bit is 0 for a pixel whose red byte is below 128 and 1 for a lighter pixel or a padding
/// column; with `invertedColor` every byte is inverted (1 marks a dot). Only red is read.
/// The RGBA bytes must hold at least width x height pixels (std::invalid_argument otherwise).
QByteArray convertPrinterBinary(const QByteArray &rgba, int height, bool invertedColor, int width);

} // namespace ImageHelper

} // namespace zuno::protocol
