#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace tessivane::ImageUtil {

/// The image as PNG bytes, or none when encoding yields nothing.
std::optional<QByteArray> imageToUint8List(const QImage &image);

} // namespace tessivane::ImageUtil
