#pragma once

#include <zuno_editor/public/decoded_picture_cache.h>

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

namespace zuno::editor::PictureFixture {

/// A picture of `size` filled with `color`.
QImage solid(QSize size, QColor color);

/// `image` encoded as PNG, in the base64 text an image element keeps.
QString pngBase64(const QImage &image);

/// The picture of an image element showing `image` at its own size; its text (`data()`) is the
/// element's `imageData`.
DecodedPicture pictureOf(const QImage &image);

} // namespace zuno::editor::PictureFixture
