#pragma once

#include "zuno_editor/element/table/table_grid.h"

#include <optional>
#include <vector>

namespace zuno::editor::TableGrid {

/// Where a column (row) starts and how wide (high) it is.
struct Span
{
    double start = 0;
    double size = 0;
};

/// The columns and rows as their unmerged cells give them (the last such cell in list order
/// counts); nothing for a column or row without an unmerged cell.
struct GridLines
{
    std::vector<std::optional<Span>> columns;
    std::vector<std::optional<Span>> rows;
};

GridLines recordGridLines(const TableGridCells &cells);

} // namespace zuno::editor::TableGrid
