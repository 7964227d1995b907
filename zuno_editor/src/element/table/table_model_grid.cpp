/*
 * Converts between a table model and its TableGridState. readGrid copies the box fields and turns
 * each text cell into a grid cell, remembering its list index. writeCells and writeGrid go the
 * other way: each grid cell is matched to its old model by that index and patched only where it
 * differs, and a negative index creates a new cell. A grid made by readGrid and edited by the
 * TableGrid functions can then be written back with writeGrid.
 */
#include "table_model_grid_p.h"

#include "zuno_editor/utils/table_element_utils.h"

namespace zuno::editor::detail {

std::optional<TableGridState> readGrid(const TableElementConfig &table)
{
    TableGridState grid;
    grid.lineWidth = table.lineWidth;
    grid.x = table.x;
    grid.y = table.y;
    grid.width = table.width;
    grid.height = table.height;
    grid.minWidth = table.minWidth;
    grid.minHeight = table.minHeight;
    grid.rotate = table.rotate;
    grid.isMultiple = table.isMultiple;
    // An empty text list gives a grid with no cells.
    grid.cells.reserve(table.textList.size());
    for (qsizetype i = 0; i < table.textList.size(); ++i) {
        const TextElementConfig &cell = *table.textList[i];
        if (!cell.locationStart || !cell.locationEnd) {
            return std::nullopt;
        }
        // The list index becomes the cell's source index, which writeCells uses to find the old
        // model again.
        auto gridCell = TableGrid::makeCell(static_cast<int>(i), *cell.locationStart,
                                            *cell.locationEnd,
                                            QRectF(cell.x, cell.y, cell.width, cell.height),
                                            cell.isShow, cell.isSelected);
        // A single unreadable cell rejects the whole table, so no partial grid is returned.
        if (!gridCell) {
            return std::nullopt;
        }
        grid.cells.append(std::move(*gridCell));
    }
    return grid;
}

QList<TextElementConfigPtr> writeCells(const TableElementConfig &table, const TableGridCells &grid)
{
    QList<TextElementConfigPtr> cells;
    cells.reserve(grid.size());
    for (const TableGridCell &g : grid) {
        // A negative source index marks a cell with no model yet. It is built from the grid values
        // in the table's document.
        if (g.sourceIndex < 0) {
            auto cell = TableElementUtils::getTextElementConfig(g.x, g.y, g.width, g.height,
                                                                g.locationStart, g.locationEnd,
                                                                table.editorConfigController,
                                                                g.isShow);
            // The selection is applied by patching the new cell after it is built.
            if (g.isSelected) {
                TextElementPatch patch;
                patch.isSelected = true;
                cell = cell->copyWith(patch);
            }
            cells.append(cell);
            continue;
        }
        // sourceIndex indexes the same textList that readGrid read, so the table passed here must
        // be that table.
        const TextElementConfigPtr &old = table.textList[g.sourceIndex];
        TextElementPatch patch;
        bool changed = false;
        // Only a field that differs is put into the patch and marks the cell as changed.
        auto set = [&changed](auto &field, const auto &oldValue, const auto &newValue) {
            if (oldValue != newValue) {
                field = newValue;
                changed = true;
            }
        };
        set(patch.x, old->x, g.x);
        set(patch.y, old->y, g.y);
        set(patch.width, old->width, g.width);
        set(patch.height, old->height, g.height);
        set(patch.isShow, old->isShow, g.isShow);
        set(patch.isSelected, old->isSelected, g.isSelected);
        set(patch.locationEnd, old->locationEnd.value_or(QString()), g.locationEnd);
        // An unchanged cell keeps its old model object, not a copy.
        cells.append(changed ? old->copyWith(patch) : old);
    }
    return cells;
}

TableElementConfigPtr writeGrid(const TableElementConfig &table, const TableGridState &grid)
{
    // Rotation and minimum sizes are not patched, so the table keeps its own values for them.
    TableElementPatch patch;
    patch.x = grid.x;
    patch.y = grid.y;
    patch.width = grid.width;
    patch.height = grid.height;
    patch.lineWidth = grid.lineWidth;
    patch.isMultiple = grid.isMultiple;
    patch.textList = writeCells(table, grid.cells);
    return table.copyWith(patch);
}

} // namespace zuno::editor::detail
