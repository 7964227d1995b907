/*
 * Sets a line element's stroke width and publishes it. The width is clamped to 1–20, and a
 * horizontal or vertical line's box is kept as thick as its stroke.
 */
#include "zuno_editor/element/line/line_element_controller.h"

#include <log_util/log_util.h>

#include <algorithm>

namespace zuno::editor {

void LineElementController::updateLineWidth(double width)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateLineWidth -> lineWidth: %1").arg(width));
    const double v = std::clamp(width, 1.0, 20.0);
    const LineElementConfigPtr c = config();
    // Width 25 becomes 20. A horizontal line's height or a vertical line's width is also set to
    // it, and other directions change only lineWidth.
    switch (c->lineDirection) {
    case LineDirection::Horizontal:
        setValue(c->copyWith({.height = v, .lineWidth = v}));
        break;
    case LineDirection::Vertical:
        setValue(c->copyWith({.width = v, .lineWidth = v}));
        break;
    default:
        setValue(c->copyWith({.lineWidth = v}));
        break;
    }
}

} // namespace zuno::editor
