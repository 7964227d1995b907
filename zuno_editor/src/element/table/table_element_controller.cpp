/*
 * Edits a table element. Each structural or size operation runs on the table read as a grid,
 * through changeGrid, and the resulting grid is written back as a new config, so an operation that
 * is refused or cannot run changes nothing. installCells is the other way to publish, replacing
 * the cell list directly without going through the grid.
 */
#include "zuno_editor/element/table/table_element_controller.h"

#include "table_model_grid_p.h"

namespace zuno::editor {

namespace {

// Runs one grid operation on the controller's table and installs the result; a refused or
// abandoned operation, or a table that is no grid, leaves the controller untouched.
template<typename Operation>
void changeGrid(TableElementController &controller, Operation &&operation)
{
    const auto table = controller.config();
    if (!table) {
        return;
    }
    const auto grid = detail::readGrid(*table);
    if (!grid) {
        return;
    }
    const std::optional<TableGridState> result = operation(*grid);
    if (!result) {
        return;
    }
    // writeGrid builds the new table config from the old one and the result, and setValue
    // publishes it once.
    controller.setValue(detail::writeGrid(*table, *result));
}

} // namespace

void TableElementController::addRow()
{
    // The TableGrid function is passed as the operation itself. It must accept the grid and return
    // an optional state, where an empty result means refused.
    changeGrid(*this, TableGrid::addRow);
}

void TableElementController::addColumn()
{
    changeGrid(*this, TableGrid::addColumn);
}

void TableElementController::removeRow()
{
    changeGrid(*this, TableGrid::removeRow);
}

void TableElementController::removeColumn()
{
    changeGrid(*this, TableGrid::removeColumn);
}

void TableElementController::mergeCell()
{
    changeGrid(*this, TableGrid::mergeCell);
}

void TableElementController::splitCell()
{
    changeGrid(*this, TableGrid::splitCell);
}

// This is a strict overlap test that uses no table state. Cells that only touch do not count: a at
// x 0 with width 10 and b at x 10 fail b.x < 10.
bool TableElementController::isContain(const TextElementConfig &a, const TextElementConfig &b) const
{
    return b.x < a.x + a.width && a.x < b.x + b.width && b.y < a.y + a.height
           && a.y < b.y + b.height;
}

void TableElementController::updateTableMultipleChange(bool isMultiple)
{
    // The lambdas copy their arguments and are called at once inside changeGrid.
    changeGrid(*this, [isMultiple](const TableGridState &grid) {
        return TableGrid::updateTableMultipleChange(grid, isMultiple);
    });
}

void TableElementController::updateSize(double width, double height)
{
    changeGrid(*this, [=](const TableGridState &grid) {
        return TableGrid::updateSize(grid, width, height);
    });
}

void TableElementController::updateWidth(double width)
{
    changeGrid(*this, [=](const TableGridState &grid) { return TableGrid::updateWidth(grid, width); });
}

void TableElementController::updateHeight(double height)
{
    changeGrid(*this, [=](const TableGridState &grid) { return TableGrid::updateHeight(grid, height); });
}

void TableElementController::updateXW(double x, double width)
{
    changeGrid(*this, [=](const TableGridState &grid) { return TableGrid::updateXW(grid, x, width); });
}

void TableElementController::updateYH(double y, double height)
{
    changeGrid(*this, [=](const TableGridState &grid) { return TableGrid::updateYH(grid, y, height); });
}

void TableElementController::updateXYWH(double x, double y, double width, double height, OpePointType type)
{
    changeGrid(*this, [=](const TableGridState &grid) {
        return TableGrid::updateXYWH(grid, x, y, width, height, type);
    });
}

void TableElementController::updateColumnWidth(double change)
{
    changeGrid(*this, [=](const TableGridState &grid) {
        return TableGrid::updateColumnWidth(grid, change);
    });
}

void TableElementController::updateRowHeight(double change)
{
    changeGrid(*this, [=](const TableGridState &grid) {
        return TableGrid::updateRowHeight(grid, change);
    });
}

void TableElementController::updateLineWidth(double change)
{
    changeGrid(*this, [=](const TableGridState &grid) {
        return TableGrid::updateLineWidth(grid, change);
    });
}

// Only the cell list and shouldAddRecords are patched, and every other table field is carried over
// by copyWith. With no table, nothing is published.
void TableElementController::installCells(const QList<TextElementConfigPtr> &cells, bool shouldAddRecords)
{
    const auto table = config();
    if (!table) {
        return;
    }
    TableElementPatch patch;
    patch.textList = cells;
    patch.shouldAddRecords = shouldAddRecords;
    setValue(table->copyWith(patch));
}

} // namespace zuno::editor
