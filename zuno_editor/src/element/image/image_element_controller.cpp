#include "zuno_editor/element/image/image_element_controller.h"

#include "zuno_editor/public/image_utils.h"
#include "zuno_editor/utils/angle_utils.h"

#include <QPointer>
#include <QPromise>
#include <QScopeGuard>
#include <QUrl>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace zuno::editor {

namespace {

// The picture stands upright in the element: a turned box holds it sideways.
QSizeF ownSize(double rotate, double width, double height)
{
    return AngleUtils::isTurned(rotate) ? QSizeF(height, width) : QSizeF(width, height);
}

QFuture<void> finishedFuture()
{
    QPromise<void> done;
    done.start();
    done.finish();
    return done.future();
}

} // namespace

ImageElementController::ImageElementController(ElementConfigPtr value)
    : BaseElementController(std::move(value))
    , m_lastResize(finishedFuture())
{}

ImageElementController::~ImageElementController()
{
    // Nobody will show a picture still being read.
    stopPictureReading();
}

void ImageElementController::stopPictureReading()
{
    if (m_pictureStop) {
        m_pictureStop->store(true);
        m_pictureStop.reset();
    }
}

QSize ImageElementController::drawnBox() const
{
    // The picture is stored resized to the box: it is decoded at no more than that.
    const ImageElementConfigPtr c = config();
    return QSize(int(std::ceil(std::max(1.0, c->width))), int(std::ceil(std::max(1.0, c->height))));
}

QCoro::Task<> ImageElementController::resizeTo(ImageElementPatch patch)
{
    const ImageElementConfigPtr c = config();
    const QSizeF own = ownSize(c->rotate,
                               patch.width.value_or(c->width),
                               patch.height.value_or(c->height));
    const QString data = c->imageData;
    const quint64 generation = ++m_resizeGeneration;
    // The box is the user's edit: it is published now, so that the record a drag takes at its
    // end holds it. The picture keeps being drawn into the box until the sharper one arrives.
    patch.shouldAddRecords = false;
    setValue(c->copyWith(patch));

    // Whatever happens below (also when this controller goes meanwhile), lastResize() ends.
    auto settled = std::make_shared<QPromise<void>>();
    settled->start();
    m_lastResize = settled->future();
    const auto finish = qScopeGuard([settled] { settled->finish(); });

    QPointer<ImageElementController> self(this);
    QFuture<QImage> decoding = ImageUtils::loader().base64ToUIImageWithSize(data, own);
    QImage image;
    try {
        image = co_await decoding;
    } catch (const ImageLoadException &) {
        co_return; // an undecodable picture keeps being drawn as it is
    }
    if (!self || generation != m_resizeGeneration) {
        co_return; // gone, or overtaken by a later resize
    }
    // Undo or redo may have given the element another box or picture meanwhile.
    const ImageElementConfigPtr now = config();
    const QSizeF box = ownSize(now->rotate, now->width, now->height);
    if (now->imageData != data || image.size() != QSize(int(box.width()), int(box.height()))) {
        co_return;
    }
    DecodedPictureCache::shared().insert(data, image);
    setValue(now->copyWith({.uiImage = DecodedPicture(data, image.size())}));
}

QCoro::Task<> ImageElementController::lastResize() const
{
    // Read before suspending: this controller may be gone when the resize ends.
    QFuture<void> settled = m_lastResize;
    co_await settled;
}

QCoro::Task<> ImageElementController::updateIsFit(QSizeF canvasSize)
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

QCoro::Task<> ImageElementController::replacePicture(QFuture<QImage> loading)
{
    const quint64 generation = ++m_pictureGeneration;
    QPointer<ImageElementController> self(this);
    QImage loaded;
    try {
        loaded = co_await loading;
    } catch (const ImageLoadException &e) {
        if (e.fault() == PictureFault::Stopped) {
            co_return; // stopped for a newer picture or by the end of this controller
        }
        throw;
    }
    if (!self) {
        co_return;
    }
    // Resized to the box as it is now that the picture is here.
    QCoro::Task<DecodedPicture> storing
        = DecodedPicture::fromImage(loaded, QSizeF(config()->width, config()->height));
    const DecodedPicture picture = co_await storing;
    if (!self || generation != m_pictureGeneration) {
        co_return;
    }
    setValue(config()->copyWith({.imageData = picture.data(), .uiImage = picture}));
}

QCoro::Task<> ImageElementController::updateLocalImagePath(QString path)
{
    // A newer picture replaces the one still being read.
    stopPictureReading();
    m_pictureStop = std::make_shared<std::atomic_bool>(false);
    return replacePicture(ImageUtils::loader().loadImageByProvider({ImageSource::File{
        .path = path, .drawnSize = drawnBox(), .aspect = Qt::IgnoreAspectRatio, .stop = m_pictureStop}}));
}

QCoro::Task<> ImageElementController::updateCloudImagePath(QString url)
{
    stopPictureReading();
    return replacePicture(ImageUtils::loader().loadImageByProvider(
        {ImageSource::Network{.url = QUrl(url), .drawnSize = drawnBox(), .aspect = Qt::IgnoreAspectRatio}}));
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
