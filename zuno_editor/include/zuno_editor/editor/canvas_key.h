#pragma once

#include <QPointF>
#include <QSizeF>

namespace zuno::editor {

/// The label box of an editor canvas. Each document controller knows the one canvas attached to
/// it (`LabelEditorConfigController::attachCanvas`) and reads its canvas size (and from it the
/// canvas ratio) and maps element boxes to window pixels for hit tests through it; another
/// canvas on screen (a preview, a thumbnail) never changes what a controller sees.
class CanvasKey
{
public:
    /// Size of the label box in unscaled canvas pixels.
    virtual QSizeF canvasBoxSize() const = 0;
    /// Where a canvas point is drawn, in window pixels.
    virtual QPointF canvasToWindow(const QPointF &canvasPoint) const = 0;
    /// The zoom at which the canvas is drawn.
    virtual double canvasZoom() const = 0;

protected:
    CanvasKey() = default;
    virtual ~CanvasKey() = default;
    CanvasKey(const CanvasKey &) = delete;
    CanvasKey &operator=(const CanvasKey &) = delete;
};

} // namespace zuno::editor
