/*
 * Encodes an image as PNG into an in-memory buffer; a null image or a failed or empty encoding
 * gives std::nullopt.
 */
#include "util/image_util.h"

#include <QBuffer>

namespace tessivane::ImageUtil {

std::optional<QByteArray> imageToUint8List(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG") || bytes.isEmpty()) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace tessivane::ImageUtil
