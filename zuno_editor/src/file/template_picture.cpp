/*
 * Turns a template's base64 picture text into pixels and refuses input that would exceed
 * TemplateLimits, reporting every refusal as TemplateReadError. Both entry points first apply the
 * same length and strict-base64 check. decodeTemplatePicture decodes through PictureReader and
 * returns a QImage. decodeElementPicture checks only the stored header size itself and leaves the
 * decoding to the shared DecodedPictureCache.
 */
#include "template_picture_p.h"

#include "zuno_editor/file/data_model_app_utils.h"
#include "zuno_editor/public/image_utils.h"
#include "zuno_editor/public/picture_reader.h"

namespace zuno::editor::detail {

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw TemplateReadError(message.toStdString());
}

QByteArray pictureBytes(const QString &base64)
{
    // The length is checked before decoding, so an oversized text is refused without allocating
    // its decoded bytes.
    if (base64.size() > TemplateLimits::maxBase64Length) {
        fail(QStringLiteral("picture data longer than %1 characters").arg(TemplateLimits::maxBase64Length));
    }
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        fail(QStringLiteral("picture data is not base64"));
    }
    return *decoded;
}

// Refuses a picture whose header tells no size or a stored size past the limits.
void checkStoredSize(const QByteArray &bytes)
{
    const QSize stored = PictureReader::sizeOf(bytes);
    if (!stored.isValid()) {
        fail(QStringLiteral("picture cannot be decoded: no picture size"));
    }
    // The product is taken in qint64 because two large int sides would overflow int: 50000 x 50000
    // is 2.5e9.
    if (qint64(stored.width()) * stored.height() > TemplateLimits::maxImagePixels) {
        fail(QStringLiteral("picture of %1 x %2 pixels is too large").arg(stored.width()).arg(stored.height()));
    }
}

void checkBox(QSize size)
{
    if (qint64(size.width()) * size.height() > TemplateLimits::maxImagePixels) {
        fail(QStringLiteral("picture box of %1 x %2 pixels is too large")
                 .arg(size.width())
                 .arg(size.height()));
    }
}

} // namespace

QImage decodeTemplatePicture(const QString &base64, QSize size)
{
    const QByteArray bytes = pictureBytes(base64);
    PictureReader::Request request;
    request.autoTransform = false;
    request.budget.maxPixels = TemplateLimits::maxImagePixels;
    PictureReader::Result decoded = PictureReader::decode(bytes, request);
    // Any fault the reader reports, including the pixel budget set above, becomes a
    // TemplateReadError that carries the reader's detail text.
    if (decoded.fault != PictureFault::None) {
        fail(QStringLiteral("picture cannot be decoded: %1").arg(decoded.detail));
    }
    QImage image = std::move(decoded.image);
    // Scaling happens only for a box with both sides positive that differs from the decoded size.
    // The box is checked before scaling, and the aspect ratio is not kept, so a 10 x 20 picture
    // asked for at 30 x 30 is stretched.
    if (size.width() > 0 && size.height() > 0 && size != image.size()) {
        checkBox(size);
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

DecodedPicture decodeElementPicture(const QString &base64, QSize size)
{
    // The stored size is checked even when the box is empty, so a bad picture fails the read
    // instead of being skipped silently.
    checkStoredSize(pictureBytes(base64));
    if (size.isEmpty()) {
        return {};
    }
    checkBox(size);
    DecodedPictureCache &cache = DecodedPictureCache::shared();
    // The cache is keyed by the text and the size, so the same picture in a box of another size is
    // decoded again. A hit skips decoding entirely.
    if (!cache.find(base64, size)) {
        try {
            cache.insert(base64, ImageUtils::decodeBase64WithSize(base64, size));
        } catch (const ImageLoadException &e) {
            fail(QStringLiteral("picture cannot be decoded: %1")
                     .arg(QString::fromStdString(e.what())));
        }
    }
    return DecodedPicture(base64, size);
}

} // namespace zuno::editor::detail
