/*
 * Resizes a table grid and finds cells in it. The update functions take a TableGridState and
 * return a new state or cell list, or nothing when an input is not finite, is at or under the
 * minimum, or would leave no room or a cell without size. Box resizes go through spread, which
 * scales the free space of columns or rows and rebuilds positions from the unmerged cells. Column,
 * row and line-width edits grow and shift cells directly. isTurned decides whether the box width
 * runs along columns or rows, and after cells change the box is reset to the cells' extents.
 * cellIndexAt maps a screen point through zoom and rotation to a cell.
 */
#include "zuno_editor/element/table/table_grid.h"

#include "table_grid_p.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace zuno::editor::TableGrid {

namespace {

// False as soon as any value is NaN or infinite, so callers can reject such input before it
// reaches any arithmetic.
bool allFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Scales the columns (or rows) so that the box dimension `total` becomes `wanted`. Each merged
// cell keeps its inner lines and scales the rest; positions follow from the new sizes.
std::optional<TableGridCells> spread(const TableGridCells &cells,
                                     double lineWidth,
                                     bool rows,
                                     double total,
                                     double wanted)
{
    // `last` is the highest column (row) index, so there are last + 1 entries in `sizes`.
    const int last = rows ? getMaxRow(cells) : getMaxColumn(cells);
    const double lines = lineWidth * last;
    const double from = total - lines;
    const double to = wanted - lines;
    // A box no wider than its lines has nothing left to scale (and would divide by zero or turn
    // every cell inside out).
    if (!(from > 0) || !(to > 0)) {
        return std::nullopt;
    }
    // The input list is copied, so the caller's cells stay unchanged when the result is dropped.
    TableGridCells result = cells;
    std::vector<double> sizes(static_cast<size_t>(last) + 1, 0.0);
    for (auto &cell : result) {
        const int start = rows ? cell.startRow : cell.startColumn;
        const int end = rows ? cell.endRow : cell.endColumn;
        double &size = rows ? cell.height : cell.width;
        // A merged cell covering columns 0..1 has one inner line. With width 21 and the numbers
        // above it becomes (21 - 1) / 30 * 60 + 1 = 41, while an unmerged width 10 becomes 20.
        const double inner = (end - start) * lineWidth;
        size = (size - inner) / from * to + inner;
        if (!cell.isMerged()) {
            // Only unmerged cells give a column its size. A column with no unmerged cell keeps 0
            // here, so positions after it move up by its whole width.
            sizes[static_cast<size_t>(start)] = size;
        }
    }
    // starts[0] is the width of the first line. Each next start adds the previous size and one
    // line: starts[1] = 1 + 20 + 1 = 22 in the example.
    std::vector<double> starts(sizes.size(), lineWidth);
    for (size_t i = 1; i < starts.size(); ++i) {
        starts[i] = starts[i - 1] + sizes[i - 1] + lineWidth;
    }
    for (auto &cell : result) {
        const int start = rows ? cell.startRow : cell.startColumn;
        // Cells in the first column (row) keep their position. The others are placed at the start
        // of their first column (row).
        if (start != 0) {
            (rows ? cell.y : cell.x) = starts[static_cast<size_t>(start)];
        }
    }
    return result;
}

// The box takes the extents of its cells: the right extent is the unrotated width.
void fitBoxToCells(TableGridState &state)
{
    // The setters take unrotated sizes; the extents include the closing line on the right and
    // bottom.
    state.setUnrotatedWidth(rightExtent(state.cells, state.lineWidth));
    state.setUnrotatedHeight(bottomExtent(state.cells, state.lineWidth));
}

// One size is checked against both minimums, so it must exceed the larger of them.
bool aboveMinimum(const TableGridState &state, double size)
{
    return size > state.minWidth && size > state.minHeight;
}

// Spreads the cells to a new box height, then to a new box width.
std::optional<TableGridState> spreadBoth(const TableGridState &state, double width, double height)
{
    // Height first: leftRightUpdateCell then works on the already heightened cells, which are
    // stored in `result` before the second call.
    TableGridState result = state;
    const auto byHeight = topBottomUpdateCell(state, height);
    if (!byHeight) {
        return std::nullopt;
    }
    result.cells = *byHeight;
    const auto byWidth = leftRightUpdateCell(result, width);
    if (!byWidth) {
        return std::nullopt;
    }
    result.cells = *byWidth;
    // The box is taken from the cells rather than from `width` and `height`, so rounding in spread
    // cannot leave a gap between box and cells.
    fitBoxToCells(result);
    return result;
}

// Widens (heightens) every column (row) that holds a selected cell by `change`.
std::optional<TableGridState> growSelectedLines(const TableGridState &state, double change, bool rows)
{
    if (!std::isfinite(change)) {
        return std::nullopt;
    }
    // Each distinct start index of a selected cell, in list order. Two selected cells in one
    // column grow it once.
    QList<int> chosen;
    for (const auto &cell : state.cells) {
        const int start = rows ? cell.startRow : cell.startColumn;
        if (cell.isSelected && !chosen.contains(start)) {
            chosen.append(start);
        }
    }
    TableGridState result = state;
    for (auto &cell : result.cells) {
        const int start = rows ? cell.startRow : cell.startColumn;
        const int end = rows ? cell.endRow : cell.endColumn;
        // Example, change 5 and chosen {1}: a cell in column 0 is unchanged, one spanning 0..1 or
        // in column 1 grows by 5, and one in column 2 moves right by 5.
        for (int d : chosen) {
            if (start <= d && d <= end) {
                (rows ? cell.height : cell.width) += change;
            } else if (d < start) {
                (rows ? cell.y : cell.x) += change;
            }
        }
        // A cell without size cannot be seen, hit or merged correctly any more.
        if (!((rows ? cell.height : cell.width) > 0)) {
            // One cell at zero or negative size rejects the whole edit, including cells handled
            // before it.
            return std::nullopt;
        }
    }
    // Only the changed dimension of the box is refitted; the other keeps its value.
    if (rows) {
        result.setUnrotatedHeight(bottomExtent(result.cells, result.lineWidth));
    } else {
        result.setUnrotatedWidth(rightExtent(result.cells, result.lineWidth));
    }
    return result;
}

} // namespace

// Zero for an empty list. Otherwise the furthest right cell edge plus the closing line.
double rightExtent(const TableGridCells &cells, double lineWidth)
{
    double extent = 0;
    for (const auto &cell : cells) {
        extent = std::max(extent, cell.x + cell.width + lineWidth);
    }
    return extent;
}

// Same as rightExtent, along y and height.
double bottomExtent(const TableGridCells &cells, double lineWidth)
{
    double extent = 0;
    for (const auto &cell : cells) {
        extent = std::max(extent, cell.y + cell.height + lineWidth);
    }
    return extent;
}

std::optional<TableGridCells> leftRightUpdateCell(const TableGridState &state, double newWidth)
{
    // When the table is turned, the box width runs along the rows, so rows are scaled instead of
    // columns.
    return spread(state.cells, state.lineWidth, state.isTurned(), state.width, newWidth);
}

std::optional<TableGridCells> topBottomUpdateCell(const TableGridState &state, double newHeight)
{
    // The opposite choice to leftRightUpdateCell: rows when the table is not turned, columns when
    // it is.
    return spread(state.cells, state.lineWidth, !state.isTurned(), state.height, newHeight);
}

std::optional<TableGridState> updateWidth(const TableGridState &state, double width)
{
    // Keeps the current x.
    return updateXW(state, state.x, width);
}

std::optional<TableGridState> updateXW(const TableGridState &state, double x, double width)
{
    // width must be finite and exceed both minWidth and minHeight (see aboveMinimum).
    if (!allFinite({x, width}) || !aboveMinimum(state, width)) {
        return std::nullopt;
    }
    auto cells = leftRightUpdateCell(state, width);
    if (!cells) {
        return std::nullopt;
    }
    TableGridState result = state;
    result.cells = *cells;
    result.x = x;
    // The stored width is the cell extent along the dimension that was scaled: the bottom extent
    // when turned, the right extent otherwise.
    result.width = result.isTurned() ? bottomExtent(result.cells, result.lineWidth)
                                     : rightExtent(result.cells, result.lineWidth);
    return result;
}

std::optional<TableGridState> updateHeight(const TableGridState &state, double height)
{
    // Keeps the current y.
    return updateYH(state, state.y, height);
}

std::optional<TableGridState> updateYH(const TableGridState &state, double y, double height)
{
    if (!allFinite({y, height}) || !aboveMinimum(state, height)) {
        return std::nullopt;
    }
    auto cells = topBottomUpdateCell(state, height);
    if (!cells) {
        return std::nullopt;
    }
    TableGridState result = state;
    result.cells = *cells;
    result.y = y;
    // The mirror of updateXW: the right extent when turned, since rows were scaled along the width
    // then.
    result.height = result.isTurned() ? rightExtent(result.cells, result.lineWidth)
                                      : bottomExtent(result.cells, result.lineWidth);
    return result;
}

std::optional<TableGridState> updateSize(const TableGridState &state, double width, double height)
{
    // Only the height is checked against the minimums here; the width is checked only by spread,
    // which needs room beyond the lines.
    if (!allFinite({width, height}) || !aboveMinimum(state, height)) {
        return std::nullopt;
    }
    return spreadBoth(state, width, height);
}

std::optional<TableGridState> updateXYWH(const TableGridState &state,
                                         double x,
                                         double y,
                                         double width,
                                         double height,
                                         OpePointType type)
{
    // The height must exceed both minimums for every handle type.
    if (!allFinite({x, y, width, height}) || !aboveMinimum(state, height)) {
        return std::nullopt;
    }
    // The width minimum is checked for every handle type except TopRight.
    if (type != OpePointType::TopRight && !(width > state.minWidth)) {
        return std::nullopt;
    }
    auto result = spreadBoth(state, width, height);
    if (!result) {
        return std::nullopt;
    }
    // A TopRight drag keeps x and a BottomLeft drag keeps y; every other type takes both values.
    if (type != OpePointType::TopRight) {
        result->x = x;
    }
    if (type != OpePointType::BottomLeft) {
        result->y = y;
    }
    return result;
}

std::optional<TableGridState> updateColumnWidth(const TableGridState &state, double change)
{
    return growSelectedLines(state, change, false);
}

std::optional<TableGridState> updateRowHeight(const TableGridState &state, double change)
{
    return growSelectedLines(state, change, true);
}

std::optional<TableGridState> updateLineWidth(const TableGridState &state, double change)
{
    // change is added, so a negative change thins the lines. The result must stay finite and above
    // 1.
    const double lineWidth = state.lineWidth + change;
    if (!std::isfinite(lineWidth) || !(lineWidth > 1)) {
        return std::nullopt;
    }
    TableGridState result = state;
    result.lineWidth = lineWidth;
    for (auto &cell : result.cells) {
        // A cell in column c has c + 1 lines to its left, each growing by `change`. With change 1,
        // a cell at column 2 moves right by 3.
        cell.x += change * (cell.startColumn + 1);
        cell.y += change * (cell.startRow + 1);
        // A cell grows by the inner lines it spans: zero for an unmerged cell, one per extra
        // column or row for a merged one.
        cell.width += change * (cell.endColumn - cell.startColumn);
        cell.height += change * (cell.endRow - cell.startRow);
    }
    fitBoxToCells(result);
    return result;
}

// angle is in degrees. Each corner is rotated about `centre`, and the result is the bounding box
// of the four rotated corners. Example: rect (0,0) to (4,2) about (2,1) at 90 degrees gives
// corners at x 1 or 3 and y -1 or 3, a 2 by 4 box.
QRectF rotateRectAroundPoint(const QRectF &rect, const QPointF &centre, double angle)
{
    const double theta = angle * std::numbers::pi / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    const QPointF corners[] = {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()};
    for (size_t i = 0; i < std::size(corners); ++i) {
        const double dx = corners[i].x() - centre.x();
        const double dy = corners[i].y() - centre.y();
        const double px = centre.x() + dx * c + dy * s;
        const double py = centre.y() - dx * s + dy * c;
        if (i == 0) {
            left = right = px;
            top = bottom = py;
        } else {
            left = std::min(left, px);
            right = std::max(right, px);
            top = std::min(top, py);
            bottom = std::max(bottom, py);
        }
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

int cellIndexAt(const TableGridState &state, const QPointF &topLeft, double zoom, const QPointF &pointer)
{
    // The box in screen units: state size times zoom, anchored at topLeft.
    const QRectF box(topLeft, QSizeF(state.width * zoom, state.height * zoom));
    const QPointF centre = box.center();
    // The bounding box of the rotated table. Cell offsets are measured from its top left.
    const QRectF frame = rotateRectAroundPoint(box, centre, state.rotate);
    for (qsizetype i = 0; i < state.cells.size(); ++i) {
        const TableGridCell &cell = state.cells[i];
        if (!cell.isShow) {
            continue;
        }
        const QRectF onScreen(frame.left() + cell.x * zoom,
                              frame.top() + cell.y * zoom,
                              cell.width * zoom,
                              cell.height * zoom);
        // The cell rect is rotated back about the same centre. Its bounding box is the hit area,
        // so on a rotated table it can be wider than the cell.
        const QRectF turned = rotateRectAroundPoint(onScreen, centre, -state.rotate);
        // Left and top edges count as inside, right and bottom do not, so a point on a shared edge
        // hits only one cell.
        if (turned.left() <= pointer.x() && pointer.x() < turned.right()
            && turned.top() <= pointer.y() && pointer.y() < turned.bottom()) {
            // The first shown cell in list order wins; -1 means no shown cell contains the point.
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace zuno::editor::TableGrid
