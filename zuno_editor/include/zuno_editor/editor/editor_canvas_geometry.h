#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <array>

namespace zuno::editor {

/// Where the label box sits in the canvas area and at which zoom it is drawn. A canvas point p
/// (element geometry) is drawn at c + zoom × (p + pan − c), c being the centre of the label box.
struct CanvasPlacement
{
    double canvasWidth = 0;
    double canvasHeight = 0;
    double panX = 0;
    double panY = 0;
    double zoom = 1;

    QPointF centre() const { return QPointF(canvasWidth / 2, canvasHeight / 2); }
    /// Canvas pixels → area pixels.
    QPointF toArea(const QPointF &canvasPoint) const;
    /// Area pixels → canvas pixels.
    QPointF toCanvas(const QPointF &areaPoint) const;
    /// The painter transform that draws canvas pixels into the area.
    QTransform transform() const;
    /// Area position of the horizontal ruler's start (x) and the vertical ruler's start (y):
    /// the label box's left and top edges as drawn.
    QPointF rulerOrigin() const;
};

/// The eight resize handles of an element's box.
enum class EditorHandle { T, L, R, B, TL, TR, BL, BR };

namespace EditorCanvasGeometry {

/// Margin around the label box on every side of the canvas area.
inline constexpr double canvasPadding = 20;
/// How far an element's rectangle reaches past its box for pointer hits.
inline constexpr double elementHitMargin = 10;
/// Half the side of a handle square at zoom 1, before the tolerance is added.
inline constexpr double handleHalfSide = 8;

/// Fits a label of the given millimetre size into the available area: as wide as the area less
/// the padding, or as high when that would overflow; centred across, 20 pixels from the top; the
/// zoom is the document's scale.
CanvasPlacement fit(const QSizeF &available, double labelWidthMm, double labelHeightMm,
                    double scale);

/// The same canvas at another zoom, centred across and 20 pixels from the top as a fit places it.
CanvasPlacement rezoom(CanvasPlacement placement, const QSizeF &available, double scale);

/// Half-open containment: left ≤ x < right and top ≤ y < bottom.
bool containsPoint(const QRectF &rect, const QPointF &point);

/// An element's box as drawn at the given zoom, from its window origin.
QRectF scaledBox(const QPointF &windowOrigin, const QSizeF &size, double zoom);

/// The rectangle that catches pointer hits for an element box: grown by 10 on every side.
QRectF elementRect(const QRectF &windowBox);

/// The centre of a handle on a box.
QPointF handleCentre(const QRectF &box, EditorHandle handle);

/// The square in which a press grabs a handle: 8 × scale to each side of the handle's centre,
/// grown by the tolerance.
QRectF handleSquare(const QRectF &box, EditorHandle handle, double scale, double tolerance);

/// The handles in the order in which a press on any of them is looked for.
inline constexpr std::array<EditorHandle, 8> anyHandleOrder = {EditorHandle::B,
                                                               EditorHandle::R,
                                                               EditorHandle::L,
                                                               EditorHandle::T,
                                                               EditorHandle::TL,
                                                               EditorHandle::TR,
                                                               EditorHandle::BL,
                                                               EditorHandle::BR};
/// The handles in the order in which a drag start tries them on a selected element.
inline constexpr std::array<EditorHandle, 8> dragHandleOrder = {EditorHandle::T,
                                                                EditorHandle::L,
                                                                EditorHandle::R,
                                                                EditorHandle::B,
                                                                EditorHandle::TL,
                                                                EditorHandle::TR,
                                                                EditorHandle::BL,
                                                                EditorHandle::BR};

/// Whether a selection box takes an element: the two rectangles share a positive area. Touching
/// edges do not count, and the element need not lie inside the box.
bool overlapsStrictly(const QRectF &box, const QRectF &element);

} // namespace EditorCanvasGeometry

} // namespace zuno::editor
