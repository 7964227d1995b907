#pragma once

#include "zuno_editor/public/line_type.h"

#include <QPainterPath>

namespace zuno::editor {

/// Cuts a path into dashes measured along its contour: from distance 0, each dash is the piece
/// of the contour from d to d + dash (cut short at the contour's end), then d advances by dash +
/// gap. Each dash is its own sub-path; curves are followed, so a rounded corner is dashed by its
/// arc length. The given path is not changed.
namespace DottedLinePath {

QPainterPath getDottedLinePath(const QPainterPath &path, double dashLength, double gapLength);
/// The dashes of a dashed line type (a solid type returns the path as it is).
QPainterPath getDottedLinePath(const QPainterPath &path, const LineType &lineType);

} // namespace DottedLinePath

} // namespace zuno::editor
