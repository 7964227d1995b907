#pragma once

#include "zuno_image_processor/rotate_type.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace zuno::image {

/// Stateless operations on page images and on their raw pixel bytes, used to turn a page into
/// the black-and-white RGBA bytes that the printer encoders pack, and to turn and size pages for
/// preview. Raw bytes are RGBA, 4 bytes per pixel, rows of `width` pixels, top row first, no
/// padding. The pixel operations change the caller's array in place in one pass and return it;
/// they run synchronously, so callers keep them off the UI thread (QtConcurrent) for big pages.
/// An array shorter than width x height x 4 bytes is refused with std::invalid_argument.
namespace ZUNOImageProcessor {

/// The image's pixels as RGBA bytes. The image is drawn onto white first, so a transparent
/// area reads as white (it must never print black) and partly transparent pixels are blended.
/// `storage`: an array the bytes are written into when nothing else holds it and it is large
/// enough (the bytes of a job's previous page), so that the pages of a job need no new memory;
/// any other array is left alone and new memory is taken.
QByteArray getRawBytesFromImage(const QImage &image, QByteArray storage = {});

/// Every pixel whose red byte is at least `threshold` turns white, every other black; alpha stays.
QByteArray &convertGrayToBinary(QByteArray &rgba, int width, int height, int threshold);

/// getRawBytesFromImage then convertGrayToBinary with `threshold`, in one pass over the pixels:
/// the same bytes without writing and reading the colour bytes in between. `storage` as for
/// getRawBytesFromImage.
QByteArray getBinaryBytesFromImage(const QImage &image, int threshold, QByteArray storage = {});

/// Floyd-Steinberg error diffusion on the red channel with threshold 128 and integer weights
/// 7, 3, 1, 5 (divided by 16, truncated toward zero, each neighbour clamped to 0..255 as it is
/// written); the result is black and white in red, green and blue.
QByteArray &convertGrayToErrorDiffusion(QByteArray &rgba, int width, int height);

/// grey = (299 red + 587 green + 114 blue) / 1000, written into red, green and blue; alpha stays.
QByteArray &convertToGrayscale(QByteArray &rgba);

/// A new image turned by a quarter or half turn; a quarter turn swaps width and height.
QImage rotateImage(const QImage &image, RotateType type);

/// A new image of width x height with the whole source stretched into it (smooth sampling).
QImage scaleImage(const QImage &image, int width, int height);

/// Decodes the file with Qt's image readers; throws std::runtime_error with the reader's
/// message when the file cannot be read or decoded.
QImage loadImageFromPath(const QString &path);

/// A new RGBA image of width x height built from the bytes.
QImage convertRawBytesToImage(const QByteArray &rgba, int width, int height);

} // namespace ZUNOImageProcessor

} // namespace zuno::image
