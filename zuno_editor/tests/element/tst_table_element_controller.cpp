/*
 * Qt Test suite for the table element controller and its companion helpers: grid and size edits,
 * text style setters, data-source edits on cells, hit-testing a click through a canvas, and
 * spreading cells across a new box size. Each test builds a 2 by 2 table from TableFixture,
 * optionally selects cells and sets their sources with withCells, wraps it in a
 * TableElementController, applies one action and inspects the model the controller holds
 * afterwards. Published counts the listener calls, so a test can tell a refused edit (nothing
 * published) from one that published a new model. Data-driven tests carry their actions and checks
 * as std::function columns. Comparing cell pointers shows which cells were reused unchanged.
 */
#include <zuno_editor/editor/canvas_key.h>
#include <zuno_editor/element/table/table_element_controller.h>
#include <zuno_editor/element/table/table_element_controller_ext.h>
#include <zuno_editor/exception/editor_exception.h>
#include <zuno_editor/utils/table_element_utils.h>

#include "table_fixture.h"

#include <QTest>

#include <functional>

using namespace zuno::editor;

namespace {

// The table with the cells at `locations` selected and given `sources` (one list per location;
// fewer lists leave the remaining cells' sources alone).
TableElementConfigPtr withCells(const TableElementConfigPtr &table,
                                const QStringList &selected,
                                const QMap<QString, QList<DataSource>> &sources = {})
{
    // Rebuilds every cell through copyWith, so the input table is left as it was and the result is
    // a new model. Cells are matched by their start location string, such as "0,1".
    QList<TextElementConfigPtr> cells;
    for (const auto &cell : table->textList) {
        TextElementPatch patch;
        patch.isSelected = selected.contains(*cell->locationStart);
        // Only locations named in `sources` get a new list. For the others the patch field stays
        // unset, so they keep their current sources.
        if (sources.contains(*cell->locationStart)) {
            patch.dataSourceList = sources.value(*cell->locationStart);
        }
        cells.append(cell->copyWith(patch));
    }
    TableElementPatch patch;
    patch.textList = cells;
    return table->copyWith(patch);
}

// Sets only the type and the text; every other field keeps DataSource's defaults.
DataSource source(TextDataSourceType type, const QString &text = {})
{
    DataSource s;
    s.type = type;
    s.textValue = text;
    return s;
}

// Serial source that starts at `start` and advances by `step`, with the remaining argument fixed
// at "5". The start shows up as startValue, for example "7" in sourceTypeOfEverySelectedCell.
DataSource serial(const QString &start, const QString &step = "1")
{
    DataSource s = DataSource::initializeDataSource(TextDataSourceType::SerialNumber, {}, {}, start,
                                                    step, "5");
    // Set after initialization, so every serial in these tests uses Base16. The "sequence type"
    // row expects Base36 only after its own edit.
    s.sequenceType = SequenceType::Base16;
    return s;
}

// Counts the models a controller publishes.
struct Published
{
    // The listener captures `this`, so a Published object has to stay in place and alive for as
    // long as the controller may notify it. The tests keep it on the stack next to the controller.
    explicit Published(BaseElementController &controller)
    {
        controller.addListener([this] { ++count; });
    }
    int count = 0;
};

// Fixed geometry makes the click mapping predictable: window = (30, 40) + canvas × 0.5. The table
// corner (200.5, 200.5) therefore appears at window (130.25, 140.25).
class FixedCanvas final : public CanvasKey
{
public:
    QSizeF canvasBoxSize() const override { return {800, 600}; }
    QPointF canvasToWindow(const QPointF &p) const override { return QPointF(30, 40) + p * 0.5; }
    double canvasZoom() const override { return 0.5; }
};

using TableAction = std::function<void(TableElementController &)>;
using CellAction = std::function<void(TableElementController &, const TextElementConfig &)>;
using CellCheck = std::function<bool(const TextElementConfig &)>;

} // namespace

// These registrations let lambdas and DataSource values travel through QTest data columns and be
// read back with QFETCH.
Q_DECLARE_METATYPE(TableAction)
Q_DECLARE_METATYPE(CellCheck)
Q_DECLARE_METATYPE(CellAction)
Q_DECLARE_METATYPE(DataSource)

class TableElementControllerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every structural and sizing edit publishes one new model (or nothing when refused), keeps
    // the models of untouched cells, and never asks for an undo record.
    void gridEdits_data()
    {
        // `published` is whether exactly one model is published. `sharedCells` is how many cells
        // of the new model are the very cells of the fixture table.
        QTest::addColumn<TableAction>("action");
        QTest::addColumn<bool>("published");
        QTest::addColumn<int>("cellCount");
        QTest::addColumn<int>("sharedCells");
        // The fixture has four cells. Adding a row or a column keeps those four and adds two new
        // ones, and removing a row leaves two.
        QTest::newRow("add row") << TableAction([](auto &c) { c.addRow(); }) << true << 6 << 4;
        QTest::newRow("add column") << TableAction([](auto &c) { c.addColumn(); }) << true << 6 << 4;
        QTest::newRow("remove row") << TableAction([](auto &c) { c.removeRow(); }) << true << 2 << 2;
        // Merging a single cell or splitting when nothing is merged is refused, so nothing is
        // published.
        QTest::newRow("merge one cell") << TableAction([](auto &c) { c.mergeCell(); }) << false << 4 << 4;
        QTest::newRow("split nothing") << TableAction([](auto &c) { c.splitCell(); }) << false << 4 << 4;
        // A negative line width is refused. A positive one rebuilds all four cells, so none is
        // shared.
        QTest::newRow("line width -1") << TableAction([](auto &c) { c.updateLineWidth(-1); }) << false << 4 << 4;
        QTest::newRow("line width +1") << TableAction([](auto &c) { c.updateLineWidth(1); }) << true << 4 << 0;
        QTest::newRow("column width") << TableAction([](auto &c) { c.updateColumnWidth(10); }) << true << 4 << 0;
        QTest::newRow("row height") << TableAction([](auto &c) { c.updateRowHeight(10); }) << true << 4 << 0;
        // Setting the height to 50 through the bottom handle publishes nothing and keeps all four
        // cells.
        QTest::newRow("bottom handle at minimum") << TableAction([](auto &c) { c.updateHeight(50); }) << false << 4 << 4;
        QTest::newRow("right handle") << TableAction([](auto &c) { c.updateWidth(600); }) << true << 4 << 0;
        QTest::newRow("corner handle") << TableAction([](auto &c) {
            c.updateXYWH(0, 0, 300, 300, OpePointType::TopLeft);
        }) << true << 4 << 0;
        // Turning multiple selection on publishes a new model but reuses every cell.
        QTest::newRow("multi-select on") << TableAction([](auto &c) { c.updateTableMultipleChange(true); })
                                         << true << 4 << 4;
    }
    void gridEdits()
    {
        QFETCH(TableAction, action);
        QFETCH(bool, published);
        QFETCH(int, cellCount);
        QFETCH(int, sharedCells);
        // Kept as `before`, so the cells of the new model can be checked for reuse against it.
        const auto before = TableFixture::newTable();
        TableElementController controller(before);
        Published spy(controller);
        action(controller);
        QCOMPARE(spy.count, published ? 1 : 0);
        const auto after = controller.config();
        QCOMPARE(after->textList.size(), cellCount);
        // None of these edits asks the document for an undo record.
        QVERIFY(!after->shouldAddRecords);
        int shared = 0;
        for (const auto &cell : after->textList) {
            // Counts the cells of the new model that are also in `before`'s list.
            shared += before->textList.contains(cell);
        }
        QCOMPARE(shared, sharedCells);
    }

    // New cells are default cells of the table's document, not copies of their neighbours.
    void addedCellsAreNewDefaultCells()
    {
        // Turned table with 0,0 selected. The cell at index 2 is made bold at size 44 to show that
        // a new row does not copy it.
        auto table = withCells(TableFixture::newTable(90), {"0,0"});
        TextElementPatch bold;
        bold.isBold = true;
        bold.fontSize = 44;
        auto cells = table->textList;
        cells[2] = cells[2]->copyWith(bold);
        TableElementPatch patch;
        patch.textList = cells;
        TableElementController controller(table->copyWith(patch));
        controller.addRow();
        const auto after = controller.config();
        QCOMPARE(after->width, 599.5); // turned: the unrotated height is the model's width
        QCOMPARE(after->height, 400.0);
        // The new row starts at y 400 with a default cell: font size 20, not bold, not selected,
        // shown, one data source, a fresh element id and a key that differs from the cell above.
        const auto added = TableFixture::cellAt(*after, "2,0");
        QVERIFY(added);
        QCOMPARE(added->y, 400.0);
        QCOMPARE(added->fontSize, 20.0);
        QVERIFY(!added->isBold && !added->isSelected && added->isShow);
        QCOMPARE(added->dataSourceList.size(), 1);
        QVERIFY(!added->elementId.isEmpty());
        QVERIFY(added->key != TableFixture::cellAt(*after, "1,0")->key);
    }

    // A table whose locations do not read as a grid (a damaged file) is left alone.
    void unreadableLocationsChangeNothing()
    {
        auto table = TableFixture::newTable();
        auto cells = table->textList;
        TextElementPatch broken;
        // "1,x" does not read as a row and column, so the table no longer forms a grid.
        broken.locationEnd = QStringLiteral("1,x");
        cells[3] = cells[3]->copyWith(broken);
        TableElementPatch patch;
        patch.textList = cells;
        TableElementController controller(table->copyWith(patch));
        Published spy(controller);
        // Each of these edits publishes a model on a well-formed table; here none of them does,
        // and getMaxRow reports 0.
        controller.addRow();
        controller.updateWidth(600);
        controller.updateLineWidth(1);
        QCOMPARE(spy.count, 0);
        QCOMPARE(TableElementControllerExt::getMaxRow(controller), 0);
    }

    void mergedCellsThroughTheController()
    {
        // Selecting the two opposite corners merges the whole grid into 0,0, which then ends at
        // 1,1 and is 398 wide. Cell 1,1 is hidden and counts as contained in 0,0; it does not
        // count as contained in 0,1.
        TableElementController controller(withCells(TableFixture::newTable(), {"0,0", "1,1"}));
        controller.mergeCell();
        auto table = controller.config();
        QCOMPARE(TableFixture::cellAt(*table, "0,0")->width, 398.0);
        QCOMPARE(*TableFixture::cellAt(*table, "0,0")->locationEnd, QStringLiteral("1,1"));
        QVERIFY(!TableFixture::cellAt(*table, "1,1")->isShow);
        QVERIFY(controller.isContain(*TableFixture::cellAt(*table, "0,0"), *TableFixture::cellAt(*table, "1,1")));
        QVERIFY(!controller.isContain(*TableFixture::cellAt(*table, "0,1"), *TableFixture::cellAt(*table, "1,1")));
        // Splitting shows 1,1 again, gives 0,0 back its single-cell height of 198.5 and leaves one
        // selected cell.
        controller.splitCell();
        table = controller.config();
        QCOMPARE(table->getSelectTextElement().size(), 1);
        QVERIFY(TableFixture::cellAt(*table, "1,1")->isShow);
        QCOMPARE(TableFixture::cellAt(*table, "0,0")->height, 198.5);
    }

    void textSetters_data()
    {
        // `isSet` is checked on both selected cells. `undoRecord` is whether the new model asks
        // for a record; only alignment and a loaded font do.
        QTest::addColumn<TableAction>("action");
        QTest::addColumn<CellCheck>("isSet");
        QTest::addColumn<bool>("undoRecord");
        using Check = CellCheck;
        QTest::newRow("bold") << TableAction([](auto &c) { c.updateBold(true); })
                              << Check([](const auto &t) { return t.isBold; }) << false;
        QTest::newRow("italic") << TableAction([](auto &c) { c.updateItalic(true); })
                                << Check([](const auto &t) { return t.isItalic; }) << false;
        QTest::newRow("underline") << TableAction([](auto &c) { c.updateUnderline(true); })
                                   << Check([](const auto &t) { return t.isUnderline; }) << false;
        // Turning the mirror on leaves the black reverse already set on the styled cells.
        QTest::newRow("mirror keeps black reverse")
            << TableAction([](auto &c) { c.updateMirror(true); })
            << Check([](const auto &t) { return t.isMirror && t.isAntiMirror; }) << false;
        QTest::newRow("black reverse") << TableAction([](auto &c) { c.updateAntiMirror(true); })
                                       << Check([](const auto &t) { return t.isAntiMirror; }) << false;
        QTest::newRow("font size") << TableAction([](auto &c) { c.updateFontSize(31); })
                                   << Check([](const auto &t) { return t.fontSize == 31; }) << false;
        QTest::newRow("letter spacing") << TableAction([](auto &c) { c.updateWordSpace(2); })
                                        << Check([](const auto &t) { return t.wordSpace == 2; }) << false;
        QTest::newRow("line spacing") << TableAction([](auto &c) { c.updateLineSpace(3); })
                                      << Check([](const auto &t) { return t.lineSpace == 3; }) << false;
        QTest::newRow("alignment") << TableAction([](auto &c) { c.updateTextAlign(TextAlignType::Right); })
                                   << Check([](const auto &t) { return t.alignType == TextAlignType::Right; })
                                   << true;
        // Without the loaded flag the font edit keeps the cells' familyName "Kept" and their 198.5
        // width, and it adds no record.
        QTest::newRow("default font") << TableAction([](auto &c) { c.updateFontFamily("Serif"); })
                                      << Check([](const auto &t) {
                                             return t.fontFamily == "Serif" && t.familyName == "Kept"
                                                    && t.width == 198.5;
                                         })
                                      << false;
        QTest::newRow("loaded font") << TableAction([](auto &c) { c.updateFontFamily("Serif", true); })
                                     << Check([](const auto &t) { return t.fontFamily == "Serif"; })
                                     << true;
    }
    void textSetters()
    {
        QFETCH(TableAction, action);
        QFETCH(CellCheck, isSet);
        QFETCH(bool, undoRecord);
        // Cells 0,0 and 1,1 selected; 0,0 already bold and black-reversed, with a kept family.
        auto table = withCells(TableFixture::newTable(), {"0,0", "1,1"});
        auto cells = table->textList;
        TextElementPatch style;
        style.isBold = true;
        style.isAntiMirror = true;
        style.familyName = QStringLiteral("Kept");
        cells[0] = cells[0]->copyWith(style);
        cells[3] = cells[3]->copyWith(style);
        TableElementPatch patch;
        patch.textList = cells;
        TableElementController controller(table->copyWith(patch));
        action(controller);
        const auto after = controller.config();
        QCOMPARE(after->shouldAddRecords, undoRecord);
        QVERIFY(isSet(*TableFixture::cellAt(*after, "0,0")));
        QVERIFY(isSet(*TableFixture::cellAt(*after, "1,1")));
        // Unselected cells are the same objects as before, so they were not rebuilt.
        QCOMPARE(TableFixture::cellAt(*after, "0,1"), table->textList[1]);
        QCOMPARE(TableFixture::cellAt(*after, "1,0"), table->textList[2]);
    }

    void showBackgroundKeepsTheSelection()
    {
        TableElementController controller(withCells(TableFixture::newTable(), {"0,1", "1,0"}));
        controller.updateShowBackgroundState(false);
        QVERIFY(!controller.config()->isShowBackground);
        controller.updateShowBackgroundState(true);
        QVERIFY(controller.config()->isShowBackground);
        // The background switch asks for no record and keeps both selected cells selected.
        QVERIFY(!controller.config()->shouldAddRecords);
        QCOMPARE(controller.config()->getSelectTextElement().size(), 2);
    }

    void batchSelectConfig_data()
    {
        // The rows differ only in whether the source cell 0,0 is itself selected.
        QTest::addColumn<bool>("sourceSelected");
        QTest::newRow("selected source") << true;
        QTest::newRow("unselected source") << false;
    }
    void batchSelectConfig()
    {
        QFETCH(bool, sourceSelected);
        QStringList selected{"0,1", "1,0"};
        if (sourceSelected) {
            selected << "0,0";
        }
        const QList<DataSource> mine{source(TextDataSourceType::Normal, "a"), serial("7")};
        const auto table = withCells(TableFixture::newTable(), selected,
                                     {{"0,0", mine},
                                      {"0,1", {source(TextDataSourceType::Normal, "b")}},
                                      {"1,0", {serial("1")}},
                                      {"1,1", {source(TextDataSourceType::Normal, "c")}}});
        // Given all cells and 0,0, each selected cell whose first source has the type of 0,0's
        // first source (Normal) gets 0,0's whole list. In both rows, 0,1 takes "a" plus the
        // serial.
        const auto result = TableElementControllerExt::batchSelectConfig(table->textList,
                                                                         *table->textList[0]);
        QCOMPARE(result[0]->dataSourceList, mine);
        QCOMPARE(result[1]->dataSourceList, mine);
        QCOMPARE(result[2], table->textList[2]); // first source of another type
        QCOMPARE(result[3], table->textList[3]); // not selected
    }

    // The cell data-source operations: what reaches the target, what the selected cells of the
    // same type receive, and what is refused before anything is published.
    void cellSources_data()
    {
        QTest::addColumn<CellAction>("action");
        QTest::addColumn<DataSource>("target");  // first source of 0,0 afterwards
        QTest::addColumn<bool>("carriedOver");    // 0,1 (same type, selected) got 0,0's list
        QTest::addColumn<QString>("error");

        // Expected first source of 0,0: serial("7") with the row's fields changed. cellSources
        // then fills in the connection and Excel path that the row leaves out.
        auto changed = [](DataSourcePatch p) { return serial("7").copyWith(p); };

        QTest::newRow("content")
            << CellAction([](auto &c, const auto &first) { c.updateDataSourceContent(first, "x9"); })
            << changed({.serializeValue = "x9"}) << true << "";
        QTest::newRow("sequence type")
            << CellAction([](auto &c, const auto &first) { c.updateSerialSequenceType(SequenceType::Base36, first, "zz"); })
            << changed({.startValue = "zz", .serializeValue = "zz", .sequenceType = SequenceType::Base36})
            << true << "";
        QTest::newRow("first value")
            << CellAction([](auto &c, const auto &first) { c.updateSerialContent(first, "10"); })
            << changed({.startValue = "10", .serializeValue = "10"}) << true << "";
        QTest::newRow("step") << CellAction([](auto &c, const auto &first) { c.updateSerialStepValue(first, "3"); })
                              << changed({.addedValue = "3"}) << true << "";
        QTest::newRow("count") << CellAction([](auto &c, const auto &first) { c.updateSerialCountValue(first, "9"); })
                               << changed({.quantity = "9"}) << true << "";
        // With an empty path, updateDatabaseLinkValue clears the stored Excel path. The next row's
        // updateDatabaseLinkFirstValue keeps it.
        QTest::newRow("link, empty path clears")
            << CellAction([](auto &c, const auto &first) { c.updateDatabaseLinkValue(first, "db", ""); })
            << changed({.connectionStr = "db", .excelLocalPath = ""}) << true << "";
        QTest::newRow("link and column, empty path kept")
            << CellAction([](auto &c, const auto &first) {
                   c.updateDatabaseLinkFirstValue(first, "db", "", "t", "col", "v1");
               })
            << changed({.cellValue = "v1", .tableName = "t", .columnName = "col", .connectionStr = "db"})
            << true << "";
        QTest::newRow("column")
            << CellAction([](auto &c, const auto &first) { c.updateDatabaseColumnNameValue(first, "col", "v1"); })
            << changed({.cellValue = "v1", .columnName = "col", .querySql = "old,col"}) << true << "";
        // Going back to fixed text changes only the type and the text, so the serial fields
        // remain. The trailing source is dropped, and 0,1 receives nothing.
        QTest::newRow("back to fixed text keeps the other fields")
            << CellAction([](auto &c, const auto &first) { c.updateDataSourceToNormal(first, "plain"); })
            << changed({.type = TextDataSourceType::Normal, .textValue = "plain"}) << false << "";
        // A cell built outside this table raises StateError before anything is published, and the
        // model stays the fixture's.
        QTest::newRow("given cell not in the table")
            << CellAction([](auto &c, const auto &) {
                   auto stranger = TableElementUtils::getTextElementConfig(0, 0, 1, 1, "0,0", "0,0", nullptr);
                   c.updateSerialContent(*stranger, "10");
               })
            << serial("7") << false << "StateError";
    }
    void cellSources()
    {
        QFETCH(CellAction, action);
        QFETCH(DataSource, target);
        QFETCH(bool, carriedOver);
        QFETCH(QString, error);
        // 0,0 (the target) and 0,1 hold serial sources, 1,0 a fixed text; all three selected.
        // 1,1 holds a serial source but is not selected.
        DataSource mine = serial("7");
        // 0,0's serial carries a connection and an Excel path, so each row can show whether the
        // edit keeps or clears them.
        mine.connectionStr = "old";
        mine.excelLocalPath = "/tmp/book.xlsx";
        // The expected source inherits "old" unless the row sets its own connection, and keeps the
        // path except in the row that clears it.
        target.connectionStr = target.connectionStr.isEmpty() ? "old" : target.connectionStr;
        if (QString(QTest::currentDataTag()) != "link, empty path clears") {
            target.excelLocalPath = "/tmp/book.xlsx";
        }
        const auto table = withCells(TableFixture::newTable(), {"0,0", "0,1", "1,0"},
                                     {{"0,0", {mine, source(TextDataSourceType::Normal, "tail")}},
                                      {"0,1", {serial("2")}},
                                      {"1,0", {source(TextDataSourceType::Normal, "n")}},
                                      {"1,1", {serial("3")}}});
        TableElementController controller(table);
        Published spy(controller);
        // Only StateError is caught; any other exception escapes and fails the test. A caught
        // error must be the row's expected one, and a clean run must expect none.
        try {
            action(controller, *table->textList[0]);
            QVERIFY2(error.isEmpty(), "no error raised");
        } catch (const StateError &) {
            QCOMPARE(error, QStringLiteral("StateError"));
        }
        const auto after = controller.config();
        // After a refused edit the controller still holds the fixture's model object and has
        // published nothing.
        if (!error.isEmpty()) {
            QCOMPARE(spy.count, 0);
            QCOMPARE(after, table);
            return;
        }
        QCOMPARE(spy.count, 1);
        QVERIFY(!after->shouldAddRecords);
        const auto &sources = after->textList[0]->dataSourceList;
        QCOMPARE(sources.first(), target);
        // Only the fixed-text row shrinks the list to one source; the other rows keep the trailing
        // "tail" source.
        if (QString(QTest::currentDataTag()).startsWith("back to fixed")) {
            QCOMPARE(sources.size(), 1);
        } else {
            QCOMPARE(sources[1], source(TextDataSourceType::Normal, "tail"));
        }
        // The selected serial cell 0,1 receives 0,0's whole list when carried over; otherwise it
        // stays the same object. The selected fixed-text cell 1,0 and the unselected 1,1 are never
        // touched.
        if (carriedOver) {
            QCOMPARE(after->textList[1]->dataSourceList, sources);
        } else {
            QCOMPARE(after->textList[1], table->textList[1]);
        }
        QCOMPARE(after->textList[2], table->textList[2]);
        QCOMPARE(after->textList[3], table->textList[3]);
        // Sizes and shown content are not touched.
        QCOMPARE(after->textList[0]->width, 198.5);
        QCOMPARE(after->textList[0]->content, table->textList[0]->content);
    }

    void cellSourcesFoundByKey()
    {
        const auto table = withCells(TableFixture::newTable(), {"0,0"}, {{"0,0", {serial("7")}}});
        TextElementPatch older;
        older.content = QStringLiteral("stale");
        // A copy that differs only in its content. The edit is applied to the table's own cell, so
        // the copy's content is not written back.
        const auto staleCopy = table->textList[0]->copyWith(older);
        TableElementController controller(table);
        controller.updateSerialStepValue(*staleCopy, "4");
        QCOMPARE(controller.config()->textList[0]->dataSourceList.first().addedValue, QStringLiteral("4"));
        QCOMPARE(controller.config()->textList[0]->content, QString());
    }

    void cellWithoutSources_data()
    {
        QTest::addColumn<CellAction>("action");
        QTest::addColumn<bool>("otherSelectedHasSource");
        QTest::addColumn<QString>("error");
        // 0,0 has no sources. Step and link edits on it raise RangeError. A content edit publishes
        // an unchanged model, unless a selected cell has a source to carry to, which raises
        // StateError.
        QTest::newRow("step fails") << CellAction([](auto &c, const auto &first) { c.updateSerialStepValue(first, "3"); })
                                    << false << "RangeError";
        QTest::newRow("link fails") << CellAction([](auto &c, const auto &first) { c.updateDatabaseLinkValue(first, "db", ""); })
                                    << false << "RangeError";
        QTest::newRow("content unchanged")
            << CellAction([](auto &c, const auto &first) { c.updateDataSourceContent(first, "x"); }) << false << "";
        QTest::newRow("content with a selected source to carry to")
            << CellAction([](auto &c, const auto &first) { c.updateDataSourceContent(first, "x"); }) << true
            << "StateError";
        QTest::newRow("back to fixed text unchanged")
            << CellAction([](auto &c, const auto &first) { c.updateDataSourceToNormal(first, "x"); }) << true << "";
    }
    void cellWithoutSources()
    {
        QFETCH(CellAction, action);
        QFETCH(bool, otherSelectedHasSource);
        QFETCH(QString, error);
        const auto table = withCells(TableFixture::newTable(), {"0,0", "0,1"},
                                     {{"0,0", {}},
                                      {"0,1", otherSelectedHasSource ? QList<DataSource>{serial("1")}
                                                                     : QList<DataSource>{}}});
        TableElementController controller(table);
        Published spy(controller);
        QString raised;
        try {
            action(controller, *table->textList[0]);
        } catch (const RangeError &) {
            raised = "RangeError";
        } catch (const StateError &) {
            raised = "StateError";
        }
        QCOMPARE(raised, error);
        // One model is published on success and none on an error. In every row 0,0 stays without
        // sources and 0,1 keeps its list.
        QCOMPARE(spy.count, error.isEmpty() ? 1 : 0);
        const auto after = controller.config();
        QVERIFY(after->textList[0]->dataSourceList.isEmpty());
        QCOMPARE(after->textList[1]->dataSourceList, table->textList[1]->dataSourceList);
    }

    void sourceTypeOfEverySelectedCell()
    {
        const auto table = withCells(TableFixture::newTable(), {"0,0", "0,1", "1,0"},
                                     {{"0,0", {serial("7"), source(TextDataSourceType::Normal, "x")}},
                                      {"0,1", {source(TextDataSourceType::Normal, "b")}},
                                      {"1,0", {}},
                                      {"1,1", {serial("3")}}});
        TableElementController controller(table);
        // Every selected cell that has a source ends with a single Sql source holding the given
        // cell value; the trailing source of 0,0 is dropped. 1,0, which has no source, and the
        // unselected 1,1 stay the same objects.
        controller.updateDataSourceType(TextDataSourceType::Sql, {.cellValue = "Zavur Ivuraruz"});
        const auto after = controller.config();
        for (int i : {0, 1}) {
            QCOMPARE(after->textList[i]->dataSourceList.size(), 1);
            QCOMPARE(after->textList[i]->dataSourceList.first().type, TextDataSourceType::Sql);
            QCOMPARE(after->textList[i]->dataSourceList.first().cellValue, QStringLiteral("Zavur Ivuraruz"));
        }
        // The serial fields stay with the source whose type changed.
        QCOMPARE(after->textList[0]->dataSourceList.first().startValue, QStringLiteral("7"));
        QCOMPARE(after->textList[2], table->textList[2]);
        QCOMPARE(after->textList[3], table->textList[3]);
    }

    void clickedCell_data()
    {
        QTest::addColumn<double>("rotate");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QString>("found");
        // The canvas draws the table's corner (200.5, 200.5) at window (130.25, 140.25), zoom 0.5.
        QTest::newRow("outer line") << 0.0 << QPointF(130.5, 140.5) << "";
        // (130.75, 140.75) maps to (201.5, 201.5), just inside 0,0. (230.6, 141) maps to (401.2,
        // 202), in the second column.
        QTest::newRow("corner of 0,0") << 0.0 << QPointF(130.75, 140.75) << "0,0";
        QTest::newRow("0,1") << 0.0 << QPointF(230.6, 141) << "0,1";
        // Turned, (329, 141) maps to (598, 202), which is cell 0,0. (131, 141) maps to (202, 202),
        // which is cell 1,0.
        QTest::newRow("turned: top-right is 0,0") << 90.0 << QPointF(329, 141) << "0,0";
        QTest::newRow("turned: top-left is 1,0") << 90.0 << QPointF(131, 141) << "1,0";
    }
    void clickedCell()
    {
        QFETCH(double, rotate);
        QFETCH(QPointF, pointer);
        QFETCH(QString, found);
        TableElementController controller(TableFixture::newTable(rotate));
        const FixedCanvas canvas;
        const auto cell = TableElementControllerExt::getClickCellTextElementConfig(controller, canvas,
                                                                                   pointer);
        // A missing cell is compared as an empty string, matching the rows that expect no hit.
        QCOMPARE(cell ? *cell->locationStart : QString(), found);
    }

    void spreadCellLists()
    {
        TableElementController controller(TableFixture::newTable(90));
        const auto cells = controller.config()->textList;
        // Turned: the box width runs along the rows.
        const auto wider = TableElementControllerExt::leftRightUpdateCell(controller, cells, 600);
        QVERIFY(qAbs(wider[2]->y - 299.9987) < 1e-3);
        QCOMPARE(wider[1]->x, 200.5);
        const auto taller = TableElementControllerExt::topBottomUpdateCell(controller, cells, 600);
        QVERIFY(qAbs(taller[1]->x - 299.9987) < 1e-3);
        QCOMPARE(taller[2]->y, 200.5); // rows are not touched by a change along the columns
        QCOMPARE(taller[2]->height, 198.5);
        // In the 2 by 2 table the highest column index is 1.
        QCOMPARE(TableElementControllerExt::getMaxColumn(controller), 1);
    }
};

// Runs without a GUI application; FixedCanvas needs no window to map the clicks.
QTEST_GUILESS_MAIN(TableElementControllerTest)
#include "tst_table_element_controller.moc"
