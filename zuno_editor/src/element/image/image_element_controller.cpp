#include "zuno_editor/element/image/image_element_controller.h"

#include "zuno_editor/public/image_utils.h"
#include "zuno_editor/utils/angle_utils.h"

#include <QCoreApplication>
#include <QUrl>

#include <cmath>

namespace zuno::editor {

ImageElementController::ImageElementController(ElementConfigPtr value)
    : BaseElementController(std::move(value))
{}

ImageElementController::~ImageElementController()
{
    *m_alive = false;
}

QFuture<void> ImageElementController::resizeTo(ImageElementPatch patch)
{
    const ImageElementConfigPtr c = config();
    const double width = patch.width.value_or(c->width);
    const double height = patch.height.value_or(c->height);
    // The picture stands upright in the element: a turned box holds it sideways.
    const QSizeF own = AngleUtils::isTurned(c->rotate) ? QSizeF(height, width) : QSizeF(width, height);
    m_decodedData = c->imageData;
    const quint64 generation = ++m_resizeGeneration;
    // The box is the user's edit: it is published now, so that the record a drag takes at its
    // end holds it. The picture keeps being drawn into the box until the sharper one arrives.
    ImageElementPatch box = patch;
    box.shouldAddRecords = false;
    setValue(c->copyWith(box));
    std::weak_ptr<bool> alive = m_alive;
    m_lastResize = ImageUtils::loader()
                       .base64ToUIImageWithSize(c->imageData, own)
                       .then(QCoreApplication::instance(), [this, alive, generation](const QImage &image) {
                           const auto token = alive.lock();
                           if (!token || !*token || generation != m_resizeGeneration) {
                               return; // gone, or overtaken by a later resize
                           }
                           // Undo or redo may have given the element another box meanwhile.
                           const ImageElementConfigPtr now = config();
                           const QSize box = AngleUtils::isTurned(now->rotate)
                                                 ? QSize(int(now->height), int(now->width))
                                                 : QSize(int(now->width), int(now->height));
                           if (now->imageData != m_decodedData || image.size() != box) {
                               return;
                           }
                           setValue(now->copyWith({.uiImage = image}));
                       });
    return m_lastResize;
}

QFuture<void> ImageElementController::updateIsFit(const QSizeF &canvasSize)
{
    return resizeTo({.x = 0, .y = 0, .width = canvasSize.width(), .height = canvasSize.height()});
}

void ImageElementController::updateRatioScale(bool on)
{
    setValue(config()->copyWith({.showTOpe = !on,
                                 .showLOpe = !on,
                                 .showROpe = !on,
                                 .showBOpe = !on,
                                 .showTLOpe = true,
                                 .showTROpe = true,
                                 .showBLOpe = true,
                                 .showBROpe = true,
                                 .isRatioScale = on}));
}

QFuture<void> ImageElementController::replacePicture(QFuture<QImage> loading)
{
    const quint64 generation = ++m_pictureGeneration;
    std::weak_ptr<bool> alive = m_alive;
    QObject *context = QCoreApplication::instance();
    auto resized = loading
                       .then(context, [this, alive](const QImage &image) {
                           const auto token = alive.lock();
                           const QSizeF box = token && *token ? QSizeF(config()->width, config()->height)
                                                              : QSizeF(1, 1);
                           return ImageUtils::loader().resizeImage(image, box);
                       })
                       .unwrap();
    return resized
        .then(context, [](const QImage &image) {
            return ImageUtils::loader().uiImageToBase64(image).then([image](const QString &data) {
                return std::make_pair(image, data);
            });
        })
        .unwrap()
        .then(context, [this, alive, generation](const std::pair<QImage, QString> &picture) {
            const auto token = alive.lock();
            if (!token || !*token || generation != m_pictureGeneration) {
                return;
            }
            setValue(config()->copyWith({.imageData = picture.second, .uiImage = picture.first}));
        });
}

QFuture<void> ImageElementController::updateLocalImagePath(const QString &path)
{
    return replacePicture(ImageUtils::loader().fileImageToUIImage(path));
}

QFuture<void> ImageElementController::updateCloudImagePath(const QString &url)
{
    return replacePicture(ImageUtils::loader().networkImageToUIImage(QUrl(url)));
}

void ImageElementController::updateSize(double width, double)
{
    const ImageElementConfigPtr c = config();
    resizeTo({.width = width, .height = c->height * (1 + (width - c->width) / c->width)});
}

void ImageElementController::updateWidth(double width)
{
    resizeTo({.width = width});
}

void ImageElementController::updateHeight(double height)
{
    resizeTo({.height = height});
}

void ImageElementController::updateXW(double x, double width)
{
    if (width > config()->minWidth || std::isnan(width)) {
        resizeTo({.x = x, .width = width});
    }
}

void ImageElementController::updateYH(double y, double height)
{
    if (height > config()->minHeight || std::isnan(height)) {
        resizeTo({.y = y, .height = height});
    }
}

void ImageElementController::updateXYWH(double, double, double width, double, OpePointType type)
{
    const ImageElementConfigPtr c = config();
    const double newHeight = c->height * (1 + (width - c->width) / c->width);
    const double d = newHeight - c->height;
    switch (type) {
    case OpePointType::TopLeft:
        resizeTo({.x = c->x - d, .y = c->y - d, .width = width, .height = newHeight});
        break;
    case OpePointType::TopRight:
        resizeTo({.y = c->y - d, .width = width, .height = newHeight});
        break;
    case OpePointType::BottomLeft:
        resizeTo({.x = c->x - d, .width = width, .height = newHeight});
        break;
    }
}

} // namespace zuno::editor
