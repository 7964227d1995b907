#pragma once

#include "zuno_editor/public/element_enums.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <utility>

namespace zuno::editor {

/// A grid position of a table: row and column, counted from 0.
struct TableGridLocation
{
    int row = 0;
    int column = 0;
    friend bool operator==(const TableGridLocation &, const TableGridLocation &) = default;
};

/// One cell of a table as the grid operations see it: its place in the grid, its rectangle in the
/// table's unrotated frame and its two flags. `sourceIndex` ties it to the cell model it was read
/// from (-1 for a cell that an operation created), so that only changed cells are copied again.
struct TableGridCell
{
    int sourceIndex = -1;
    QString locationStart;
    QString locationEnd;
    int startRow = 0;
    int startColumn = 0;
    int endRow = 0;
    int endColumn = 0;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool isShow = true;
    bool isSelected = false;

    /// A merged cell names another end than its start (compared as texts). Hidden cells are
    /// unmerged.
    bool isMerged() const { return locationStart != locationEnd; }
    void setLocationEnd(int row, int column);
    /// Makes the cell cover its start position only.
    void unmerge();
};

using TableGridCells = QList<TableGridCell>;

/// A table reduced to what its structure and geometry operations read and write. `width` and
/// `height` are the element box as drawn (exchanged for a turned table); cells stay in the
/// unrotated frame.
struct TableGridState
{
    TableGridCells cells;
    double lineWidth = 1;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double minWidth = 0;
    double minHeight = 0;
    double rotate = 0;
    bool isMultiple = false;

    /// The table stands at 90 or 270 degrees (rotate modulo 180, taken non-negative, is not 0).
    bool isTurned() const;
    double unrotatedWidth() const { return isTurned() ? height : width; }
    double unrotatedHeight() const { return isTurned() ? width : height; }
    void setUnrotatedWidth(double value);
    void setUnrotatedHeight(double value);
};

/// The grid rules of tables: locations, merged and hidden cells, line-width spacing, the structural
/// operations (rows, columns, merge, split), sizing and the hit test. Every operation takes a state
/// and returns the new one, or nothing when it is refused or abandoned (the table then stays as it
/// was).
namespace TableGrid {

/// Tables hold fewer than this many rows and columns. Every count or span read from outside is
/// checked against it before cells are made for it.
inline constexpr int kGridLimit = 1000;

/// Reads "row,column" (two decimal numbers joined by one comma). Nothing for any other text and
/// for a row or column that would make the table reach `kGridLimit` rows or columns.
std::optional<TableGridLocation> parseLocation(const QString &text);
QString locationText(int row, int column);

/// Checks the locations of a table's cells before hidden cells are made for them: each start and
/// end must read as a location, the end must not lie above or left of the start, and the positions
/// covered by all cells together must stay within one full grid. Returns what is wrong, or
/// nothing when the cells are acceptable.
std::optional<QString> checkLocations(const QList<std::pair<QString, QString>> &startAndEnd);

/// A grid cell read from a cell's locations and rectangle; nothing when a location is unreadable.
std::optional<TableGridCell> makeCell(int sourceIndex,
                                      const QString &locationStart,
                                      const QString &locationEnd,
                                      const QRectF &rect,
                                      bool isShow,
                                      bool isSelected);

/// The largest start row (column) over all cells, hidden ones included; 0 for no cells.
int getMaxRow(const TableGridCells &cells);
int getMaxColumn(const TableGridCells &cells);
/// True when the two cells' rectangles overlap (touching is not overlapping).
bool isContain(const TableGridCell &a, const TableGridCell &b);

std::optional<TableGridState> addRow(const TableGridState &state);
std::optional<TableGridState> addColumn(const TableGridState &state);
std::optional<TableGridState> removeRow(const TableGridState &state);
std::optional<TableGridState> removeColumn(const TableGridState &state);
std::optional<TableGridState> mergeCell(const TableGridState &state);
std::optional<TableGridState> splitCell(const TableGridState &state);
std::optional<TableGridState> updateTableMultipleChange(const TableGridState &state, bool isMultiple);

/// Extents of a cell list: the largest x + width (y + height) plus the line width.
double rightExtent(const TableGridCells &cells, double lineWidth);
double bottomExtent(const TableGridCells &cells, double lineWidth);

/// The cells with a change of the box width (height) spread over the columns or rows it
/// crosses: columns for the width of an unturned table, rows for a turned one. Nothing when the
/// table is too small to scale.
std::optional<TableGridCells> leftRightUpdateCell(const TableGridState &state, double newWidth);
std::optional<TableGridCells> topBottomUpdateCell(const TableGridState &state, double newHeight);

std::optional<TableGridState> updateWidth(const TableGridState &state, double width);
std::optional<TableGridState> updateXW(const TableGridState &state, double x, double width);
std::optional<TableGridState> updateHeight(const TableGridState &state, double height);
std::optional<TableGridState> updateYH(const TableGridState &state, double y, double height);
std::optional<TableGridState> updateSize(const TableGridState &state, double width, double height);
std::optional<TableGridState> updateXYWH(const TableGridState &state,
                                         double x,
                                         double y,
                                         double width,
                                         double height,
                                         OpePointType type);

std::optional<TableGridState> updateColumnWidth(const TableGridState &state, double change);
std::optional<TableGridState> updateRowHeight(const TableGridState &state, double change);
std::optional<TableGridState> updateLineWidth(const TableGridState &state, double change);

/// The smallest upright rectangle holding `rect` turned by `angle` degrees about `centre`.
QRectF rotateRectAroundPoint(const QRectF &rect, const QPointF &centre, double angle);
/// Index of the shown cell under `pointer` (window pixels) for a table whose box is shown with
/// its top-left corner at `topLeft` and scaled by `zoom`; -1 when the pointer is on no cell.
int cellIndexAt(const TableGridState &state, const QPointF &topLeft, double zoom, const QPointF &pointer);

} // namespace TableGrid
} // namespace zuno::editor
