/*
 * Tests the TableGrid functions that edit a table held as a flat list of cells, each with a start
 * and end location, a rectangle, and shown and selected flags. Most tests build the table from
 * newTable and apply operations that each return a new state, or nothing when refused. They then
 * compare chosen cells against expected rectangles written to four decimals. Data-driven slots
 * cover location parsing, template checks, scripted examples, handle minimums and pointer hit
 * tests, and a seeded random run mixes structural edits. checkGrid is the shared invariant check
 * that most editing tests end with.
 */
#include <zuno_editor/element/table/table_grid.h>

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <functional>
#include <map>

using namespace zuno::editor;

namespace {

// The table the editor adds: 2 × 2 cells of 198.5 px, 1 px lines, 400 × 400, first cell selected.
TableGridState newTable(double rotate = 0)
{
    // minWidth and minHeight of 50 are the limits handleMinimums probes; rotate is only stored, so
    // the same layout is tested at each turn.
    TableGridState state;
    state.lineWidth = 1;
    state.x = 200.5;
    state.y = 200.5;
    state.width = 400;
    state.height = 400;
    state.minWidth = 50;
    state.minHeight = 50;
    state.rotate = rotate;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            const QString location = TableGrid::locationText(r, c);
            // Start and end location are equal, so each cell spans one position. Column c starts
            // at c × 198.5 + (c + 1), which puts column 0 at 1 and column 1 at 200.5, and 1 +
            // 198.5 + 1 + 198.5 + 1 = 400 gives the box; rows work the same way.
            auto cell = TableGrid::makeCell(int(state.cells.size()), location, location,
                                            QRectF(c * 198.5 + (c + 1), r * 198.5 + (r + 1),
                                                   198.5, 198.5),
                                            true, r == 0 && c == 0);
            state.cells.append(*cell);
        }
    }
    return state;
}

// Returns the first cell whose start location matches, or null. The pointer points into
// state.cells, so callers only read through it while that state is alive and unchanged.
const TableGridCell *find(const TableGridState &state, const QString &location)
{
    for (const auto &cell : state.cells) {
        if (cell.locationStart == location) {
            return &cell;
        }
    }
    return nullptr;
}

// Works on a copy and selects exactly the listed start locations, clearing every other cell; a
// merged cell is picked by its top-left position.
TableGridState selectOnly(TableGridState state, const QStringList &locations)
{
    for (auto &cell : state.cells) {
        cell.isSelected = locations.contains(cell.locationStart);
    }
    return state;
}

// The tolerance absorbs the rounding of expected values written to four decimals, such as
// 598.9975.
bool nearlyEqual(double a, double b)
{
    return std::abs(a - b) < 5e-4;
}

// One step of an example: the operation, and whether it must be refused.
using LocationPairs = QList<std::pair<QString, QString>>;
using Operation = std::function<std::optional<TableGridState>(const TableGridState &)>;
// An empty optional from run means the operation declined; the example fails whenever that
// disagrees with refused.
struct Step
{
    Operation run;
    bool refused = false;
};

// Expected cell: location, rectangle (unrotated frame), end location, shown, selected.
struct CellWant
{
    QString location;
    double x, y, width, height;
    QString end;
    // Defaults to shown, so most expected cells can leave it out.
    bool isShow = true;
    // When empty, the cell's selection is not checked.
    std::optional<bool> isSelected;
};

struct Example
{
    QList<Step> steps;
    double unrotatedWidth;
    double unrotatedHeight;
    double lineWidth;
    // Counts all cells, hidden ones included; only the cells listed in cells are compared, others
    // are not looked at.
    qsizetype cellCount;
    QList<CellWant> cells;
};

// The handle that changes the table's unrotated width: the right handle of an upright table,
// the bottom handle of a turned one.
Step resizeUnrotatedWidth(double width)
{
    return {[width](const TableGridState &s) {
        return s.isTurned() ? TableGrid::updateHeight(s, width) : TableGrid::updateWidth(s, width);
    }};
}

Step select(const QStringList &locations)
{
    return {[locations](const TableGridState &s) { return selectOnly(s, locations); }};
}

// Wraps a plain operation; refused marks a step that must return nothing.
Step op(std::optional<TableGridState> (*f)(const TableGridState &), bool refused = false)
{
    return {[f](const TableGridState &s) { return f(s); }, refused};
}

// Binds a numeric argument such as a line width or column width change.
Step change(std::optional<TableGridState> (*f)(const TableGridState &, double),
            double value,
            bool refused = false)
{
    return {[f, value](const TableGridState &s) { return f(s, value); }, refused};
}

// Declared here because the slots call it before its definition at the end of the file.
void checkGrid(const TableGridState &state);

} // namespace

// Lets Example travel through QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(Example)

class TableGridTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Valid text is "row,column" with both in 0..998; a row of -1 marks text parseLocation must
    // reject: 999, an overflowing number, a negative, a wrong comma count, a leading blank or an
    // empty part.
    void locations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("plain") << "12,3" << 12 << 3;
        QTest::newRow("largest") << "998,998" << 998 << 998;
        QTest::newRow("thousandth row") << "999,0" << -1 << -1;
        QTest::newRow("huge") << "99999999999999,1" << -1 << -1;
        QTest::newRow("negative") << "-1,0" << -1 << -1;
        QTest::newRow("no comma") << "12" << -1 << -1;
        QTest::newRow("two commas") << "1,2,3" << -1 << -1;
        QTest::newRow("blank") << " 1,2" << -1 << -1;
        QTest::newRow("empty part") << "1," << -1 << -1;
        QTest::newRow("empty") << "" << -1 << -1;
    }
    void locations()
    {
        QFETCH(QString, text);
        QFETCH(int, row);
        QFETCH(int, column);
        const auto location = TableGrid::parseLocation(text);
        if (row < 0) {
            QVERIFY(!location);
        } else {
            QVERIFY(location);
            QCOMPARE(location->row, row);
            QCOMPARE(location->column, column);
            // Accepted text must also come back unchanged from locationText, so parsing and
            // formatting agree on the spelling.
            QCOMPARE(TableGrid::locationText(row, column), text);
        }
    }

    // What the template reader hands over before it makes hidden cells for merged areas.
    void checkLocations_data()
    {
        using Cells = LocationPairs;
        // accepted means checkLocations reports no problem.
        QTest::addColumn<Cells>("cells");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("2x3 with merge") << Cells{{"0,0", "1,1"}, {"0,2", "0,2"}, {"1,2", "1,2"}}
                                        << true;
        // "998,998" is the largest position, so one cell over the whole grid is still allowed,
        // while 99999 lies past it.
        QTest::newRow("full grid in one cell") << Cells{{"0,0", "998,998"}} << true;
        QTest::newRow("span past the limit") << Cells{{"0,0", "99999,99999"}} << false;
        QTest::newRow("end before start") << Cells{{"3,3", "1,4"}} << false;
        QTest::newRow("unreadable") << Cells{{"a,b", "a,b"}} << false;
        QTest::newRow("missing end") << Cells{{"0,0", ""}} << false;
        // Each span alone is allowed; together they would make about 10^10 hidden cells.
        Cells repeated;
        // The row is refused although every pair is valid alone, so checkLocations must weigh all
        // spans together.
        for (int i = 0; i < 10000; ++i) {
            repeated.append(std::pair<QString, QString>("0,0", "998,998"));
        }
        QTest::newRow("many full spans") << repeated << false;
    }
    void checkLocations()
    {
        QFETCH(LocationPairs, cells);
        QFETCH(bool, accepted);
        const auto problem = TableGrid::checkLocations(cells);
        QCOMPARE(!problem.has_value(), accepted);
    }

    void examples_data()
    {
        QTest::addColumn<double>("rotate");
        QTest::addColumn<Example>("example");
        // Worked numbers: a new row 2 starts at 1 + 198.5 + 1 + 198.5 + 1 = 400 and makes the
        // height 599.5. A 2 × 2 merge is 198.5 + 198.5 + 1 = 398 wide. Resizing to 600 expects
        // cells of 198.5 × 599 / 399 = 297.9987 and a box of 1 + 2 × 297.9987 + 2 = 598.9975;
        // resizing to 300 expects 198.5 × 299 / 399 = 148.7506. With line width 2 the box is 2 ×
        // 198.5 + 3 × 2 = 403, and with 3 it is 406. A column of 208.5 moves column 1 to 1 + 208.5
        // + 1 = 210.5.
        const std::map<QString, Example> examples = {
            {"add row",
             {{op(TableGrid::addRow)},
              400, 599.5, 1, 6,
              {{"2,0", 1, 400, 198.5, 198.5, "2,0", true, false},
               {"2,1", 200.5, 400, 198.5, 198.5, "2,1", true, false},
               {"1,1", 200.5, 200.5, 198.5, 198.5, "1,1", true, false},
               {"0,0", 1, 1, 198.5, 198.5, "0,0", true, true}}}},
            {"add column",
             {{op(TableGrid::addColumn)},
              599.5, 400, 1, 6,
              {{"0,2", 400, 1, 198.5, 198.5, "0,2", true, false},
               {"1,2", 400, 200.5, 198.5, 198.5, "1,2", true, false}}}},
            {"merge 0,0 with 1,1",
             {{select({"0,0", "1,1"}), op(TableGrid::mergeCell)},
              400, 400, 1, 4,
              {{"0,0", 1, 1, 398, 398, "1,1", true, true},
               {"0,1", 200.5, 1, 198.5, 198.5, "0,1", false, false},
               {"1,0", 1, 200.5, 198.5, 198.5, "1,0", false, false},
               {"1,1", 200.5, 200.5, 198.5, 198.5, "1,1", false, false}}}},
            {"merge then split",
             {{select({"0,0", "1,1"}), op(TableGrid::mergeCell), op(TableGrid::splitCell)},
              400, 400, 1, 4,
              {{"0,0", 1, 1, 198.5, 198.5, "0,0", true, true},
               {"0,1", 200.5, 1, 198.5, 198.5, "0,1", true, false},
               {"1,1", 200.5, 200.5, 198.5, 198.5, "1,1", true, false}}}},
            {"merge top row then delete last column",
             {{select({"0,0", "0,1"}), op(TableGrid::mergeCell), op(TableGrid::removeColumn)},
              200.5, 400, 1, 2,
              {{"0,0", 1, 1, 198.5, 198.5, "0,0", true, true},
               {"1,0", 1, 200.5, 198.5, 198.5, "1,0", true, false}}}},
            {"merge all then delete last row",
             {{select({"0,0", "1,1"}), op(TableGrid::mergeCell), op(TableGrid::removeRow)},
              400, 200.5, 1, 2,
              {{"0,0", 1, 1, 398, 198.5, "0,1", true, true},
               {"0,1", 200.5, 1, 198.5, 198.5, "0,1", false, false}}}},
            {"delete row keeps selection",
             {{op(TableGrid::removeRow)}, 400, 200.5, 1, 2,
              {{"0,0", 1, 1, 198.5, 198.5, "0,0", true, true}}}},
            {"delete row of the selected cell",
             {{select({"1,1"}), op(TableGrid::removeRow), op(TableGrid::removeRow, true)},
              400, 200.5, 1, 2,
              {{"0,0", 1, 1, 198.5, 198.5, "0,0", true, true}}}},
            {"merged cell grows the merged area",
             {{select({"0,0", "1,0"}), op(TableGrid::mergeCell), select({"0,0", "0,1"}),
               op(TableGrid::mergeCell)},
              400, 400, 1, 4,
              {{"0,0", 1, 1, 398, 398, "1,1", true, true},
               {"1,0", 1, 200.5, 198.5, 198.5, "1,0", false, false},
               {"1,1", 200.5, 200.5, 198.5, 198.5, "1,1", false, false}}}},
            {"resize to 600",
             {{resizeUnrotatedWidth(600)},
              598.9975, 400, 1, 4,
              {{"0,0", 1, 1, 297.9987, 198.5, "0,0"},
               {"0,1", 299.9987, 1, 297.9987, 198.5, "0,1"},
               {"1,1", 299.9987, 200.5, 297.9987, 198.5, "1,1"}}}},
            {"resize to 300",
             {{resizeUnrotatedWidth(300)},
              300.5013, 400, 1, 4,
              {{"0,1", 150.7506, 1, 148.7506, 198.5, "0,1"}}}},
            {"merged top row resized to 600",
             {{select({"0,0", "0,1"}), op(TableGrid::mergeCell), resizeUnrotatedWidth(600)},
              598.9975, 400, 1, 4,
              {{"0,0", 1, 1, 596.9975, 198.5, "0,1"},
               {"1,1", 299.9987, 200.5, 297.9987, 198.5, "1,1"}}}},
            {"line width +1 then -1",
             {{change(TableGrid::updateLineWidth, 1), change(TableGrid::updateLineWidth, -1, true)},
              403, 403, 2, 4,
              {{"0,0", 2, 2, 198.5, 198.5, "0,0"},
               {"1,1", 202.5, 202.5, 198.5, 198.5, "1,1"}}}},
            {"line width of a merged cell",
             {{select({"0,0", "0,1"}), op(TableGrid::mergeCell),
               change(TableGrid::updateLineWidth, 2)},
              406, 406, 3, 4,
              {{"0,0", 3, 3, 400, 198.5, "0,1"},
               {"0,1", 204.5, 3, 198.5, 198.5, "0,1", false}}}},
            {"column width +10",
             {{change(TableGrid::updateColumnWidth, 10)},
              410, 400, 1, 4,
              {{"0,0", 1, 1, 208.5, 198.5, "0,0"},
               {"1,0", 1, 200.5, 208.5, 198.5, "1,0"},
               {"0,1", 210.5, 1, 198.5, 198.5, "0,1"},
               {"1,1", 210.5, 200.5, 198.5, 198.5, "1,1"}}}},
            {"column width +0",
             {{change(TableGrid::updateColumnWidth, 0)},
              400, 400, 1, 4, {{"0,1", 200.5, 1, 198.5, 198.5, "0,1"}}}},
            {"column width of a merged selection",
             {{select({"0,0", "0,1"}), op(TableGrid::mergeCell),
               change(TableGrid::updateColumnWidth, 10)},
              410, 400, 1, 4,
              {{"0,0", 1, 1, 408, 198.5, "0,1"},
               {"1,0", 1, 200.5, 208.5, 198.5, "1,0"},
               {"0,1", 210.5, 1, 198.5, 198.5, "0,1", false},
               {"1,1", 210.5, 200.5, 198.5, 198.5, "1,1"}}}},
            {"column width that would leave no cell",
             {{change(TableGrid::updateColumnWidth, -198.5, true)},
              400, 400, 1, 4, {{"0,0", 1, 1, 198.5, 198.5, "0,0"}}}},
            {"row height +10",
             {{select({"1,1"}), change(TableGrid::updateRowHeight, 10)},
              400, 410, 1, 4,
              {{"1,0", 1, 200.5, 198.5, 208.5, "1,0"},
               {"0,1", 200.5, 1, 198.5, 198.5, "0,1"}}}},
            {"three rows, then 2,0 and 1,1 merged into a merged column",
             {{op(TableGrid::addRow), select({"0,0", "1,0"}), op(TableGrid::mergeCell),
               select({"2,0", "1,1"}), op(TableGrid::mergeCell)},
              400, 599.5, 1, 6,
              {{"0,0", 1, 1, 198.5, 198.5, "0,0", true, false},
               {"1,0", 1, 200.5, 398, 398, "2,1", true, true},
               {"1,1", 200.5, 200.5, 198.5, 198.5, "1,1", false, false},
               {"2,0", 1, 400, 198.5, 198.5, "2,0", false, false},
               {"2,1", 200.5, 400, 198.5, 198.5, "2,1", false, false},
               {"0,1", 200.5, 1, 198.5, 198.5, "0,1", true, false}}}},
            {"rows merged across all columns refuse a new row",
             {{select({"0,0", "0,1"}), op(TableGrid::mergeCell), select({"1,0", "1,1"}),
               op(TableGrid::mergeCell), op(TableGrid::addRow, true), select({"0,0", "1,0"}),
               op(TableGrid::mergeCell, true), op(TableGrid::addColumn)},
              599.5, 400, 1, 6,
              {{"0,0", 1, 1, 398, 198.5, "0,1", true},
               {"0,2", 400, 1, 198.5, 198.5, "0,2", true}}}},
            // Row 0 of a one-column table merged down has no unmerged cell to read its height
            // from: the split takes it from what the merged cell covers.
            {"split a merged one-column table",
             {{op(TableGrid::removeColumn), select({"0,0", "1,0"}), op(TableGrid::mergeCell),
               op(TableGrid::splitCell)},
              200.5, 400, 1, 2,
              {{"0,0", 1, 1, 198.5, 198.5, "0,0", true, true},
               {"1,0", 1, 200.5, 198.5, 198.5, "1,0", true, false}}}},
            {"merge needs two cells", {{op(TableGrid::mergeCell, true)}, 400, 400, 1, 4, {}}},
            {"split needs a merged cell", {{op(TableGrid::splitCell, true)}, 400, 400, 1, 4, {}}},
        };
        // The expected values are the same at both turns, since every cell number is in the
        // unrotated frame; the map keeps row names unique and sorted.
        for (double rotate : {0.0, 90.0}) {
            for (const auto &[name, example] : examples) {
                QTest::addRow("%s, %g degrees", qPrintable(name), rotate) << rotate << example;
            }
        }
    }
    void examples()
    {
        QFETCH(double, rotate);
        QFETCH(Example, example);
        TableGridState state = newTable(rotate);
        // Steps run in order; a refused step leaves the state as it was, so later steps continue
        // from it. For example, "delete row of the selected cell" removes row 1, then has the last
        // remaining row refused.
        for (qsizetype i = 0; i < example.steps.size(); ++i) {
            const auto next = example.steps[i].run(state);
            // The message names the step index, so a failure points at the step.
            QVERIFY2(next.has_value() != example.steps[i].refused,
                     qPrintable(QStringLiteral("step %1").arg(i)));
            if (next) {
                state = *next;
            }
        }
        QCOMPARE(state.cells.size(), example.cellCount);
        // On failure the actual size is printed to four decimals, matching how the expected values
        // are written.
        QVERIFY2(nearlyEqual(state.unrotatedWidth(), example.unrotatedWidth),
                 qPrintable(QString::number(state.unrotatedWidth(), 'f', 4)));
        QVERIFY2(nearlyEqual(state.unrotatedHeight(), example.unrotatedHeight),
                 qPrintable(QString::number(state.unrotatedHeight(), 'f', 4)));
        QCOMPARE(state.lineWidth, example.lineWidth);
        // The box follows the turn: a turned table holds its unrotated width in `height`.
        QCOMPARE(state.isTurned() ? state.height : state.width, state.unrotatedWidth());
        for (const CellWant &want : example.cells) {
            const TableGridCell *cell = find(state, want.location);
            // QVERIFY2 leaves the slot when the cell is missing, so cell is never dereferenced as
            // null below.
            QVERIFY2(cell, qPrintable(want.location));
            const QString what = want.location
                                 + QStringLiteral(" is (%1, %2) %3 x %4")
                                       .arg(cell->x, 0, 'f', 4)
                                       .arg(cell->y, 0, 'f', 4)
                                       .arg(cell->width, 0, 'f', 4)
                                       .arg(cell->height, 0, 'f', 4);
            QVERIFY2(nearlyEqual(cell->x, want.x) && nearlyEqual(cell->y, want.y), qPrintable(what));
            QVERIFY2(nearlyEqual(cell->width, want.width) && nearlyEqual(cell->height, want.height),
                     qPrintable(what));
            QCOMPARE(cell->locationEnd, want.end);
            QCOMPARE(cell->isShow, want.isShow);
            if (want.isSelected) {
                QCOMPARE(cell->isSelected, *want.isSelected);
            }
        }
        // Runs the full invariant check after every example, refused steps included.
        checkGrid(state);
    }

    // newTable's limits are 50 × 50. A single-edge handle at exactly 50 is refused, while 50.01 is
    // accepted. Among corners, bottom-right and top-right accept width 50, and top-left and
    // bottom-left refuse it but accept 51. A NaN width is refused.
    void handleMinimums_data()
    {
        QTest::addColumn<QString>("handle");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("bottom at the minimum") << "bottom" << 400.0 << 50.0 << false;
        QTest::newRow("bottom just above") << "bottom" << 400.0 << 50.01 << true;
        QTest::newRow("right at the minimum") << "right" << 50.0 << 400.0 << false;
        QTest::newRow("left at the minimum") << "left" << 50.0 << 400.0 << false;
        QTest::newRow("top at the minimum") << "top" << 400.0 << 50.0 << false;
        QTest::newRow("bottom-right width at the minimum") << "bottomRight" << 50.0 << 300.0 << true;
        QTest::newRow("bottom-right height at the minimum") << "bottomRight" << 300.0 << 50.0 << false;
        QTest::newRow("top-right width at the minimum") << "topRight" << 50.0 << 300.0 << true;
        QTest::newRow("top-left width at the minimum") << "topLeft" << 50.0 << 300.0 << false;
        QTest::newRow("bottom-left width at the minimum") << "bottomLeft" << 50.0 << 300.0 << false;
        QTest::newRow("bottom-left above") << "bottomLeft" << 51.0 << 300.0 << true;
        QTest::newRow("width not a number") << "right" << qQNaN() << 400.0 << false;
    }
    void handleMinimums()
    {
        QFETCH(QString, handle);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, accepted);
        const TableGridState table = newTable();
        std::optional<TableGridState> result;
        // Top and left pass a new y or x of 150 with the size; corners other than bottom-right go
        // through updateXYWH with the point (10, 20) and the handle type.
        if (handle == "bottom") {
            result = TableGrid::updateHeight(table, height);
        } else if (handle == "top") {
            result = TableGrid::updateYH(table, 150, height);
        } else if (handle == "right") {
            result = TableGrid::updateWidth(table, width);
        } else if (handle == "left") {
            result = TableGrid::updateXW(table, 150, width);
        } else if (handle == "bottomRight") {
            result = TableGrid::updateSize(table, width, height);
        } else {
            const OpePointType type = handle == "topLeft"    ? OpePointType::TopLeft
                                      : handle == "topRight" ? OpePointType::TopRight
                                                             : OpePointType::BottomLeft;
            result = TableGrid::updateXYWH(table, 10, 20, width, height, type);
            if (result) {
                // The side not dragged stays put: top-right keeps the old x, bottom-left keeps the
                // old y, and top-left takes both new coordinates.
                QCOMPARE(result->x, type == OpePointType::TopRight ? table.x : 10.0);
                QCOMPARE(result->y, type == OpePointType::BottomLeft ? table.y : 20.0);
            }
        }
        QCOMPARE(result.has_value(), accepted);
        if (result) {
            // The box is the extent of the new cells, close to what was asked.
            QVERIFY(std::abs(result->width - width) < 2);
            QVERIFY(std::abs(result->height - height) < 2);
            checkGrid(*result);
        }
    }

    // A turned table: its right handle (the model's width) rescales the rows.
    void turnedHandles()
    {
        TableGridState table = newTable(90);
        table = *TableGrid::addColumn(table); // unrotated 599.5 wide, 400 high
        QCOMPARE(table.height, 599.5);
        QCOMPARE(table.width, 400.0);
        // On a turned table updateWidth changes the unrotated height, so rows rescale. 598.9975
        // matches an unrotated resize to 600.
        const auto wider = TableGrid::updateWidth(table, 600);
        QVERIFY(wider);
        TableGridState result = *wider;
        QVERIFY(nearlyEqual(result.width, 598.9975));
        QCOMPARE(result.height, 599.5);
        // Row 1 of column 2 now starts at 1 + 297.9987 + 1 = 299.9987, while its x stays at 400
        // because the columns are untouched.
        QVERIFY(nearlyEqual(find(result, "1,2")->y, 299.9987));
        QCOMPARE(find(result, "1,2")->x, 400.0);
        // updateHeight on the turned table changes the unrotated width, so column widths shrink
        // while row heights stay.
        const auto taller = TableGrid::updateHeight(result, 300);
        QVERIFY(taller);
        QVERIFY(nearlyEqual(find(*taller, "0,1")->width, 99.0008));
        QCOMPARE(find(*taller, "0,1")->height, find(result, "0,1")->height);
    }

    // A table read from a file whose first row is one merged cell: its hidden cells come last,
    // and the rows still stack up below the merged row.
    void loadedMergedRowResizes()
    {
        // Only the cells are replaced; the box, line width and limits stay from newTable.
        TableGridState table = newTable();
        table.cells.clear();
        auto add = [&](QString start, QString end, QRectF rect, bool shown) {
            table.cells.append(*TableGrid::makeCell(int(table.cells.size()), start, end, rect,
                                                    shown, false));
        };
        // Row 0 is 98.5 high and row 1 is 298.5, so 1 + 98.5 + 1 + 298.5 + 1 = 400. The hidden 0,1
        // is appended after row 1, so its row cannot be found by list order.
        add("0,0", "0,1", QRectF(1, 1, 398, 98.5), true);
        add("1,0", "1,0", QRectF(1, 100.5, 198.5, 298.5), true);
        add("1,1", "1,1", QRectF(200.5, 100.5, 198.5, 298.5), true);
        add("0,1", "0,1", QRectF(200.5, 1, 198.5, 98.5), false);
        const auto resized = TableGrid::updateHeight(table, 600);
        QVERIFY(resized);
        TableGridState result = *resized;
        const double row0 = find(result, "0,1")->height;
        // The hidden cell gives row 0's scaled height, 98.5 × 599 / 399.
        QVERIFY(nearlyEqual(row0, 98.5 * 599 / 399));
        // The merged cell spans only row 0, so it takes that row's height, and row 1 starts one
        // line below it.
        QVERIFY(nearlyEqual(find(result, "0,0")->height, row0));
        QVERIFY(nearlyEqual(find(result, "1,0")->y, 1 + row0 + 1));
        checkGrid(result);
    }

    // found is empty when no cell should be hit. Screen position is 100 + 0.5 × model, so cell 0,0
    // spans 100.5 to 199.75, and the column line spans 199.75 to 200.25. A cell's right and bottom
    // edges count as outside.
    void hitTest_data()
    {
        QTest::addColumn<double>("rotate");
        QTest::addColumn<bool>("mergeTopRow");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QString>("found");
        // Zoom 0.5, box at (100, 100): cell 0,0 is shown from 100.5 to 199.75.
        QTest::newRow("outer line") << 0.0 << false << QPointF(100.25, 100.25) << "";
        QTest::newRow("corner of 0,0") << 0.0 << false << QPointF(100.5, 100.5) << "0,0";
        QTest::newRow("right edge of 0,0 is outside") << 0.0 << false << QPointF(199.75, 150) << "";
        QTest::newRow("line between columns") << 0.0 << false << QPointF(200, 150) << "";
        QTest::newRow("left edge of 0,1") << 0.0 << false << QPointF(200.25, 150) << "0,1";
        QTest::newRow("line between rows") << 0.0 << false << QPointF(150, 200) << "";
        QTest::newRow("inside 1,1") << 0.0 << false << QPointF(299.4, 299.4) << "1,1";
        QTest::newRow("bottom-right outer corner") << 0.0 << false << QPointF(299.5, 299.5) << "";
        QTest::newRow("outside the box") << 0.0 << false << QPointF(50, 50) << "";
        // With row 0 merged, the area of the hidden 0,1 and the line inside the merge both hit the
        // owner 0,0.
        QTest::newRow("hidden cell's area") << 0.0 << true << QPointF(250, 150) << "0,0";
        QTest::newRow("line inside a merged cell") << 0.0 << true << QPointF(200, 150) << "0,0";
        // Turned by 90 degrees, the unrotated 3-column table (599.5 x 400) stands 200 wide and
        // 299.75 high on screen: row 0 runs down the right-hand side, column 0 at the top.
        QTest::newRow("turned: top-right is 0,0") << 90.0 << false << QPointF(299, 101) << "0,0";
        QTest::newRow("turned: right outer line") << 90.0 << false << QPointF(299.75, 101) << "";
        QTest::newRow("turned: top-left is 1,0") << 90.0 << false << QPointF(101, 101) << "1,0";
        QTest::newRow("turned: bottom-left is 1,2") << 90.0 << false << QPointF(101, 399) << "1,2";
        QTest::newRow("turned: below the box") << 90.0 << false << QPointF(150, 401) << "";
        QTest::newRow("turned: between rows") << 90.0 << false << QPointF(200, 150) << "";
        QTest::newRow("turned: merged row 0") << 90.0 << true << QPointF(250, 250) << "0,0";
        QTest::newRow("270: bottom-left is 0,0") << 270.0 << false << QPointF(101, 399) << "0,0";
        QTest::newRow("180: bottom-right is 0,0") << 180.0 << false << QPointF(398, 298) << "0,0";
    }
    void hitTest()
    {
        QFETCH(double, rotate);
        QFETCH(bool, mergeTopRow);
        QFETCH(QPointF, pointer);
        QFETCH(QString, found);
        TableGridState table = newTable(rotate);
        // Every non-zero turn gets a third column, matching the 599.5 × 400 table the turned data
        // describes, so the merged row also takes 0,2.
        if (rotate != 0) {
            table = *TableGrid::addColumn(table);
        }
        if (mergeTopRow) {
            QStringList row{"0,0", "0,1"};
            if (rotate != 0) {
                row << "0,2";
            }
            table = *TableGrid::mergeCell(selectOnly(table, row));
        }
        // Takes the box's screen origin, the zoom and the pointer, and gives a cell index, or a
        // negative value when nothing is hit.
        const int index = TableGrid::cellIndexAt(table, QPointF(100, 100), 0.5, pointer);
        QCOMPARE(index < 0 ? QString() : table.cells[index].locationStart, found);
    }

    // Any sequence of structural edits keeps one shown owner per grid position and never leaves
    // a hidden cell selected.
    void randomEditsKeepTheGrid()
    {
        // The fixed seeds make any failure replayable. Each run starts at a random multiple of 90
        // degrees and applies 40 random steps.
        for (quint32 seed = 1; seed <= 150; ++seed) {
            QRandomGenerator random(seed);
            TableGridState state = newTable(random.bounded(4) * 90.0);
            QString history;
            for (int step = 0; step < 40; ++step) {
                // Shown cells are collected first, because only shown cells may be selected.
                QList<qsizetype> shown;
                for (qsizetype i = 0; i < state.cells.size(); ++i) {
                    if (state.cells[i].isShow) {
                        shown.append(i);
                    }
                }
                // Kinds 0 and 1 merge and 2 splits, so merges are twice as likely. 3 and 4 add a
                // row or column, 5 and 6 remove one, 7 changes column width by -5..14, and 8 calls
                // updateTableMultipleChange with a random flag.
                const int kind = random.bounded(9);
                history += QString::number(kind);
                std::optional<TableGridState> next;
                if (kind <= 2) {
                    // Select one to three shown cells, then merge (kind 0, 1) or split (kind 2).
                    for (auto &cell : state.cells) {
                        cell.isSelected = false;
                    }
                    // The same cell can be picked more than once, so one to three cells end up
                    // selected.
                    const int count = 1 + random.bounded(3);
                    for (int i = 0; i < count; ++i) {
                        state.cells[shown[random.bounded(int(shown.size()))]].isSelected = true;
                    }
                    // The selection is written into state itself, so it stays even when the merge
                    // or split is refused.
                    next = kind == 2 ? TableGrid::splitCell(state) : TableGrid::mergeCell(state);
                } else if (kind == 3 && TableGrid::getMaxRow(state.cells) < 5) {
                    next = TableGrid::addRow(state);
                } else if (kind == 4 && TableGrid::getMaxColumn(state.cells) < 5) {
                    next = TableGrid::addColumn(state);
                } else if (kind == 5) {
                    next = TableGrid::removeRow(state);
                } else if (kind == 6) {
                    next = TableGrid::removeColumn(state);
                } else if (kind == 7) {
                    next = TableGrid::updateColumnWidth(state, random.bounded(20) - 5);
                } else if (kind == 8) {
                    next = TableGrid::updateTableMultipleChange(state, random.bounded(2) == 0);
                }
                // Taken after the selection change, so before is exactly the operation's input.
                const TableGridState before = state;
                if (next) {
                    state = *next;
                }
                checkGrid(state);
                // A failed QVERIFY inside checkGrid only leaves checkGrid, so the failure is
                // detected here. The test then prints the seed, the kind history and both cell
                // lists, and stops at the first failure.
                if (QTest::currentTestFailed()) {
                    qWarning("seed %u, steps %s", seed, qPrintable(history));
                    for (const TableGridState *s : {&before, static_cast<const TableGridState *>(&state)}) {
                        qWarning("----");
                        for (const auto &c : s->cells) {
                            qWarning("%s-%s %g,%g %gx%g show %d sel %d", qPrintable(c.locationStart),
                                     qPrintable(c.locationEnd), c.x, c.y, c.width, c.height,
                                     c.isShow, c.isSelected);
                        }
                    }
                    return;
                }
            }
        }
    }
};

namespace {

// Every grid position holds one cell and is covered by exactly one shown cell; hidden cells are
// never selected; a shown cell's rectangle spans its columns and rows with the lines between;
// the box is the extent of the cells.
void checkGrid(const TableGridState &state)
{
    // Grid size comes from the highest start and end indices; a position's slot is row × columns +
    // column.
    const int rows = TableGrid::getMaxRow(state.cells) + 1;
    const int columns = TableGrid::getMaxColumn(state.cells) + 1;
    std::vector<int> starts(size_t(rows * columns), 0);
    std::vector<int> owners(size_t(rows * columns), 0);
    // -1 marks a column or row for which no unmerged cell was seen.
    std::vector<double> left(size_t(columns), -1), top(size_t(rows), -1);
    std::vector<double> width(size_t(columns), -1), height(size_t(rows), -1);
    for (const auto &cell : state.cells) {
        // An end past the highest index stops the check here, before the positions are used as
        // indices.
        QVERIFY(cell.endRow < rows && cell.endColumn < columns);
        ++starts[size_t(cell.startRow * columns + cell.startColumn)];
        QVERIFY2(cell.isShow || !cell.isSelected, qPrintable(cell.locationStart));
        // Unmerged cells, hidden or shown, give their column's left and width and their row's top
        // and height. The last one seen wins, and the others are compared against it below.
        if (!cell.isMerged()) {
            left[size_t(cell.startColumn)] = cell.x;
            width[size_t(cell.startColumn)] = cell.width;
            top[size_t(cell.startRow)] = cell.y;
            height[size_t(cell.startRow)] = cell.height;
        }
        if (!cell.isShow) {
            continue;
        }
        // Shown cells claim every position in their span; hidden cells claim none.
        for (int r = cell.startRow; r <= cell.endRow; ++r) {
            for (int c = cell.startColumn; c <= cell.endColumn; ++c) {
                ++owners[size_t(r * columns + c)];
            }
        }
    }
    for (int i = 0; i < rows * columns; ++i) {
        const QString at = TableGrid::locationText(i / columns, i % columns);
        // Each position must start exactly one cell and be covered by exactly one shown cell.
        QVERIFY2(starts[size_t(i)] == 1, qPrintable("cells at " + at));
        QVERIFY2(owners[size_t(i)] == 1, qPrintable("shown owners of " + at));
    }
    // Columns or rows whose every cell is merged (a row merged across the table) give no
    // geometry to compare against.
    const double lw = state.lineWidth;
    // Sums the sizes plus one line per inner gap, giving -1 if any size is unknown. For a merge
    // over two 198.5 columns: 198.5 + 198.5 + 1 = 398.
    auto spanOf = [lw](const std::vector<double> &sizes, int first, int last) {
        double size = lw * (last - first);
        for (int i = first; i <= last; ++i) {
            if (sizes[size_t(i)] < 0) {
                return -1.0;
            }
            size += sizes[size_t(i)];
        }
        return size;
    };
    for (const auto &cell : state.cells) {
        const QString what = "geometry of " + cell.locationStart;
        const double spanWidth = spanOf(width, cell.startColumn, cell.endColumn);
        const double spanHeight = spanOf(height, cell.startRow, cell.endRow);
        QVERIFY2(spanWidth < 0 || (nearlyEqual(cell.x, left[size_t(cell.startColumn)])
                                   && nearlyEqual(cell.width, spanWidth)),
                 qPrintable(what));
        QVERIFY2(spanHeight < 0 || (nearlyEqual(cell.y, top[size_t(cell.startRow)])
                                    && nearlyEqual(cell.height, spanHeight)),
                 qPrintable(what));
    }
    // Rows and columns stack one line apart, and shown cells never overlap.
    for (int c = 1; c < columns; ++c) {
        // For example, column 1's left must be 1 + 198.5 + 1 = 200.5.
        QVERIFY2(left[size_t(c)] < 0 || left[size_t(c - 1)] < 0
                     || nearlyEqual(left[size_t(c)], left[size_t(c - 1)] + width[size_t(c - 1)] + lw),
                 qPrintable(QStringLiteral("left of column %1").arg(c)));
    }
    for (int r = 1; r < rows; ++r) {
        QVERIFY2(top[size_t(r)] < 0 || top[size_t(r - 1)] < 0
                     || nearlyEqual(top[size_t(r)], top[size_t(r - 1)] + height[size_t(r - 1)] + lw),
                 qPrintable(QStringLiteral("top of row %1").arg(r)));
    }
    // Every pair of shown cells is tested with isContain, which takes quadratic time in the cell
    // count.
    for (qsizetype i = 0; i < state.cells.size(); ++i) {
        for (qsizetype j = i + 1; j < state.cells.size(); ++j) {
            QVERIFY2(!state.cells[i].isShow || !state.cells[j].isShow
                         || !TableGrid::isContain(state.cells[i], state.cells[j]),
                     qPrintable(state.cells[i].locationStart + " overlaps "
                                + state.cells[j].locationStart));
        }
    }
    // The box's unrotated size must equal the right and bottom extent of the cells.
    QVERIFY(nearlyEqual(TableGrid::rightExtent(state.cells, lw), state.unrotatedWidth()));
    QVERIFY(nearlyEqual(TableGrid::bottomExtent(state.cells, lw), state.unrotatedHeight()));
}

} // namespace

// Builds main around a QCoreApplication with no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TableGridTest)
#include "tst_table_grid.moc"
