/*
 * Makes test pictures: a solid ARGB32 image, its PNG bytes as base64 text, and a DecodedPicture
 * pairing that text with the image's own size.
 */
#include "picture_fixture.h"

#include <QBuffer>

namespace zuno::editor::PictureFixture {

QImage solid(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

QString pngBase64(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

DecodedPicture pictureOf(const QImage &image)
{
    const QString data = pngBase64(image);
    return DecodedPicture(data, image.size());
}

} // namespace zuno::editor::PictureFixture
