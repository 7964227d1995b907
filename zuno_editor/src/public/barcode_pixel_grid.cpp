/*
 * Works out how many device pixels one painter unit covers, and fills barcode module rectangles so
 * their edges fall on whole device pixels. pixelGridOf reads the scale from the painter's device
 * transform. It gives no grid when the painter is turned by other than quarter turns, sheared or
 * projected. symbolGridOf lets an active SymbolDotGrid replace that scale with printer dots.
 * fillSymbolModules chooses between two fills: snapping through fillOnPixelGrid, or one
 * antialiased path, depending on whether a printer dot covers a whole number of device pixels.
 */
#include "barcode_pixel_grid_p.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>

namespace zuno::editor::detail {

namespace {

constexpr double Epsilon = 1e-9;

bool isAxisAligned(const QTransform &t)
{
    if (t.type() == QTransform::TxProject) {
        return false;
    }
    // Zero off-diagonal terms allow only scaling and mirroring. Zero diagonal terms mean a 90 or
    // 270 degree turn, where the axes swap.
    const bool straight = std::abs(t.m12()) < Epsilon && std::abs(t.m21()) < Epsilon;
    const bool quarterTurn = std::abs(t.m11()) < Epsilon && std::abs(t.m22()) < Epsilon;
    return straight || quarterTurn;
}

} // namespace

PixelGrid pixelGridOf(const QPainter &painter)
{
    const QTransform t = painter.deviceTransform();
    if (!isAxisAligned(t)) {
        return {};
    }
    // Each value is the length of a mapped unit axis. Example: scale 2 turned by 90 degrees gives
    // m11 0 and m12 2, so x is 2.
    return {std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22())};
}

PixelGrid symbolGridOf(const QPainter &painter)
{
    const double dots = SymbolDotGrid::current();
    if (dots > 0) {
        return {dots, dots};
    }
    return pixelGridOf(painter);
}

void fillSymbolModules(QPainter &painter, const std::vector<QRectF> &rects, const QColor &color)
{
    const double dots = SymbolDotGrid::current();
    const PixelGrid device = pixelGridOf(painter);
    if (dots > 0 && device.x > 0) {
        const double pixelsPerDot = device.x / dots;
        // Only the x axis is tested. Example: 3 device pixels and 2 dots per unit give 1.5 pixels
        // per dot, which is not whole, so the path is used. 4 and 2 give 2, which falls through to
        // snapping.
        if (std::round(pixelsPerDot) < 1 || std::abs(pixelsPerDot - std::round(pixelsPerDot)) > 1e-6) {
            // One path, so that neighbouring modules show no seam between them.
            QPainterPath modules;
            for (const QRectF &r : rects) {
                modules.addRect(r);
            }
            modules.setFillRule(Qt::WindingFill);
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.fillPath(modules, color);
            painter.restore();
            return;
        }
    }
    fillOnPixelGrid(painter, rects, color);
}

void fillOnPixelGrid(QPainter &painter, const std::vector<QRectF> &rects, const QColor &color)
{
    const QTransform t = painter.deviceTransform();
    if (!isAxisAligned(t)) {
        for (const QRectF &r : rects) {
            painter.fillRect(r, color);
        }
        return;
    }
    // Every edge is a whole number of device pixels away from the layout origin; shifting the
    // origin onto the grid first keeps the rounding of all edges the same.
    const QPointF origin = t.map(QPointF(0, 0));
    const QPointF shift(std::round(origin.x()) - origin.x(), std::round(origin.y()) - origin.y());

    painter.save();
    painter.resetTransform();
    // After resetTransform, deviceTransform holds only the mapping outside the painter's own
    // transforms. Setting the world transform to its inverse makes the whole mapping the identity,
    // so the snapped rectangles are drawn in device pixels.
    painter.setWorldTransform(painter.deviceTransform().inverted());
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const QRectF &r : rects) {
        const QRectF d = t.mapRect(r).translated(shift);
        const QRectF snapped(QPointF(std::round(d.left()), std::round(d.top())),
                             QPointF(std::round(d.right()), std::round(d.bottom())));
        if (snapped.width() > 0 && snapped.height() > 0) {
            painter.fillRect(snapped, color);
        }
    }
    painter.restore();
}

} // namespace zuno::editor::detail
