/*
 * Maps points between canvas coordinates and the drawing area, where the canvas is panned and then
 * scaled by zoom about its centre, and places a label's canvas in the space available. fit sizes
 * the canvas to the label's aspect inside the padding, while rezoom only re-centres and sets the
 * zoom. The other functions build hit boxes and handle squares in window coordinates.
 */
#include "zuno_editor/editor/editor_canvas_geometry.h"

namespace zuno::editor {

// Pans first, then scales about the centre. With centre (100, 50), zoom 2 and pan (10, 0), the
// canvas point (100, 50) lands at (120, 50).
QPointF CanvasPlacement::toArea(const QPointF &canvasPoint) const
{
    const QPointF c = centre();
    return c + zoom * (canvasPoint + QPointF(panX, panY) - c);
}

// Undoes toArea in reverse order: it removes the zoom about the centre, then the pan.
QPointF CanvasPlacement::toCanvas(const QPointF &areaPoint) const
{
    const QPointF c = centre();
    return (areaPoint - c) / zoom + c - QPointF(panX, panY);
}

// Qt applies the last call to a point first: the point is shifted by pan minus centre, scaled,
// then shifted by the centre, which is the same mapping as toArea.
QTransform CanvasPlacement::transform() const
{
    const QPointF c = centre();
    QTransform t;
    t.translate(c.x(), c.y());
    t.scale(zoom, zoom);
    t.translate(panX - c.x(), panY - c.y());
    return t;
}

// Where canvas (0, 0) falls after panning and zooming about the middle of the canvas box. With
// zoom 0.5, panX 40 and width 200, x is 20 + 50 = 70.
QPointF CanvasPlacement::rulerOrigin() const
{
    return QPointF(zoom * panX + (canvasWidth - canvasWidth * zoom) / 2,
                   zoom * panY + (canvasHeight - canvasHeight * zoom) / 2);
}

namespace EditorCanvasGeometry {

CanvasPlacement fit(const QSizeF &available, double labelWidthMm, double labelHeightMm,
                    double scale)
{
    CanvasPlacement placement;
    // Width is filled first; if that gives too tall a canvas, the height is fitted instead. With
    // 460 by 260 of room inside the padding and a 40 by 30 mm label, the width-first height of 345
    // is too tall, so the height becomes 260 and the width about 346.7.
    const double aspect = labelWidthMm / labelHeightMm;
    placement.canvasWidth = available.width() - 2 * canvasPadding;
    placement.canvasHeight = placement.canvasWidth / aspect;
    if (placement.canvasHeight > available.height() - 2 * canvasPadding) {
        placement.canvasHeight = available.height() - 2 * canvasPadding;
        placement.canvasWidth = placement.canvasHeight * aspect;
    }
    // Centred horizontally, while the top always sits at the padding rather than being centred
    // vertically.
    placement.panX = (available.width() - placement.canvasWidth) / 2;
    placement.panY = canvasPadding;
    placement.zoom = scale;
    return placement;
}

// Keeps the canvas size from the last fit; the pan is reset and the zoom replaced, so any earlier
// pan is lost.
CanvasPlacement rezoom(CanvasPlacement placement, const QSizeF &available, double scale)
{
    placement.panX = (available.width() - placement.canvasWidth) / 2;
    placement.panY = canvasPadding;
    placement.zoom = scale;
    return placement;
}

// Half-open: a point on the right or bottom edge is outside, so two rectangles that share an edge
// never both contain it.
bool containsPoint(const QRectF &rect, const QPointF &point)
{
    return rect.left() <= point.x() && point.x() < rect.right() && rect.top() <= point.y()
           && point.y() < rect.bottom();
}

QRectF scaledBox(const QPointF &windowOrigin, const QSizeF &size, double zoom)
{
    return QRectF(windowOrigin, size * zoom);
}

QRectF elementRect(const QRectF &windowBox)
{
    return windowBox.adjusted(-elementHitMargin, -elementHitMargin, elementHitMargin,
                              elementHitMargin);
}

QPointF handleCentre(const QRectF &box, EditorHandle handle)
{
    const double midX = box.left() + box.width() / 2;
    const double midY = box.top() + box.height() / 2;
    switch (handle) {
    case EditorHandle::T:
        return QPointF(midX, box.top());
    case EditorHandle::L:
        return QPointF(box.left(), midY);
    case EditorHandle::R:
        return QPointF(box.right(), midY);
    case EditorHandle::B:
        return QPointF(midX, box.bottom());
    case EditorHandle::TL:
        return box.topLeft();
    case EditorHandle::TR:
        return box.topRight();
    case EditorHandle::BL:
        return box.bottomLeft();
    case EditorHandle::BR:
        return box.bottomRight();
    }
    // Reached only for a value outside the eight handles listed.
    return box.topLeft();
}

QRectF handleSquare(const QRectF &box, EditorHandle handle, double scale, double tolerance)
{
    // The half side grows with scale, but tolerance is added unscaled.
    const double half = handleHalfSide * scale + tolerance;
    const QPointF c = handleCentre(box, handle);
    return QRectF(c.x() - half, c.y() - half, 2 * half, 2 * half);
}

// Touching edges do not count: a box that ends exactly where the element begins does not overlap
// it.
bool overlapsStrictly(const QRectF &box, const QRectF &element)
{
    return box.right() > element.left() && box.left() < element.right()
           && box.bottom() > element.top() && box.top() < element.bottom();
}

} // namespace EditorCanvasGeometry

} // namespace zuno::editor
