#pragma once

#include "zuno_editor/element/table/table_element_config.h"
#include "zuno_editor/element/table/table_grid.h"

#include <optional>

namespace zuno::editor::detail {

/// The table as a grid; nothing when a cell's locations are unset or unreadable.
std::optional<TableGridState> readGrid(const TableElementConfig &table);
/// The cells of `grid` as models: unchanged cells keep their model, changed ones are copies of
/// it, new ones are new cells of the table's document.
QList<TextElementConfigPtr> writeCells(const TableElementConfig &table, const TableGridCells &grid);
/// A copy of the table with the grid's cells, box and line width.
TableElementConfigPtr writeGrid(const TableElementConfig &table, const TableGridState &grid);

} // namespace zuno::editor::detail
