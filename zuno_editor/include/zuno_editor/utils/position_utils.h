#pragma once

#include "zuno_editor/element/base/base_element_widget.h"

#include <QList>

namespace zuno::editor::PositionUtils {

/// Extents of a set of element views, read from each view's current model, in canvas pixels.
/// An empty list has no extent: StateError.
double getMinX(const QList<ElementWidgetPtr> &views);
double getMaxX(const QList<ElementWidgetPtr> &views);
double getMinY(const QList<ElementWidgetPtr> &views);
double getMaxY(const QList<ElementWidgetPtr> &views);

} // namespace zuno::editor::PositionUtils
