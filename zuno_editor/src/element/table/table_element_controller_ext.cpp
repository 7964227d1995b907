/*
 * Gives callers access to a TableElementController's table through the TableGrid model. Each
 * function reads the controller's config, sometimes with a replaced cell list, into a
 * TableGridState, runs a TableGrid query or edit on it, and where needed writes the result back as
 * text cell configs. When a read fails, because there is no config or detail::readGrid cannot
 * build a grid, the answer is neutral: 0 for the highest row or column, nullptr for a click, and
 * the caller's own cells for a resize. Click hit-testing builds its grid from the cells'
 * rectangles alone. batchSelectConfig works on a plain cell list.
 */
#include "zuno_editor/element/table/table_element_controller_ext.h"

#include "zuno_editor/editor/canvas_key.h"
#include "zuno_editor/element/table/table_element_controller.h"
#include "zuno_editor/exception/editor_exception.h"

#include "table_model_grid_p.h"

namespace zuno::editor::TableElementControllerExt {

namespace {

// Gives nothing when the controller has no config, or when detail::readGrid cannot build a grid
// from it.
std::optional<TableGridState> gridOf(const TableElementController &controller)
{
    const auto table = controller.config();
    return table ? detail::readGrid(*table) : std::nullopt;
}

// The table of `controller` with `cells` in place of its own, read as a grid.
std::optional<std::pair<TableElementConfigPtr, TableGridState>>
gridWithCells(const TableElementController &controller, const QList<TextElementConfigPtr> &cells)
{
    const auto table = controller.config();
    if (!table) {
        return std::nullopt;
    }
    // Only the cell list is patched; every other table field comes from the controller's config.
    TableElementPatch patch;
    patch.textList = cells;
    auto withCells = table->copyWith(patch);
    auto grid = detail::readGrid(*withCells);
    if (!grid) {
        return std::nullopt;
    }
    return std::pair{withCells, *grid};
}

// Runs `spread` on the grid of the table holding `cells` and writes its result back as cells. If
// reading fails, or `spread` returns nothing, the caller's `cells` come back unchanged.
template<typename Spread>
QList<TextElementConfigPtr> spreadCells(const TableElementController &controller,
                                        const QList<TextElementConfigPtr> &cells,
                                        Spread &&spread)
{
    const auto read = gridWithCells(controller, cells);
    if (!read) {
        return cells;
    }
    const auto spreadGrid = spread(read->second);
    return spreadGrid ? detail::writeCells(*read->first, *spreadGrid) : cells;
}

} // namespace

// Returns the highest start row. It is also 0 with no config or no readable grid, the same answer
// as for a one-row table.
int getMaxRow(const TableElementController &controller)
{
    const auto grid = gridOf(controller);
    return grid ? TableGrid::getMaxRow(grid->cells) : 0;
}

int getMaxColumn(const TableElementController &controller)
{
    const auto grid = gridOf(controller);
    return grid ? TableGrid::getMaxColumn(grid->cells) : 0;
}

QList<TextElementConfigPtr> leftRightUpdateCell(const TableElementController &controller,
                                                const QList<TextElementConfigPtr> &cells,
                                                double newWidth)
{
    return spreadCells(controller, cells, [newWidth](const TableGridState &grid) {
        return TableGrid::leftRightUpdateCell(grid, newWidth);
    });
}

QList<TextElementConfigPtr> topBottomUpdateCell(const TableElementController &controller,
                                                const QList<TextElementConfigPtr> &cells,
                                                double newHeight)
{
    return spreadCells(controller, cells, [newHeight](const TableGridState &grid) {
        return TableGrid::topBottomUpdateCell(grid, newHeight);
    });
}

TextElementConfigPtr getClickCellTextElementConfig(const TableElementController &controller,
                                                   double zoom,
                                                   const QPointF &topLeft,
                                                   const QPointF &pointer)
{
    const auto table = controller.config();
    if (!table) {
        return nullptr;
    }
    // Only the cells' rectangles count here, so even a table whose locations cannot be read
    // still answers clicks.
    TableGridState grid;
    grid.width = table->width;
    grid.height = table->height;
    grid.rotate = table->rotate;
    // Grid cells are appended in textList order, so the index that cellIndexAt returns indexes
    // textList directly. A negative index means the pointer hit no cell.
    for (const TextElementConfigPtr &cell : table->textList) {
        TableGridCell gridCell;
        gridCell.x = cell->x;
        gridCell.y = cell->y;
        gridCell.width = cell->width;
        gridCell.height = cell->height;
        gridCell.isShow = cell->isShow;
        grid.cells.append(gridCell);
    }
    const int index = TableGrid::cellIndexAt(grid, topLeft, zoom, pointer);
    return index < 0 ? nullptr : table->textList[index];
}

TextElementConfigPtr getClickCellTextElementConfig(const TableElementController &controller,
                                                   const CanvasKey &canvas,
                                                   const QPointF &pointer)
{
    const auto table = controller.config();
    if (!table) {
        return nullptr;
    }
    // The table's canvas origin is turned into window coordinates with canvasToWindow, so it can
    // be compared with `pointer` at the canvas zoom.
    return getClickCellTextElementConfig(controller, canvas.canvasZoom(),
                                         canvas.canvasToWindow(QPointF(table->x, table->y)),
                                         pointer);
}

QRectF rotateRectAroundPoint(const QRectF &rect, const QPointF &centre, double angle)
{
    return TableGrid::rotateRectAroundPoint(rect, centre, angle);
}

// Copies the data sources of the cell whose key matches `cell` onto each selected cell whose first
// data source has the same type as the source's first one. Unselected cells and cells without
// sources pass through unchanged. Throws StateError when no cell has that key, or when a selected
// cell with sources meets a source cell with none.
QList<TextElementConfigPtr> batchSelectConfig(const QList<TextElementConfigPtr> &cells,
                                              const TextElementConfig &cell)
{
    const auto source = std::find_if(cells.cbegin(), cells.cend(),
                                     [&cell](const TextElementConfigPtr &c) {
                                         return c->key == cell.key;
                                     });
    if (source == cells.cend()) {
        throw StateError(QStringLiteral("No element"));
    }
    const QList<DataSource> &sources = (*source)->dataSourceList;
    QList<TextElementConfigPtr> result;
    result.reserve(cells.size());
    for (const TextElementConfigPtr &c : cells) {
        if (c->dataSourceList.isEmpty() || !c->isSelected) {
            result.append(c);
            continue;
        }
        if (sources.isEmpty()) {
            throw StateError(QStringLiteral("No element"));
        }
        // For example, if the source list starts with type A, a selected cell starting with A
        // receives the whole source list and one starting with B is kept.
        if (c->dataSourceList.first().type != sources.first().type) {
            result.append(c);
            continue;
        }
        TextElementPatch patch;
        patch.dataSourceList = sources;
        result.append(c->copyWith(patch));
    }
    return result;
}

} // namespace zuno::editor::TableElementControllerExt
