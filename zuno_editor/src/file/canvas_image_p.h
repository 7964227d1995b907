#pragma once

#include "zuno_editor/element/base/base_element_widget.h"
#include "zuno_editor/file/file_read_write_utils.h"

#include <functional>

namespace zuno::editor::detail {

/// The view that paints a model; a fresh one from the model when not given.
using ViewLookup = std::function<ElementWidgetPtr(const BaseElementConfig &)>;

/// renderCanvasImage with the views of a document controller.
QImage renderLabelImage(const LoadedTemplate &label,
                        QSizeF imageSize,
                        const FileReadWriteUtils::PictureFetcher &fetch,
                        const ViewLookup &viewFor);

/// Renders a PNG with `render` and writes it atomically to `path`. Returns the path, or "" with
/// the reason in `reason` when rendering or writing failed.
QString writeCanvasPng(const std::function<QByteArray()> &render, const QString &path, QString &reason);

} // namespace zuno::editor::detail
