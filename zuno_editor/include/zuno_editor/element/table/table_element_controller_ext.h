#pragma once

#include "zuno_editor/element/table/table_element_config.h"

#include <QPointF>
#include <QRectF>

namespace zuno::editor {

class CanvasKey;
class TableElementController;

/// Further operations on a table's controller and its cell lists: the size of the grid, the
/// spreading of a box change over columns or rows, the clicked cell and the carrying over of one
/// cell's data sources to the other selected cells.
namespace TableElementControllerExt {

/// The largest start row (column) over all cells, hidden ones included; 0 for no cells or for a
/// table whose locations cannot be read.
int getMaxRow(const TableElementController &controller);
int getMaxColumn(const TableElementController &controller);

/// `cells` with the table's box width (height) changed to the new value, spread over the
/// columns of an upright table or the rows of a turned one (the other axis for the height).
/// The cells unchanged when they cannot be read as a grid or the box is too small to scale.
QList<TextElementConfigPtr> leftRightUpdateCell(const TableElementController &controller,
                                                const QList<TextElementConfigPtr> &cells,
                                                double newWidth);
QList<TextElementConfigPtr> topBottomUpdateCell(const TableElementController &controller,
                                                const QList<TextElementConfigPtr> &cells,
                                                double newHeight);

/// The shown cell under `pointer` (window pixels) for the table drawn with its box's top-left
/// corner at `topLeft` (window pixels) and scaled by `zoom`; nullptr on a line or outside.
TextElementConfigPtr getClickCellTextElementConfig(const TableElementController &controller,
                                                   double zoom,
                                                   const QPointF &topLeft,
                                                   const QPointF &pointer);
/// The same on the canvas that is shown: its zoom, and where it draws the table's corner.
TextElementConfigPtr getClickCellTextElementConfig(const TableElementController &controller,
                                                   const CanvasKey &canvas,
                                                   const QPointF &pointer);

/// The smallest upright rectangle holding `rect` turned by `angle` degrees about `centre`.
QRectF rotateRectAroundPoint(const QRectF &rect, const QPointF &centre, double angle);

/// `cells` where every selected cell whose first source has the type of `cell`'s first source
/// takes `cell`'s sources (the cell of the list with `cell`'s key counts, so `cell` may be an
/// older copy). Throws StateError when that cell is not in the list, or when it has no source
/// while a selected cell has one.
QList<TextElementConfigPtr> batchSelectConfig(const QList<TextElementConfigPtr> &cells,
                                              const TextElementConfig &cell);

} // namespace TableElementControllerExt
} // namespace zuno::editor
