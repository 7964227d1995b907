/*
 * Turns a loaded template into a picture of the label, and then into PNG bytes or a PNG file.
 * fetchCanvasPicture downloads the chosen canvas picture ahead of time, and fetchedPicture wraps
 * the result so rendering never fetches again; without a fetcher, only a local file is read.
 * renderLabelImage fills the image, paints the background or the canvas picture, then scales the
 * painter and draws each element through its view. saveCanvasImage and the upload entry point turn
 * the failures they catch into a reason string and an empty path.
 */
#include "zuno_editor/file/file_read_write_utils.h"

#include "canvas_image_p.h"
#include "template_picture_p.h"
#include "zuno_editor/element/base/base_element_widget.h"
#include "zuno_editor/element/base/element_document.h"
#include "zuno_editor/element/table/table_element_config.h"
#include "zuno_editor/file/data_model_app_utils.h"
#include "zuno_editor/public/barcode_utils.h"
#include "zuno_editor/public/image_utils.h"

#include <log_util/log_util.h>

#include <QBuffer>
#include <QPainter>
#include <qcoro/qcorofuture.h>
#include <QSaveFile>
#include <QUrl>

#include <utility>

namespace zuno::editor::FileReadWriteUtils {

namespace {

// Without a fetched picture only a local file can be drawn; the web is never waited for here.
QImage localPicture(const QString &address)
{
    const QUrl url(address);
    // A file URL gives its local path, and an address with no scheme is taken as a path as it
    // stands; any other scheme leaves the path empty, which becomes an Unreadable fault and so the
    // throw below.
    const QString path = url.isLocalFile() ? url.toLocalFile() : (url.scheme().isEmpty() ? address : QString());
    PictureReader::Request request;
    request.autoTransform = false;
    // A template names the file: only a regular picture file within its budget is read.
    PictureReader::Result picture = path.isEmpty() ? PictureReader::Result{.fault = PictureFault::Unreadable}
                                                   : PictureReader::read(path, request);
    if (picture.fault != PictureFault::None) {
        throw TemplateReadError(
            QStringLiteral("canvas picture not fetched: %1").arg(address).toStdString());
    }
    return std::move(picture.image);
}

const QStringList &canvasList(const LoadedTemplate &label)
{
    // The uploaded list wins and the recorded list is used only when the uploaded one is empty;
    // the fetch and the render both use this choice, so the index names the same entry in each.
    return label.canvasImageUrlList.isEmpty() ? label.recordCanvasImageList : label.canvasImageUrlList;
}

QString pngError(const QString &reason)
{
    return QStringLiteral("label image not saved: ") + reason;
}

} // namespace

// Takes the template by value so it outlives each suspension of the coroutine. Returns a null
// image, with nothing fetched, when the background is over 100 characters (the same test
// renderLabelImage uses to draw it from the template) or when the index is outside the chosen
// list.
QCoro::Task<QImage> fetchCanvasPicture(LoadedTemplate label)
{
    const QStringList &canvas = canvasList(label);
    if (label.background.size() > 100 || label.canvasImageIndex < 0
        || label.canvasImageIndex >= canvas.size()) {
        co_return QImage();
    }
    const QUrl address(canvas.at(label.canvasImageIndex));
    QFuture<QImage> fetching = ImageUtils::loader().networkImageToUIImage(address);
    const QImage picture = co_await fetching;
    co_return picture;
}

PictureFetcher fetchedPicture(QImage picture)
{
    // The address is ignored: whatever the renderer asks for, it gets the one picture fetched
    // beforehand, so drawing never waits on the network.
    return [picture](const QString &) { return picture; };
}

QSize offscreenImageSize(const LoadedTemplate &label, double pxPerMm)
{
    // Truncates toward zero: a 50.9 × 30 mm label at 8 px/mm gives 407 × 240 pixels.
    return {int(label.width * pxPerMm), int(label.height * pxPerMm)};
}

QImage renderCanvasImage(const LoadedTemplate &label, QSizeF imageSize, const PictureFetcher &fetch)
{
    // Symbols are laid out on a 203-dpi printer's dots, as the canvas shows them and as they
    // print; the image is as wide as the label box.
    detail::LabelRaster raster;
    // Example: a 50 mm label drawn 400 units wide at 203 dpi gives 203 / 25.4 / 8 ≈ 0.999 printer
    // dots per unit.
    raster.symbolDotsPerUnit = detail::symbolDotsPerUnit(label.width, imageSize.width(),
                                                         defaultSymbolDpi);
    return detail::renderLabelImage(label, imageSize, fetch, {}, raster);
}

} // namespace zuno::editor::FileReadWriteUtils

namespace zuno::editor::detail {

double symbolDotsPerUnit(double widthMm, double widthUnits, double dpi)
{
    // Written as negations so NaN widths also give 0, which LabelRaster reads as using the image's
    // own pixels.
    if (!(widthMm > 0) || !(widthUnits > 0)) {
        return 0;
    }
    return dpi / 25.4 / (widthUnits / widthMm);
}

QImage renderLabelImage(const LoadedTemplate &label,
                        QSizeF imageSize,
                        const FileReadWriteUtils::PictureFetcher &fetch,
                        const ViewLookup &viewFor,
                        LabelRaster raster,
                        QImage storage)
{
    const QSize size(int(imageSize.width()), int(imageSize.height()));
    // The product is taken in 64 bits so a huge size cannot overflow before it is compared with
    // the pixel limit; sides that truncate to zero are rejected too, e.g. a width of 0.7 becomes
    // 0.
    if (size.width() <= 0 || size.height() <= 0
        || qint64(size.width()) * size.height() > TemplateLimits::maxImagePixels) {
        throw TemplateReadError(QStringLiteral("label image of %1 x %2 pixels cannot be made")
                                    .arg(size.width())
                                    .arg(size.height())
                                    .toStdString());
    }
    const QStringList &canvas = FileReadWriteUtils::canvasList(label);
    // Filled in full below, so a free image of the right size is simply drawn over.
    QImage image = std::move(storage);
    // Storage is reused only when it already matches and is not shared, so drawing over it cannot
    // change an image still held elsewhere; otherwise a fresh image is made.
    if (image.size() != size || image.format() != QImage::Format_ARGB32_Premultiplied
        || !image.isDetached()) {
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    }
    // White only when there is neither a background nor a canvas list; otherwise transparent, so
    // whatever the picture leaves uncovered stays see-through.
    image.fill(label.background.isEmpty() && canvas.isEmpty() ? Qt::white : Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (label.background.size() > 100) {
        // A background over 100 characters is decoded at the image size and drawn at the origin,
        // and it takes precedence over any canvas picture.
        painter.drawImage(QPointF(0, 0), detail::decodeTemplatePicture(label.background, size));
    } else if (!canvas.isEmpty() && label.canvasImageIndex >= 0
               && label.canvasImageIndex < canvas.size()) {
        const QString &address = canvas.at(label.canvasImageIndex);
        const QImage picture = fetch ? fetch(address) : FileReadWriteUtils::localPicture(address);
        // The canvas picture is stretched to the whole image rectangle, whatever its own size.
        painter.drawImage(QRectF(0, 0, imageSize.width(), imageSize.height()), picture);
    }
    // Scaling comes after the backdrop, so only element geometry, in layout units, is scaled; with
    // the default unitScale of 1, units are image pixels.
    painter.scale(raster.unitScale, raster.unitScale);
    const SymbolDotGrid symbolGrid(raster.symbolDotsPerUnit);
    for (const auto &model : label.elementConfigList) {
        // Null models in the list are skipped rather than drawn.
        if (!model) {
            continue;
        }
        // A given lookup supplies the view; without one, each model builds a fresh view, and a
        // model that yields no view is left out.
        const ElementWidgetPtr view = viewFor ? viewFor(*model) : model->toElementWidget();
        if (view) {
            view->drawContentWithOffSet(painter, QSizeF(model->width, model->height));
        }
    }
    painter.end();
    return image;
}

} // namespace zuno::editor::detail

namespace zuno::editor::FileReadWriteUtils {

QByteArray generateCanvasImage(const LoadedTemplate &label, QSizeF imageSize, const PictureFetcher &fetch)
{
    const QImage image = renderCanvasImage(label, imageSize, fetch);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QString saveCanvasImage(const LoadedTemplate &label,
                        QSizeF imageSize,
                        const QString &path,
                        QString *error,
                        const PictureFetcher &fetch)
{
    // The saved picture shows no selected-cell highlight.
    LoadedTemplate plain = label;
    // Works on a copy so the caller's template keeps its table configs; each table is swapped for
    // a copy with isShowBackground off, and other elements stay shared.
    for (auto &model : plain.elementConfigList) {
        if (const auto table = std::dynamic_pointer_cast<const TableElementConfig>(model)) {
            model = table->copyWith({.isShowBackground = false});
        }
    }
    QString reason;
    // Rendering runs inside writeCanvasPng, so an exception from it becomes the reason instead of
    // leaving this function.
    const QString saved = detail::writeCanvasPng(
        [&] { return generateCanvasImage(plain, imageSize, fetch); }, path, reason);
    // The caller's error only receives the prefixed reason, and on success it is left untouched.
    if (saved.isEmpty() && error) {
        *error = pngError(reason);
    }
    return saved;
}

namespace {

// A minimal document whose element list is whatever was stored in list; it lets the template
// reader be handed a document before the elements exist.
class ListDocument final : public ElementDocument
{
public:
    QList<ElementConfigPtr> list;
    QList<ElementConfigPtr> documentElementList() const override { return list; }
};

} // namespace

// Parameters are taken by value so they stay valid across co_await. Reads the template with
// printPxPoint as the ratio, fetches its canvas picture and saves the render at printPxPoint
// pixels per millimetre; each failure leaves an empty path and, when error is given, a reason.
QCoro::Task<QString> uploadTemplateGenerateCanvasImage(QString imagePath, QString templatePath, QString *error)
{
    LogUtil::d(lcEditor(), QStringLiteral("---->模板文件路径：") + templatePath);
    // Held by shared_ptr for the whole coroutine, since the read options are given only its raw
    // pointer.
    auto document = std::make_shared<ListDocument>();
    LoadedTemplate label;
    try {
        label = DataModelAppUtils::readTemplateFile(
            templatePath,
            [](const LoadedTemplate &) { return printPxPoint; },
            DataModelAppUtils::defaultReadOptions(document.get()));
    } catch (const TemplateReadError &e) {
        if (error) {
            *error = QString::fromUtf8(e.what());
        }
        co_return QString();
    }
    // Filled after the read, once the elements exist.
    document->list = label.elementConfigList;
    QImage picture;
    try {
        auto fetching = fetchCanvasPicture(label);
        picture = co_await fetching;
    } catch (const std::exception &e) {
        // Fetch errors, unlike read errors, get the label-image prefix.
        if (error) {
            *error = pngError(QString::fromUtf8(e.what()));
        }
        LogUtil::d(lcEditor(), QStringLiteral("---->保存图片失败：") + QString::fromUtf8(e.what()));
        co_return QString();
    }
    // The picture fetched above is handed in, so rendering does no second fetch.
    co_return saveCanvasImage(label, offscreenImageSize(label, printPxPoint), imagePath, error,
                              fetchedPicture(picture));
}

} // namespace zuno::editor::FileReadWriteUtils

namespace zuno::editor::detail {

QString writeCanvasPng(const std::function<QByteArray()> &render, const QString &path, QString &reason)
{
    // Cleared first so a leftover reason from the caller cannot make a good render look failed.
    reason.clear();
    QByteArray png;
    try {
        png = render();
    } catch (const std::exception &e) {
        reason = QString::fromUtf8(e.what());
    }
    if (reason.isEmpty()) {
        QSaveFile file(path);
        // QSaveFile writes to a temporary file and replaces path only on commit, so a failed or
        // short write leaves any existing file as it was.
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit()) {
            reason = file.errorString();
        }
    }
    if (!reason.isEmpty()) {
        LogUtil::d(lcEditor(), QStringLiteral("---->保存图片失败：") + reason);
        return {};
    }
    LogUtil::d(lcEditor(), QStringLiteral("---->保存图片成功：") + path);
    return path;
}

} // namespace zuno::editor::detail
