#include "template_picture_p.h"

#include "zuno_editor/file/data_model_app_utils.h"

#include <QBuffer>
#include <QImageReader>

namespace zuno::editor::detail {

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw TemplateReadError(message.toStdString());
}

} // namespace

QImage decodeTemplatePicture(const QString &base64, QSize size)
{
    if (base64.size() > TemplateLimits::maxBase64Length) {
        fail(QStringLiteral("picture data longer than %1 characters").arg(TemplateLimits::maxBase64Length));
    }
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        fail(QStringLiteral("picture data is not base64"));
    }
    QByteArray bytes = *decoded;
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(int(TemplateLimits::maxImagePixels * 4 / (1024 * 1024)));
    const QSize stored = reader.size();
    if (stored.isValid() && qint64(stored.width()) * stored.height() > TemplateLimits::maxImagePixels) {
        fail(QStringLiteral("picture of %1 x %2 pixels is too large").arg(stored.width()).arg(stored.height()));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        fail(QStringLiteral("picture cannot be decoded: %1").arg(reader.errorString()));
    }
    if (size.width() > 0 && size.height() > 0 && size != image.size()) {
        if (qint64(size.width()) * size.height() > TemplateLimits::maxImagePixels) {
            fail(QStringLiteral("picture box of %1 x %2 pixels is too large").arg(size.width()).arg(size.height()));
        }
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

} // namespace zuno::editor::detail
