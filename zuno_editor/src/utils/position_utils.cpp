/*
 * Finds the bounding edges of a group of element views. The edges are the leftmost x, the
 * rightmost x + width, the topmost y and the bottommost y + height, each read from a view's
 * controller value. One template folds an edge accessor over the list with min or max.
 */
#include "zuno_editor/utils/position_utils.h"

#include "zuno_editor/element/base/base_element_config.h"
#include "zuno_editor/exception/editor_exception.h"

#include <algorithm>

namespace zuno::editor::PositionUtils {

namespace {

template<typename Edge, typename Better>
double extent(const QList<ElementWidgetPtr> &views, Edge edge, Better better)
{
    // An empty list has no bounds, so this throws StateError instead of returning a value.
    if (views.isEmpty()) {
        throw StateError(QStringLiteral("No element"));
    }
    // The first view seeds the result; the loop reads it again, which min and max leave unchanged.
    double result = edge(*views.first()->controller().value());
    for (const ElementWidgetPtr &view : views) {
        result = better(result, edge(*view->controller().value()));
    }
    return result;
}

double lower(double a, double b)
{
    return std::min(a, b);
}
double higher(double a, double b)
{
    return std::max(a, b);
}

} // namespace

double getMinX(const QList<ElementWidgetPtr> &views)
{
    return extent(views, [](const BaseElementConfig &m) { return m.x; }, lower);
}

double getMaxX(const QList<ElementWidgetPtr> &views)
{
    // Views at x 10 with width 50 and at x 40 with width 5 give max(60, 45) = 60.
    return extent(views, [](const BaseElementConfig &m) { return m.x + m.width; }, higher);
}

double getMinY(const QList<ElementWidgetPtr> &views)
{
    return extent(views, [](const BaseElementConfig &m) { return m.y; }, lower);
}

double getMaxY(const QList<ElementWidgetPtr> &views)
{
    return extent(views, [](const BaseElementConfig &m) { return m.y + m.height; }, higher);
}

} // namespace zuno::editor::PositionUtils
