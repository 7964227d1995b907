/*
 * Turns a painter path into dashes. Each contour is flattened into a polyline, then cut into
 * pieces of dashLength that start every dashLength plus gapLength along it, and each piece becomes
 * a separate sub-path. A pattern that is invalid, or that would make too many dashes, returns the
 * input path unchanged. The LineType overload forwards only dashed types.
 */
#include "zuno_editor/public/dotted_line_path.h"

#include <QLineF>
#include <QPolygonF>

#include <cmath>
#include <vector>

namespace zuno::editor::DottedLinePath {

namespace {

// Segments per cubic curve; a quarter circle of radius 100 is then followed within 0.01 px.
constexpr int curveSteps = 48;
// A pattern that would make more dashes than this is drawn solid instead.
constexpr double maxDashes = 1e6;

QPointF cubicPoint(const QPointF &p0, const QPointF &c1, const QPointF &c2, const QPointF &p1,
                   double t)
{
    const double u = 1 - t;
    // This is the Bernstein form of a cubic Bézier: t = 0 gives p0 and t = 1 gives p1.
    return u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p1;
}

// The contours of a path as polylines (curves flattened finely).
std::vector<QPolygonF> contours(const QPainterPath &path)
{
    std::vector<QPolygonF> result;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // An element with no move-to before it still starts a contour, at its own point.
        if (e.isMoveTo() || result.empty()) {
            result.emplace_back();
            result.back() << QPointF(e.x, e.y);
            if (e.isMoveTo()) {
                continue;
            }
        }
        if (e.isLineTo()) {
            result.back() << QPointF(e.x, e.y);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPointF p0 = result.back().last();
            const QPointF c1(e.x, e.y);
            const QPointF c2(path.elementAt(i + 1).x, path.elementAt(i + 1).y);
            const QPointF p1(path.elementAt(i + 2).x, path.elementAt(i + 2).y);
            // Stepping starts at 1 because p0 is already the polyline's last point.
            for (int s = 1; s <= curveSteps; ++s) {
                result.back() << cubicPoint(p0, c1, c2, p1, double(s) / curveSteps);
            }
            // This skips the two data elements the curve has used.
            i += 2;
        }
    }
    return result;
}

double polylineLength(const QPolygonF &poly)
{
    double length = 0;
    for (int i = 1; i < poly.size(); ++i) {
        length += QLineF(poly[i - 1], poly[i]).length();
    }
    return length;
}

// Adds the piece of the polyline between distances from and to as a new sub-path.
void addPiece(QPainterPath &out, const QPolygonF &poly, double from, double to)
{
    double walked = 0;
    bool started = false;
    for (int i = 1; i < poly.size(); ++i) {
        const QLineF seg(poly[i - 1], poly[i]);
        const double len = seg.length();
        const double segStart = walked;
        const double segEnd = walked + len;
        walked = segEnd;
        // Segments ending before the piece starts are skipped, as are zero-length ones, which
        // would divide by zero below.
        if (segEnd < from || len == 0) {
            continue;
        }
        if (!started) {
            // For a segment spanning distances 0 to 10 with from = 4, the piece starts at 0.4 of
            // the way along it.
            out.moveTo(seg.pointAt((from - segStart) / len));
            started = true;
        }
        if (segEnd >= to) {
            out.lineTo(seg.pointAt((to - segStart) / len));
            return;
        }
        // The piece runs past this segment, so the segment's whole end point is added.
        out.lineTo(poly[i]);
    }
}

} // namespace

QPainterPath getDottedLinePath(const QPainterPath &path, double dashLength, double gapLength)
{
    const double period = dashLength + gapLength;
    // NaN or infinite values, negative lengths and a zero period are rejected; a zero period would
    // also keep the dash loop from advancing.
    if (!std::isfinite(period) || dashLength < 0 || gapLength < 0 || period <= 0) {
        return path;
    }
    QPainterPath out;
    for (const QPolygonF &poly : contours(path)) {
        const double length = polylineLength(poly);
        // A contour 3e6 px long with a period of 2 needs 1.5e6 dashes, so the whole input path is
        // returned and any contours already cut are discarded.
        if (length / period > maxDashes) {
            return path;
        }
        // With dash 4, gap 2 and length 15, the pieces are 0–4, 6–10 and 12–15, the last one
        // clipped by the min.
        for (double d = 0; d < length; d += period) {
            addPiece(out, poly, d, std::min(d + dashLength, length));
        }
    }
    return out;
}

QPainterPath getDottedLinePath(const QPainterPath &path, const LineType &lineType)
{
    // Solid types pass through untouched.
    if (!lineType.isDashed()) {
        return path;
    }
    return getDottedLinePath(path, lineType.dashLength, lineType.gapLength);
}

} // namespace zuno::editor::DottedLinePath
