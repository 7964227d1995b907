#pragma once

#include "zuno_editor/element/base/base_element_widget.h"
#include "zuno_editor/file/file_read_write_utils.h"

#include <functional>

namespace zuno::editor::detail {

/// The view that paints a model; a fresh one from the model when not given.
using ViewLookup = std::function<ElementWidgetPtr(const BaseElementConfig &)>;

/// How element geometry maps onto the image: `unitScale` image pixels per layout unit, and the
/// printer dots per layout unit that symbol modules are whole numbers of (0: the image's pixels).
struct LabelRaster
{
    double unitScale = 1;
    double symbolDotsPerUnit = 0;
};

/// Printer dots of `dpi` per layout unit for a label `widthMm` wide drawn `widthUnits` wide;
/// 0 when the label has no width.
double symbolDotsPerUnit(double widthMm, double widthUnits, double dpi);

/// renderCanvasImage with the views of a document controller, drawn into `storage` when that
/// is an image of the size and format held nowhere else (see renderPrintImage).
QImage renderLabelImage(const LoadedTemplate &label,
                        QSizeF imageSize,
                        const FileReadWriteUtils::PictureFetcher &fetch,
                        const ViewLookup &viewFor,
                        LabelRaster raster,
                        QImage storage = {});

/// Renders a PNG with `render` and writes it atomically to `path`. Returns the path, or "" with
/// the reason in `reason` when rendering or writing failed.
QString writeCanvasPng(const std::function<QByteArray()> &render, const QString &path, QString &reason);

} // namespace zuno::editor::detail
