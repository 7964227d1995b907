#pragma once

#include <QPointF>
#include <QSizeF>

namespace zuno::editor {

/// The label box of the editor canvas that is on screen. There is one such key for the whole
/// process, so at most one canvas is shown at a time: the document controller reads the canvas
/// size (and from it the canvas ratio) through it, and hit tests map element boxes to window
/// pixels through it. `mounted()` is null while no canvas is shown.
class CanvasKey
{
public:
    /// The shown canvas, or nullptr.
    static CanvasKey *mounted();

    /// Size of the label box in unscaled canvas pixels.
    virtual QSizeF canvasBoxSize() const = 0;
    /// Where a canvas point is drawn, in window pixels.
    virtual QPointF canvasToWindow(const QPointF &canvasPoint) const = 0;
    /// The zoom at which the canvas is drawn.
    virtual double canvasZoom() const = 0;

protected:
    CanvasKey() = default;
    virtual ~CanvasKey();
    CanvasKey(const CanvasKey &) = delete;
    CanvasKey &operator=(const CanvasKey &) = delete;

    /// Makes this the shown canvas (replacing any other).
    void mountCanvasKey();
    /// Forgets this canvas if it is the shown one.
    void unmountCanvasKey();
};

} // namespace zuno::editor
