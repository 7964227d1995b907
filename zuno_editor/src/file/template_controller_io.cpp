// The template file and design to image for a document controller: the label values and element
// models go through LoadedTemplate, the ratio is the controller's own canvas ratio.
#include "zuno_editor/file/data_model_app_utils.h"
#include "zuno_editor/file/file_read_write_utils.h"

#include "canvas_image_p.h"
#include "zuno_editor/editor/label_editor_config_controller.h"
#include "zuno_editor/element/table/table_element_config.h"
#include "zuno_editor/exception/editor_exception.h"

#include <log_util/log_util.h>

#include <QBuffer>
#include <QSaveFile>

#include <utility>

namespace zuno::editor {

namespace {

// The document with each element's current model, taken through its view's controller.
LoadedTemplate currentLabel(const LabelEditorConfigController &controller)
{
    // value() is dereferenced unchecked, so the controller must already hold a config.
    const LabelEditorConfig &config = *controller.value();
    LoadedTemplate label;
    label.width = config.width;
    label.height = config.height;
    label.labelName = config.labelName;
    label.row = config.row;
    label.rowSpace = config.rowSpace;
    label.column = config.column;
    label.columnSpace = config.columnSpace;
    label.background = config.background;
    label.canvasImageUrlList = config.canvasImageUrlList;
    label.recordCanvasImageList = config.recordCanvasImageList;
    label.canvasImageIndex = config.canvasImageIndex;
    label.isPrintBackground = config.isPrintBackground;
    // Element order follows getElementList, and that order is kept for writing and drawing.
    for (const ElementWidgetPtr &view : controller.getElementList()) {
        label.elementConfigList.append(view->controller().value());
    }
    return label;
}

QSizeF imageSizeOf(const LabelEditorConfigController &controller)
{
    const LabelEditorConfig &config = *controller.value();
    // Upload templates always use printPxPoint sizing; other documents use the on-screen canvas
    // size when one is known. Example: a 50 × 30 mm label at 8 px/mm gives 400 × 240.
    if (!controller.isUploadTemplate()) {
        if (const auto shown = controller.canvasSize()) {
            return *shown;
        }
    }
    return {config.width * controller.printPxPoint(), config.height * controller.printPxPoint()};
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

namespace DataModelAppUtils {

QString builderXml(const LabelEditorConfigController &controller, std::optional<qint64> nowMsecs)
{
    // Serialises the current snapshot with the controller's canvas ratio.
    return builderXml(currentLabel(controller), controller.getCanvasRatio(), nowMsecs);
}

void initEditorConfigController(LabelEditorConfigController &controller, const QByteArray &bytes)
{
    const ParsedTemplate parsed = parseTemplate(bytes); // errors here change nothing
    const LoadedTemplate &file = parsed.label;
    // Only the listed label fields are taken from the file.
    controller.setValue(controller.value()->copyWith({.background = file.background,
                                                      .canvasImageUrlList = file.canvasImageUrlList,
                                                      .column = file.column,
                                                      .columnSpace = file.columnSpace,
                                                      .height = file.height,
                                                      .isPrintBackground = file.isPrintBackground,
                                                      .row = file.row,
                                                      .rowSpace = file.rowSpace,
                                                      .width = file.width}));
    ElementReadOptions options = defaultReadOptions(&controller);
    // Elements are read at the canvas ratio, the same one builderXml writes with.
    options.ratio = controller.getCanvasRatio();
    // An error here leaves the label applied and adds no element.
    controller.addConfigList(getElementList(parsed, options));
}

void getEditorConfigControllerWithFilePath(LabelEditorConfigController &controller, const QString &path)
{
    initEditorConfigController(controller, readTemplateBytes(path));
}

} // namespace DataModelAppUtils

namespace FileReadWriteUtils {

QString saveTemplateFile(const LabelEditorConfigController &controller, const QString &path, QString *error)
{
    // Same save path as the template overload, with the snapshot and canvas ratio taken from the
    // controller.
    return saveTemplateFile(currentLabel(controller), controller.getCanvasRatio(), path, error);
}

QCoro::Task<QImage> fetchCanvasPicture(LabelEditorConfigController *controller)
{
    // A null controller is reported as a StateError.
    if (!controller) {
        throw StateError(QStringLiteral("no document to render"));
    }
    auto fetching = fetchCanvasPicture(currentLabel(*controller));
    const QImage picture = co_await fetching;
    co_return picture;
}

QImage renderCanvasImage(const LabelEditorConfigController &controller, const PictureFetcher &fetch)
{
    // With no fetch given, only a local canvas picture can be drawn, because no download is
    // awaited here.
    return renderCanvasImage(currentLabel(controller), imageSizeOf(controller), fetch);
}

QImage renderPrintImage(const LabelEditorConfigController &controller,
                        const PictureFetcher &fetch,
                        double pxPerMm,
                        double symbolDpi,
                        QImage storage)
{
    const LoadedTemplate label = currentLabel(controller);
    // Canvas layout units per millimetre, used to turn layout units into image pixels and printer
    // dots.
    const double unitsPerMm = controller.getCanvasRatio();
    detail::LabelRaster raster;
    if (unitsPerMm > 0) {
        // Example: 12 px/mm from a canvas of 8 units/mm gives unitScale 1.5, and 203 dpi gives 203
        // / 25.4 / 8 ≈ 0.999 dots per unit; a ratio of 0 or less keeps the defaults of 1 and 0.
        raster.unitScale = pxPerMm / unitsPerMm;
        raster.symbolDotsPerUnit = symbolDpi / 25.4 / unitsPerMm;
    }
    // The image is sized from millimetres at pxPerMm, not from the canvas, and storage is moved on
    // so an unshared buffer of that size can be drawn into again.
    return detail::renderLabelImage(label, offscreenImageSize(label, pxPerMm), fetch, {}, raster,
                                    std::move(storage));
}

QCoro::Task<QImage> renderCanvasImage(LabelEditorConfigController *controller)
{
    if (!controller) {
        throw StateError(QStringLiteral("no document to render"));
    }
    // Everything the picture shows is taken now: the owner may close the document while the
    // canvas picture downloads, and the elements are drawn by views of their own.
    const LoadedTemplate label = currentLabel(*controller);
    const QSizeF size = imageSizeOf(*controller);
    auto fetching = fetchCanvasPicture(label);
    const QImage picture = co_await fetching;
    // Drawn from the snapshot taken before the await, with the picture fetched above.
    co_return renderCanvasImage(label, size, fetchedPicture(picture));
}

QCoro::Task<QByteArray> generateCanvasImage(LabelEditorConfigController *controller)
{
    auto rendering = renderCanvasImage(controller);
    const QImage image = co_await rendering;
    // The PNG is encoded only after rendering finishes; a render failure propagates through the
    // await.
    co_return pngBytes(image);
}

QCoro::Task<QString> saveCanvasImage(LabelEditorConfigController *controller, QString path, QString *error)
{
    if (!controller) {
        throw StateError(QStringLiteral("no document to render"));
    }
    const LoadedTemplate label = currentLabel(*controller);
    const QSizeF size = imageSizeOf(*controller);
    QImage picture;
    try {
        // Only fetch errors are caught here, and their reason is passed on without the label-image
        // prefix that the synchronous save adds to render and write errors.
        auto fetching = fetchCanvasPicture(label);
        picture = co_await fetching;
    } catch (const std::exception &e) {
        const QString reason = QString::fromUtf8(e.what());
        LogUtil::d(lcEditor(), QStringLiteral("---->保存图片失败：") + reason);
        if (error) {
            *error = reason;
        }
        co_return QString();
    }
    // Render and write failures are reported by the synchronous overload through error.
    co_return saveCanvasImage(label, size, path, error, fetchedPicture(picture));
}

} // namespace FileReadWriteUtils
} // namespace zuno::editor
