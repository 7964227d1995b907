/*
 * Holds the structure of a table as a grid. Each TableGridCell carries its start and end both as
 * "row,column" text and as parsed indices, plus its rectangle and show and select flags. The
 * TableGrid edits are pure: they take a TableGridState and return a changed copy, or nothing when
 * they refuse. A merged cell keeps its start and stretches to its end, while the cells it overlaps
 * stay in the list with isShow off. recordGridLines measures rows and columns from unmerged cells
 * only, and adding, removing, merging and splitting all measure with those spans.
 */
#include "zuno_editor/element/table/table_grid.h"

#include "table_grid_p.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zuno::editor {

// Keeps the text and numeric end in step; unmerge does the same by copying the start.
void TableGridCell::setLocationEnd(int row, int column)
{
    locationEnd = TableGrid::locationText(row, column);
    endRow = row;
    endColumn = column;
}

void TableGridCell::unmerge()
{
    locationEnd = locationStart;
    endRow = startRow;
    endColumn = startColumn;
}

bool TableGridState::isTurned() const
{
    // Normalises any angle into [0, 180). For example, -90 gives fmod -90, plus 180 is 90, so it
    // is turned; 270 also gives 90; 180 and -180 give 0. Only exact multiples of 180 count as not
    // turned.
    const double turn = std::fmod(std::fmod(rotate, 180.0) + 180.0, 180.0);
    return turn != 0.0;
}

// When the table is turned, its stored height holds the unrotated width; the height setter below
// mirrors this.
void TableGridState::setUnrotatedWidth(double value)
{
    (isTurned() ? height : width) = value;
}

void TableGridState::setUnrotatedHeight(double value)
{
    (isTurned() ? width : height) = value;
}

namespace TableGrid {

namespace {

// Reads one decimal number below `kGridLimit - 1`, so that the index leaves the table fewer than
// `kGridLimit` rows or columns.
std::optional<int> parseIndex(QStringView text)
{
    // Accepts digits only, so a sign, spaces or empty text are rejected. Leading zeros are read,
    // so "07" is 7. The bound is checked after every digit, so the value never grows past it.
    if (text.isEmpty()) {
        return std::nullopt;
    }
    int value = 0;
    for (QChar ch : text) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) {
            return std::nullopt;
        }
        value = value * 10 + (ch.unicode() - '0');
        if (value >= kGridLimit - 1) {
            return std::nullopt;
        }
    }
    return value;
}

} // namespace

std::optional<TableGridLocation> parseLocation(const QString &text)
{
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    // Requires exactly one comma. "3,4" gives row 3, column 4, while "3,4,5", "34" and ",4" give
    // nothing.
    if (comma < 0 || text.indexOf(QLatin1Char(','), comma + 1) >= 0) {
        return std::nullopt;
    }
    const auto row = parseIndex(QStringView(text).left(comma));
    const auto column = parseIndex(QStringView(text).mid(comma + 1));
    if (!row || !column) {
        return std::nullopt;
    }
    return TableGridLocation{*row, *column};
}

QString locationText(int row, int column)
{
    return QString::number(row) + QLatin1Char(',') + QString::number(column);
}

std::optional<QString> checkLocations(const QList<std::pair<QString, QString>> &startAndEnd)
{
    // Returns the first problem as a message, or nothing when every pair is readable and ordered
    // and the summed areas stay within the grid. An empty list passes. Areas are summed as long
    // long and checked after each pair.
    constexpr long long fullGrid = static_cast<long long>(kGridLimit - 1) * (kGridLimit - 1);
    long long covered = 0;
    for (const auto &[startText, endText] : startAndEnd) {
        const auto start = parseLocation(startText);
        const auto end = parseLocation(endText);
        if (!start || !end) {
            return QStringLiteral("unreadable table cell location: \"%1\" to \"%2\"")
                .arg(startText, endText);
        }
        if (end->row < start->row || end->column < start->column) {
            return QStringLiteral("table cell ends before it starts: %1 to %2")
                .arg(startText, endText);
        }
        // For example, "1,1" to "2,3" covers 2 × 3 = 6 positions.
        covered += static_cast<long long>(end->row - start->row + 1)
                   * (end->column - start->column + 1);
        if (covered > fullGrid) {
            return QStringLiteral("table cells cover more than %1 grid positions").arg(fullGrid);
        }
    }
    return std::nullopt;
}

std::optional<TableGridCell> makeCell(int sourceIndex,
                                      const QString &locationStart,
                                      const QString &locationEnd,
                                      const QRectF &rect,
                                      bool isShow,
                                      bool isSelected)
{
    const auto start = parseLocation(locationStart);
    const auto end = parseLocation(locationEnd);
    if (!start || !end) {
        return std::nullopt;
    }
    TableGridCell cell;
    cell.sourceIndex = sourceIndex;
    cell.locationStart = locationStart;
    cell.locationEnd = locationEnd;
    cell.startRow = start->row;
    cell.startColumn = start->column;
    cell.endRow = end->row;
    cell.endColumn = end->column;
    cell.x = rect.x();
    cell.y = rect.y();
    cell.width = rect.width();
    cell.height = rect.height();
    cell.isShow = isShow;
    cell.isSelected = isSelected;
    return cell;
}

int getMaxRow(const TableGridCells &cells)
{
    // Only start rows count, so a merged cell never raises the result past its own start. An empty
    // list gives 0, as does a one-row table.
    int result = 0;
    for (const auto &cell : cells) {
        result = std::max(result, cell.startRow);
    }
    return result;
}

int getMaxColumn(const TableGridCells &cells)
{
    int result = 0;
    for (const auto &cell : cells) {
        result = std::max(result, cell.startColumn);
    }
    return result;
}

bool isContain(const TableGridCell &a, const TableGridCell &b)
{
    // True when the two rectangles' interiors overlap. Rectangles that only touch, or that are a
    // line width apart, do not count.
    return b.x < a.x + a.width && a.x < b.x + b.width && b.y < a.y + a.height
           && a.y < b.y + b.height;
}

GridLines recordGridLines(const TableGridCells &cells)
{
    GridLines lines;
    // Makes one slot per column and row up to the highest start. A slot stays empty where only
    // merged cells start, and where several unmerged cells share a slot the last one in the list
    // wins.
    lines.columns.resize(static_cast<size_t>(getMaxColumn(cells)) + 1);
    lines.rows.resize(static_cast<size_t>(getMaxRow(cells)) + 1);
    for (const auto &cell : cells) {
        if (cell.isMerged()) {
            continue;
        }
        lines.columns[static_cast<size_t>(cell.startColumn)] = Span{cell.x, cell.width};
        lines.rows[static_cast<size_t>(cell.startRow)] = Span{cell.y, cell.height};
    }
    return lines;
}

namespace {

// Columns stand for rows when `rows` is set: the two axes share every structural rule.
struct Axis
{
    bool rows;
    int start(const TableGridCell &c) const { return rows ? c.startRow : c.startColumn; }
    int end(const TableGridCell &c) const { return rows ? c.endRow : c.endColumn; }
    double &size(TableGridCell &c) const { return rows ? c.height : c.width; }
    double size(const TableGridCell &c) const { return rows ? c.height : c.width; }
    int maxStart(const TableGridCells &cells) const
    {
        return rows ? getMaxRow(cells) : getMaxColumn(cells);
    }
};

// Appends one line of cells (a row below the last row, or a column right of the last column)
// whose thickness is the average of the table's size.
std::optional<TableGridState> appendLine(const TableGridState &state, Axis axis)
{
    const int last = axis.maxStart(state.cells);
    // The new index, last + 1, must stay below kGridLimit - 1 so that parseIndex can read its
    // location back.
    if (last + 1 >= kGridLimit - 1) {
        return std::nullopt;
    }
    const GridLines lines = recordGridLines(state.cells);
    const auto &across = axis.rows ? lines.columns : lines.rows;
    // Each new cell copies the position and size of the line across from it, so every column (row)
    // needs an unmerged cell to read them from.
    for (const auto &span : across) {
        if (!span) {
            return std::nullopt;
        }
    }
    const double lineWidth = state.lineWidth;
    const double total = axis.rows ? state.unrotatedHeight() : state.unrotatedWidth();
    // last + 1 existing lines have last + 2 borders. For example, with height 100, three rows and
    // line width 1, (100 - 4) / 3 = 32, so the new row starts at y = 100 and the table grows to
    // 133.
    const double average = (total - lineWidth * (last + 2)) / (last + 1);

    TableGridState result = state;
    for (int j = 0; j < static_cast<int>(across.size()); ++j) {
        const Span &span = *across[static_cast<size_t>(j)];
        TableGridCell cell;
        cell.startRow = axis.rows ? last + 1 : j;
        cell.startColumn = axis.rows ? j : last + 1;
        cell.locationStart = locationText(cell.startRow, cell.startColumn);
        cell.unmerge();
        cell.x = axis.rows ? span.start : total;
        cell.y = axis.rows ? total : span.start;
        cell.width = axis.rows ? span.size : average;
        cell.height = axis.rows ? average : span.size;
        result.cells.append(cell);
    }
    if (axis.rows) {
        result.setUnrotatedHeight(total + average + lineWidth);
    } else {
        result.setUnrotatedWidth(total + average + lineWidth);
    }
    return result;
}

std::optional<TableGridState> removeLastLine(const TableGridState &state, Axis axis)
{
    const int last = axis.maxStart(state.cells);
    // A table's only row (column) is never removed, and the last line must have an unmerged cell
    // to give the size that is taken away.
    if (last == 0) {
        return std::nullopt;
    }
    const GridLines lines = recordGridLines(state.cells);
    const auto &along = axis.rows ? lines.rows : lines.columns;
    if (!along[static_cast<size_t>(last)]) {
        return std::nullopt;
    }
    const double removed = along[static_cast<size_t>(last)]->size;
    const double lineWidth = state.lineWidth;

    TableGridState result = state;
    result.cells.clear();
    for (TableGridCell cell : state.cells) {
        // Cells ending before the last line are kept as they are. Cells ending in it that are not
        // merged, or that start in it, are dropped, hidden ones too. Merged cells reaching into it
        // from earlier lines shrink by its size plus one border and end a line earlier.
        if (axis.end(cell) != last) {
            result.cells.append(cell);
            continue;
        }
        if (!cell.isMerged() || axis.start(cell) == last) {
            continue;
        }
        // For example, with rows 30 high and line width 1, a cell merged over rows 1 and 2 is 61
        // high and becomes 30, ending at row 1.
        axis.size(cell) -= removed + lineWidth;
        if (axis.rows) {
            cell.setLocationEnd(last - 1, cell.endColumn);
        } else {
            cell.setLocationEnd(cell.endRow, last - 1);
        }
        result.cells.append(cell);
    }
    const bool anySelected = std::any_of(result.cells.cbegin(), result.cells.cend(),
                                         [](const TableGridCell &c) { return c.isSelected; });
    // If the selection was removed with the line, the first remaining cell is selected so that
    // something stays selected.
    if (!anySelected && !result.cells.isEmpty()) {
        result.cells.first().isSelected = true;
    }
    if (axis.rows) {
        result.setUnrotatedHeight(state.unrotatedHeight() - removed - lineWidth);
    } else {
        result.setUnrotatedWidth(state.unrotatedWidth() - removed - lineWidth);
    }
    return result;
}

// The size of a span of columns (rows) from `first` to `last` with the lines between them;
// nothing when one of them has no unmerged cell to read it from.
std::optional<double> spanSize(const std::vector<std::optional<Span>> &spans,
                               int first,
                               int last,
                               double lineWidth)
{
    // For example, spans 20 and 30 with line width 1 give 1 + 20 + 30 = 51 for columns 0 to 1. A
    // missing or out-of-range index gives nothing.
    double size = lineWidth * (last - first);
    for (int i = first; i <= last; ++i) {
        if (i >= static_cast<int>(spans.size()) || !spans[static_cast<size_t>(i)]) {
            return std::nullopt;
        }
        size += spans[static_cast<size_t>(i)]->size;
    }
    return size;
}

// The size of the first of the columns (rows) that a merged cell covers. It is read from the
// unmerged cells of that column; where there are none (a one-column table whose cells are merged
// down), it is what remains of the cell after the other columns it covers, which its own hidden
// cells give, and the lines between them.
std::optional<double> firstSpanSize(const std::vector<std::optional<Span>> &spans,
                                    int first,
                                    int last,
                                    double mergedSize,
                                    double lineWidth)
{
    if (spans[static_cast<size_t>(first)]) {
        return spans[static_cast<size_t>(first)]->size;
    }
    // For example, a merged width of 51 over columns 0 and 1, with column 0 unknown and column 1
    // 30 wide, gives 51 - 30 - 1 = 20. With no line after `first`, nothing can be derived.
    const auto rest = first < last ? spanSize(spans, first + 1, last, lineWidth) : std::nullopt;
    if (!rest) {
        return std::nullopt;
    }
    return mergedSize - *rest - lineWidth;
}

// A merged cell back to the size of its own start position (unchanged where that is unknown).
void shrinkToStart(TableGridCell &cell, const GridLines &lines, double lineWidth)
{
    if (const auto width = firstSpanSize(lines.columns, cell.startColumn, cell.endColumn,
                                         cell.width, lineWidth)) {
        cell.width = *width;
    }
    if (const auto height = firstSpanSize(lines.rows, cell.startRow, cell.endRow, cell.height,
                                          lineWidth)) {
        cell.height = *height;
    }
    cell.unmerge();
}

} // namespace

std::optional<TableGridState> addRow(const TableGridState &state)
{
    return appendLine(state, Axis{true});
}

std::optional<TableGridState> addColumn(const TableGridState &state)
{
    return appendLine(state, Axis{false});
}

std::optional<TableGridState> removeRow(const TableGridState &state)
{
    return removeLastLine(state, Axis{true});
}

std::optional<TableGridState> removeColumn(const TableGridState &state)
{
    return removeLastLine(state, Axis{false});
}

std::optional<TableGridState> mergeCell(const TableGridState &state)
{
    // The merged area is the bounding box of the selected cells' starts and ends, whether or not
    // they fill it. Selecting 0,0 and 1,2 merges the whole 2 × 3 block.
    int selectedCount = 0;
    int minRow = kGridLimit;
    int minColumn = kGridLimit;
    int maxRow = 0;
    int maxColumn = 0;
    for (const auto &cell : state.cells) {
        if (!cell.isSelected) {
            continue;
        }
        ++selectedCount;
        minRow = std::min(minRow, cell.startRow);
        minColumn = std::min(minColumn, cell.startColumn);
        maxRow = std::max(maxRow, cell.endRow);
        maxColumn = std::max(maxColumn, cell.endColumn);
    }
    if (selectedCount < 2) {
        return std::nullopt;
    }
    const GridLines lines = recordGridLines(state.cells);
    const auto mergedWidth = spanSize(lines.columns, minColumn, maxColumn, state.lineWidth);
    const auto mergedHeight = spanSize(lines.rows, minRow, maxRow, state.lineWidth);
    // Every row and column of the area needs an unmerged cell to measure, or the merge is refused.
    if (!mergedWidth || !mergedHeight) {
        return std::nullopt;
    }
    // The merged cell is the one starting at the area's top-left position. It keeps its own x and
    // y and becomes the only selected cell.
    const auto targetIt = std::find_if(state.cells.cbegin(), state.cells.cend(),
                                       [&](const TableGridCell &c) {
                                           return c.startRow == minRow
                                                  && c.startColumn == minColumn;
                                       });
    if (targetIt == state.cells.cend()) {
        return std::nullopt;
    }
    const qsizetype target = targetIt - state.cells.cbegin();

    TableGridState result = state;
    TableGridCells &cells = result.cells;
    for (auto &cell : cells) {
        cell.isSelected = false;
    }
    TableGridCell &merged = cells[target];
    merged.width = *mergedWidth;
    merged.height = *mergedHeight;
    merged.setLocationEnd(maxRow, maxColumn);
    merged.isSelected = true;

    // Merged cells that the new area reaches into are split back: whatever they covered shows
    // again, and the hiding below takes back what lies inside the new area.
    QList<qsizetype> swallowed;
    // isContain sees the target's new, enlarged rectangle, so this finds every other merged cell
    // that overlaps the area.
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i != target && cells[i].isMerged() && isContain(cells[i], cells[target])) {
            swallowed.append(i);
        }
    }
    for (qsizetype s : swallowed) {
        const TableGridCell area = cells[s];
        for (auto &cell : cells) {
            if (isContain(cell, area)) {
                cell.isShow = true;
            }
        }
        shrinkToStart(cells[s], lines, state.lineWidth);
    }
    // This runs after the re-showing, so cells inside the new area end up hidden while cells that
    // were only under a split merged cell stay visible.
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i != target && isContain(cells[i], cells[target])) {
            cells[i].isShow = false;
        }
    }
    return result;
}

std::optional<TableGridState> splitCell(const TableGridState &state)
{
    // Refuses when no selected cell is merged. Otherwise each selected merged cell is split and
    // stays selected, and every other cell is deselected.
    const bool anyMergedSelected
        = std::any_of(state.cells.cbegin(), state.cells.cend(),
                      [](const TableGridCell &c) { return c.isSelected && c.isMerged(); });
    if (!anyMergedSelected) {
        return std::nullopt;
    }
    const GridLines lines = recordGridLines(state.cells);
    TableGridState result = state;
    TableGridCells &cells = result.cells;
    for (auto &cell : cells) {
        cell.isSelected = false;
    }
    for (qsizetype i = 0; i < state.cells.size(); ++i) {
        const TableGridCell &before = state.cells[i];
        if (!before.isSelected || !before.isMerged()) {
            continue;
        }
        shrinkToStart(cells[i], lines, state.lineWidth);
        cells[i].isSelected = true;
        for (qsizetype j = 0; j < cells.size(); ++j) {
            // Compares with the rectangle from before the shrink, so every cell the merged cell
            // covered is shown again.
            if (j != i && isContain(cells[j], before)) {
                cells[j].isShow = true;
            }
        }
    }
    return result;
}

std::optional<TableGridState> updateTableMultipleChange(const TableGridState &state, bool isMultiple)
{
    TableGridState result = state;
    result.isMultiple = isMultiple;
    if (isMultiple) {
        return result;
    }
    qsizetype lastSelected = -1;
    // Turning multiple selection off keeps only the selected cell that comes last in the list.
    // With nothing selected the change is refused, and the flag stays as it was.
    for (qsizetype i = 0; i < state.cells.size(); ++i) {
        if (state.cells[i].isSelected) {
            lastSelected = i;
        }
    }
    if (lastSelected < 0) {
        return std::nullopt;
    }
    for (qsizetype i = 0; i < result.cells.size(); ++i) {
        result.cells[i].isSelected = i == lastSelected;
    }
    return result;
}

} // namespace TableGrid
} // namespace zuno::editor
