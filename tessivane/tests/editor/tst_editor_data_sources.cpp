// The data-source blocks of the text, barcode, two-dimensional code and table panels over a live
// document controller and the editor's state machine: the entry list, kind and base changes,
// loading that writes nothing, element-value links, sharing among selected cells, and the
// sheet and column picker over a real workbook.

#include "property_column_host.h"
#include "sql_bloc_scope.h"

#include <zuno_editor/element/barcode/barcode_config_controller.h>
#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/qrcode/qrcode_element_config.h>
#include <zuno_editor/element/qrcode/qrcode_element_controller.h>
#include <zuno_editor/element/table/table_element_config.h>
#include <zuno_editor/element/table/table_element_controller.h>
#include <zuno_editor/element/text/text_element_config.h>
#include <zuno_editor/element/text/text_element_controller.h>
#include <zuno_editor/utils/text_content_utils.h>

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

#include <feature/editor/view/common/editor_data_source_element_widget.h>
#include <feature/editor/view/common/editor_data_source_table_widget.h>
#include <widget/editor_element_combo_box_widget.h>
#include <feature/editor/view/common/editor_sql_select_data_dialog.h>
#include <feature/editor/view/element/editor_barcode_element_widget.h>
#include <feature/editor/view/element/editor_qrcode_element_widget.h>
#include <feature/editor/view/element/editor_table_element_widget.h>
#include <feature/editor/view/element/editor_text_element_widget.h>
#include <model/sql/data_base_model.h>
#include <feature/sql/sql_bloc.h>
#include <generated/l10n.h>
#include <model/data/resource_data.h>
#include <util/reg_exp_util.h>
#include <widget/input_text_form_widget.h>
#include <widget/input_value_notifier.h>
#include <widget/overlay_dialog.h>
#include <widget/popup_menu_panel.h>

using namespace tessivane;
using namespace tessivane::editor;
using namespace zuno::editor;

namespace {

// Names the three element kinds the tests build; the same value picks the add call in add and the
// panel type in blockOf, and it serves as a data-table column through the metatype declaration
// below.
enum class Made {
    Text,
    Barcode,
    Qrcode
};

// Reads the element's current config from its controller and returns the entry list of whichever
// of the three config types it casts to, trying text, then barcode, then two-dimensional code; a
// config that casts to none of them gives an empty list, so callers that index at(0) need one of
// the three kinds.
QList<DataSource> elementSources(const ElementWidgetPtr &view)
{
    const ElementConfigPtr model = view->controller().value();
    if (const auto text = std::dynamic_pointer_cast<const TextElementConfig>(model)) {
        return text->dataSourceList;
    }
    if (const auto barcode = std::dynamic_pointer_cast<const BarCodeElementConfig>(model)) {
        return barcode->dataSourceList;
    }
    if (const auto code = std::dynamic_pointer_cast<const QRCodeElementConfig>(model)) {
        return code->dataSourceList;
    }
    return {};
}

// Same dispatch as elementSources, returning the element's content instead;
// addingGivesFormerContentThenDefault reads it before the first add to learn which text the first
// new entry must carry.
QString contentOf(const ElementWidgetPtr &view)
{
    const ElementConfigPtr model = view->controller().value();
    if (const auto text = std::dynamic_pointer_cast<const TextElementConfig>(model)) {
        return text->content;
    }
    if (const auto barcode = std::dynamic_pointer_cast<const BarCodeElementConfig>(model)) {
        return barcode->content;
    }
    if (const auto code = std::dynamic_pointer_cast<const QRCodeElementConfig>(model)) {
        return code->content;
    }
    return {};
}

// Collects the textValue of each entry in list order, so moves and deletes show up as a reordered
// or shorter list; for example, after swapping plain entries A and B it gives {"B", "A"}.
QStringList valuesOf(const ElementWidgetPtr &view)
{
    QStringList values;
    for (const DataSource &source : elementSources(view)) {
        values << source.textValue;
    }
    return values;
}

/// Replaces the sources of a text element without an undo step.
void setTextSources(const ElementWidgetPtr &view, const QList<DataSource> &sources)
{
    // A dynamic_cast to a reference throws std::bad_cast when the element is not a text element,
    // so this helper is only for elements made with Made::Text.
    auto &text = dynamic_cast<TextElementController &>(view->controller());
    text.setValue(text.config()->copyWith({.dataSourceList = sources}));
}

// Builds a serial-number entry starting at `start` in base `base`, base 10 unless one is given.
// The other arguments are fixed, so two calls with equal arguments must give equal entries;
// cellLoadsWriteNothing relies on this when it compares a cell's list to a fresh serial("zz",
// Base36).
DataSource serial(const QString &start, SequenceType base = SequenceType::Base10)
{
    DataSource source = DataSource::initializeDataSource(TextDataSourceType::SerialNumber,
                                                         QString(),
                                                         QString(),
                                                         start,
                                                         QStringLiteral("2"),
                                                         QStringLiteral("5"));
    // The base is set after initialization through copyWith, so every entry made here starts from
    // the same initialized values and differs only in start and base.
    return source.copyWith({.sequenceType = base});
}

TableElementController &tableOf(const ElementWidgetPtr &view)
{
    // The reference cast throws std::bad_cast on a non-table element; every caller passes the
    // element that addTableElement appended.
    return dynamic_cast<TableElementController &>(view->controller());
}

/// Gives cell `i` of the table `sources` and selects the cells at `selected`.
void setCells(const ElementWidgetPtr &view,
              const QList<QList<DataSource>> &sources,
              const QList<int> &selected)
{
    // Walks the cells the table already has, so the count of cells comes from the config, not from
    // `sources`: lists past the last cell are ignored, and cells past the end of `sources` keep
    // their own list.
    TableElementController &table = tableOf(view);
    QList<TextElementConfigPtr> cells;
    for (int i = 0; i < table.config()->textList.size(); ++i) {
        const TextElementConfigPtr cell = table.config()->textList.at(i);
        // The selection flag is set from `selected` for every cell, so any cell not listed is
        // deselected even if it was selected before.
        cells << cell->copyWith({.isSelected = selected.contains(i)})
                     ->copyWith({.dataSourceList = i < sources.size() ? sources.at(i)
                                                                      : cell->dataSourceList});
    }
    // isMultiple is true only when more than one index is selected; {0, 1} gives true and {0}
    // gives false, which is how cellLoadsWriteNothing shows one cell at a time.
    table.setValue(table.config()->copyWith({.textList = cells, .isMultiple = selected.size() > 1}));
}

/// A workbook written by openpyxl: "Shelves" (name, price, code; an empty price) and "Stock".
bool writeWorkbook(const QString &path)
{
    // Runs python3 from a fixed path with openpyxl. Each sheet has a header row, then data rows;
    // the third sheet, "Bare", has an all-empty header row, which pickerOverAWorkbook uses for a
    // sheet with no column names. The first data value under "code" is "A1" and under "count" is
    // 4, as the picker tests expect.
    QProcess python;
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "import openpyxl, sys\n"
             "wb = openpyxl.Workbook()\n"
             "ws = wb.active\nws.title = 'Shelves'\n"
             "ws.append(['name', 'price', 'code'])\n"
             "ws.append(['tea', None, 'A1'])\nws.append(['cup', 3, 'A2'])\n"
             "s = wb.create_sheet('Stock')\ns.append(['item', 'count'])\ns.append(['pot', 4])\n"
             "b = wb.create_sheet('Bare')\nb.append([None, None])\nb.append([1, 2])\n"
             "wb.save(sys.argv[1])\n"),
         path});
    // False when the process cannot start, takes longer than 60 seconds or exits non-zero, so each
    // caller's QVERIFY fails at once instead of letting a picker read a file that was never
    // written.
    return python.waitForFinished(60'000) && python.exitCode() == 0;
}

// Entry list of table cell `i`; at() needs `i` inside the table's cell list, and the tests use
// indexes 0 to 3.
QList<DataSource> cellSources(const ElementWidgetPtr &view, int i)
{
    return tableOf(view).config()->textList.at(i)->dataSourceList;
}

// QVERIFY inside a void helper returns from this helper only; the test is still marked failed, and
// the caller's next check then shows what the click did not do.
void click(QWidget *widget)
{
    QVERIFY(widget);
    QVERIFY(widget->isVisible());
    // Clicks the widget's center with no modifiers; processEvents then runs queued reactions, so
    // the caller can read the document and block state right after.
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    QApplication::processEvents();
}

} // namespace

// Registers Made with the meta-type system, which QTest::addColumn<Made> and QFETCH need to store
// the enum in data rows.
Q_DECLARE_METATYPE(Made)

class EditorDataSourcesTest : public QObject
{
    Q_OBJECT

    static ElementWidgetPtr add(LabelEditorConfigController &c, Made kind)
    {
        // Each branch adds one element through the editor controller; the function then returns
        // the last element in the list, so it relies on a new element being appended at the end.
        switch (kind) {
        case Made::Text:
            c.addTextElement();
            break;
        case Made::Barcode:
            c.addBarCodeElement();
            break;
        case Made::Qrcode:
            // The two-dimensional code add returns a coroutine task; waitFor runs an event loop
            // until it ends, so the new element exists before getElementList().last() is read.
            QCoro::waitFor(c.addQRCodeElement());
            break;
        }
        return c.getElementList().last();
    }

    static EditorDataSourceElementWidget *blockOf(PropertyColumnHost &host,
                                                  const ElementWidgetPtr &view,
                                                  Made kind)
    {
        QWidget *panel = nullptr;
        // Selecting the element through the host opens the panel type of its kind; the data-source
        // block is then found among that panel's children. A null panel gives a null block, which
        // callers QVERIFY. Calling this again re-selects, which selectingWritesNothing uses to
        // switch between elements.
        switch (kind) {
        case Made::Text:
            panel = host.select<EditorTextElementWidget>({view});
            break;
        case Made::Barcode:
            panel = host.select<EditorBarcodeElementWidget>({view});
            break;
        case Made::Qrcode:
            panel = host.select<EditorQrcodeElementWidget>({view});
            break;
        }
        return panel ? panel->findChild<EditorDataSourceElementWidget *>() : nullptr;
    }

private Q_SLOTS:
    // English is loaded so that the texts from S::current() that the tests compare against come
    // from the English tables.
    void initTestCase() { S::load(intl::Locale(QStringLiteral("en"))); }
    // Puts back the zh_Hans locale after the last test, as the print test in this suite also does.
    void cleanupTestCase() { S::load(intl::Locale(QStringLiteral("zh_Hans"))); }

    // Each row gives one start text, whether it passes the base 10, 16, 26 and 36 checks, and the
    // start value fittedStart keeps for each base. A text that fits a base is kept; otherwise each
    // base falls back to its first value, "1" for bases 10, 16 and 36 and "a" for base 26. For
    // example, "12" fits base 10, 16 and 36 but not 26, so it becomes "a" only there, and the
    // empty text fits no base.
    void baseTestsAndStartValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<bool>>("fits"); // base 10, 16, 26, 36
        QTest::addColumn<QStringList>("kept"); // start value after a change to base 10, 16, 26, 36
        QTest::newRow("empty") << QString() << QList<bool>{false, false, false, false}
                               << QStringList{"1", "1", "a", "1"};
        QTest::newRow("ff") << "ff" << QList<bool>{false, true, true, true}
                            << QStringList{"1", "ff", "ff", "ff"};
        QTest::newRow("12") << "12" << QList<bool>{true, true, false, true}
                            << QStringList{"12", "12", "a", "12"};
        QTest::newRow("Ab") << "Ab" << QList<bool>{false, true, true, true}
                            << QStringList{"1", "Ab", "Ab", "Ab"};
        QTest::newRow("G") << "G" << QList<bool>{false, false, true, true}
                           << QStringList{"1", "1", "G", "G"};
        QTest::newRow("1.5") << "1.5" << QList<bool>{false, false, false, false}
                             << QStringList{"1", "1", "a", "1"};
        QTest::newRow("mixed") << "9zZ0aB" << QList<bool>{false, false, false, true}
                               << QStringList{"1", "1", "a", "9zZ0aB"};
        QTest::newRow("blank inside")
            << "1 2" << QList<bool>{false, false, false, false} << QStringList{"1", "1", "a", "1"};
        QTest::newRow("full-width digit")
            << QStringLiteral("１") << QList<bool>{false, false, false, false}
            << QStringList{"1", "1", "a", "1"};
    }
    // Checks the four base tests and fittedStart against the same row, both in the order 10, 16,
    // 26, 36, so a mismatch shows which base disagrees.
    void baseTestsAndStartValues()
    {
        QFETCH(QString, text);
        QFETCH(QList<bool>, fits);
        QFETCH(QStringList, kept);
        QCOMPARE((QList<bool>{RegExpUtil::isBase10(text),
                              RegExpUtil::isBase16(text),
                              RegExpUtil::isBase26(text),
                              RegExpUtil::isBase36(text)}),
                 fits);
        const QList<SequenceType> bases{SequenceType::Base10,
                                        SequenceType::Base16,
                                        SequenceType::Base26,
                                        SequenceType::Base36};
        QStringList after;
        for (SequenceType base : bases) {
            after << DataSourceBlocks::fittedStart(base, text);
        }
        QCOMPARE(after, kept);
    }

    // The fallback is the per-kind text the second new entry must carry after the first add; each
    // row names the kind and its expected text.
    void addingGivesFormerContentThenDefault_data()
    {
        QTest::addColumn<Made>("kind");
        QTest::addColumn<QString>("fallback");
        QTest::newRow("text") << Made::Text << "Zavur Ivuraruz";
        QTest::newRow("barcode") << Made::Barcode << "1234567890";
        QTest::newRow("2-D code") << Made::Qrcode << "KVQ";
    }
    // On an element with no entries the block shows only its add button. One click creates two
    // entries, the element's former content first and the kind's default second, in a single undo
    // record, makes entry 0 current and swaps the button for the entry list.
    void addingGivesFormerContentThenDefault()
    {
        QFETCH(Made, kind);
        QFETCH(QString, fallback);
        PropertyColumnHost host(4);
        LabelEditorConfigController &c = host.controller();
        const ElementWidgetPtr view = add(c, kind);
        const QString former = contentOf(view);
        EditorDataSourceElementWidget *block = blockOf(host, view, kind);
        QVERIFY(block);
        QVERIFY(block->addButton()->isVisible());
        QVERIFY(!block->entryList()->isVisible());
        // Record count before the click; the add must take exactly one more.
        const auto records = c.recordList().size();

        click(block->addButton());
        const QList<DataSource> sources = elementSources(view);
        QCOMPARE(sources.size(), 2);
        QCOMPARE(sources.at(0).textValue, former);
        QCOMPARE(sources.at(1).textValue, fallback);
        QCOMPARE(c.recordList().size(), records + 1);
        QTRY_VERIFY(block->entryList()->isVisible());
        QVERIFY(!block->addButton()->isVisible());
        QCOMPARE(host.fixture.state().dataSourceIndex, 0);
        // The list rows show each entry's text in list order.
        QCOMPARE(block->rowTexts(), (QStringList{former, fallback}));

        // The add icon of the current row appends one and makes it current.
        click(block->rowButton(0, 0));
        QCOMPARE(elementSources(view).size(), 3);
        QTRY_COMPARE(host.fixture.state().dataSourceIndex, 2);
        // Row buttons exist only on the current row; by their use in these tests, button 0 adds, 1
        // deletes, 2 moves up and 3 moves down. The new entry being current is shown by its delete
        // button being there.
        QTRY_VERIFY(block->rowButton(2, 1));
    }

    void deletingAndMoving()
    {
        PropertyColumnHost host(4);
        LabelEditorConfigController &c = host.controller();
        const ElementWidgetPtr view = add(c, Made::Text);
        // Two plain entries, put in without an undo step, so the record counts below count only
        // the block's own edits.
        setTextSources(view, {plain("A"), plain("B")});
        EditorDataSourceElementWidget *block = blockOf(host, view, Made::Text);
        QVERIFY(block);
        QCOMPARE(block->rowTexts(), (QStringList{"A", "B"}));

        // Moving the current entry down swaps it with the next; the highlight stays at 0.
        auto records = c.recordList().size();
        // Button 3 of row 0 is the move-down button.
        click(block->rowButton(0, 3));
        QCOMPARE(valuesOf(view), (QStringList{"B", "A"}));
        QCOMPARE(host.fixture.state().dataSourceIndex, 0);
        QCOMPARE(c.recordList().size(), records + 1);
        QTRY_COMPARE(block->rowTexts(), (QStringList{"B", "A"}));
        // The current row keeps its buttons after the move and the other row has none.
        QVERIFY(block->rowButton(0, 0));
        QVERIFY(!block->rowButton(1, 0));

        // The first up and the last down change and record nothing.
        records = c.recordList().size();
        const ElementConfigPtr before = view->controller().value();
        // Button 2 of row 0 is move up, which has no place to go for the first entry; comparing
        // the config pointers shows no new config was set.
        click(block->rowButton(0, 2));
        QCOMPARE(view->controller().value(), before);
        // The last entry's move down is called on the block directly, asking to move entry 1 to
        // position 2 in a two-entry list.
        block->moveDataSource(1, 2);
        QCOMPARE(view->controller().value(), before);
        QCOMPARE(c.recordList().size(), records);

        // Deleting the second of two leaves one entry at position 0; the list gives way to the button.
        click(block->row(1));
        QTRY_COMPARE(host.fixture.state().dataSourceIndex, 1);
        QTRY_VERIFY(block->rowButton(1, 1));
        // Button 1 is delete; with one entry left the current index falls back to 0.
        click(block->rowButton(1, 1));
        QCOMPARE(valuesOf(view), (QStringList{"B"}));
        QTRY_COMPARE(host.fixture.state().dataSourceIndex, 0);
        QTRY_VERIFY(block->addButton()->isVisible());
        QVERIFY(!block->entryList()->isVisible());
    }

    // Undo restores whole recorded documents: each edit of the block takes a record of its own,
    // so undoing a later edit keeps it.
    void editsSurviveUndoingALaterEdit_data()
    {
        // Each row names one block edit: changing the kind, typing plain text, or editing a serial
        // entry's step or count.
        QTest::addColumn<QString>("edit");
        QTest::newRow("kind") << "kind";
        QTest::newRow("plain text") << "text";
        QTest::newRow("serial step") << "step";
        QTest::newRow("serial count") << "count";
    }
    void editsSurviveUndoingALaterEdit()
    {
        QFETCH(QString, edit);
        PropertyColumnHost host(4);
        LabelEditorConfigController &c = host.controller();
        const ElementWidgetPtr view = add(c, Made::Text);
        setTextSources(view, {plain("A")});
        EditorDataSourceElementWidget *block = blockOf(host, view, Made::Text);
        QVERIFY(block);
        const auto kinds = ResourceData::dataSourceTypeList(false);
        // The step and count fields belong to the serial section, so the entry is first turned
        // into a serial; this happens before the record count is taken, so only the edit under
        // test is counted.
        if (edit != u"kind" && edit != u"text") {
            block->selectDataSourceType(DataSourceBlocks::kindRow(TextDataSourceType::SerialNumber, kinds));
        }
        const auto records = c.recordList().size();
        if (edit == u"kind") {
            block->selectDataSourceType(DataSourceBlocks::kindRow(TextDataSourceType::SerialNumber, kinds));
        } else if (edit == u"text") {
            // changeInputValue is the plain-text field's change path, given "AB" as if typed.
            block->changeInputValue(QStringLiteral("AB"));
        } else if (edit == u"step") {
            block->stepValue()->setValue(QStringLiteral("3"));
        } else {
            block->countValue()->setValue(QStringLiteral("4"));
        }
        QCOMPARE(c.recordList().size(), records + 1);
        const DataSource edited = elementSources(view).at(0);

        // A later recorded edit (another element added), undone.
        const auto before = c.getElementList().size();
        // The later edit is the addition of a second element, which takes its own record.
        c.addTextElement();
        QCOMPARE(c.recordList().size(), records + 2);
        // Undo goes back to the record taken before the addition, which must already hold the
        // block edit; if the block edit had not been recorded on its own, undo would bring the
        // entry back to its earlier state.
        c.undo();
        QCOMPARE(c.getElementList().size(), before);
        // After the undo the element list is back to its earlier size, and the test reads its
        // first element as the edited one.
        const DataSource kept = elementSources(c.getElementList().first()).at(0);
        QCOMPARE(kept.type, edited.type);
        QCOMPARE(kept.textValue, edited.textValue);
        QCOMPARE(kept.addedValue, edited.addedValue);
        QCOMPARE(kept.quantity, edited.quantity);
    }

    void kindChanges()
    {
        PropertyColumnHost host(4);
        LabelEditorConfigController &c = host.controller();
        // target is added first; it later becomes an element-value link pointing at view.
        const ElementWidgetPtr target = add(c, Made::Text);
        const ElementWidgetPtr view = add(c, Made::Text);
        setTextSources(view, {plain("A"), plain("B")});
        EditorDataSourceElementWidget *block = blockOf(host, view, Made::Text);
        QVERIFY(block);
        const auto kinds = ResourceData::dataSourceTypeList(false);

        // Database: the cell value stands in until a column is chosen.
        auto records = c.recordList().size();
        // kindRow maps a kind to its row in the kind list from dataSourceTypeList(false), so the
        // test picks rows the same way the block's menu lists them.
        block->selectDataSourceType(DataSourceBlocks::kindRow(TextDataSourceType::Sql, kinds));
        QCOMPARE(elementSources(view).at(0).type, TextDataSourceType::Sql);
        QCOMPARE(elementSources(view).at(0).cellValue, QStringLiteral("Zavur Ivuraruz"));
        QVERIFY(block->sqlSection()->isVisible());
        // With no connection or column chosen yet, both fields show their placeholder texts.
        QCOMPARE(block->connectionField()->text(), S::current().sql_select_database());
        QCOMPARE(block->cellField()->text(), S::current().insert_data());

        // Serial: "1", "1", "1" in the entry and the three fields; each kind change one undo
        // step, showing the serial's values none.
        block->selectDataSourceType(
            DataSourceBlocks::kindRow(TextDataSourceType::SerialNumber, kinds));
        // Turning the entry into a serial resets start, step and count to "1", and the three
        // fields show the same values.
        const DataSource counted = elementSources(view).at(0);
        QCOMPARE((QStringList{counted.startValue, counted.addedValue, counted.quantity}),
                 (QStringList{"1", "1", "1"}));
        QCOMPARE((QStringList{block->startValue()->value(),
                              block->stepValue()->value(),
                              block->countValue()->value()}),
                 (QStringList{"1", "1", "1"}));
        QVERIFY(block->serialSection()->isVisible());
        // Two kind changes, to database and then to serial, give two records.
        QCOMPARE(c.recordList().size(), records + 2);

        // Another element pointing at this one: every kind is refused, the current one too.
        auto &linker = dynamic_cast<TextElementController &>(target->controller());
        // The link is put in without an undo step and names view by its elementId, which is what
        // makes view a linked element.
        linker.setValue(linker.config()->copyWith(
            {.dataSourceList = QList<DataSource>{
                 DataSource::initializeDataSource(TextDataSourceType::ElementValue, QString())
                     .copyWith({.elementId = view->controller().value()->elementId})}}));
        const ElementConfigPtr before = view->controller().value();
        // Every row in the kind list is tried, the current one included. Comparing the shared
        // config pointers shows that no new config was set for any of them.
        for (int row = 0; row < kinds.size(); ++row) {
            block->selectDataSourceType(row);
            QCOMPARE(view->controller().value(), before);
        }
    }

    // A barcode with empty content is switched to database, given text "kept" while in that kind,
    // and switched back to plain; the plain entry keeps the text typed in between instead of going
    // back to the empty content.
    void plainKindOnEmptyContentKeepsTheText()
    {
        PropertyColumnHost host(4);
        LabelEditorConfigController &c = host.controller();
        const ElementWidgetPtr view = add(c, Made::Barcode);
        auto &barcode = dynamic_cast<BarCodeConfigController &>(view->controller());
        barcode.setValue(barcode.config()->copyWith({.content = QString()}));
        EditorDataSourceElementWidget *block = blockOf(host, view, Made::Barcode);
        QVERIFY(block);
        const auto kinds = ResourceData::dataSourceTypeList(false);
        block->selectDataSourceType(DataSourceBlocks::kindRow(TextDataSourceType::Sql, kinds));
        block->textValue()->setValue(QStringLiteral("kept"));
        block->selectDataSourceType(DataSourceBlocks::kindRow(TextDataSourceType::Normal, kinds));
        QCOMPARE(elementSources(view).at(0).type, TextDataSourceType::Normal);
        QCOMPARE(elementSources(view).at(0).textValue, QStringLiteral("kept"));
    }

    // A base-16 start "ff" does not fit base 10, so changing the base to 10 stores the fitted
    // start "1". The start value, the serializeValue and the shown field all follow it, in a
    // single record.
    void baseChangeStoresTheFittedStart()
    {
        PropertyColumnHost host(4);
        LabelEditorConfigController &c = host.controller();
        const ElementWidgetPtr view = add(c, Made::Text);
        setTextSources(view, {serial(QStringLiteral("ff"), SequenceType::Base16)});
        EditorDataSourceElementWidget *block = blockOf(host, view, Made::Text);
        QVERIFY(block);
        QCOMPARE(block->startValue()->value(), QStringLiteral("ff"));
        const auto records = c.recordList().size();
        block->changeSequenceType(DataSourceBlocks::baseRow(SequenceType::Base10));
        const DataSource after = elementSources(view).at(0);
        QCOMPARE(after.sequenceType, SequenceType::Base10);
        QCOMPARE(after.startValue, QStringLiteral("1"));
        QCOMPARE(after.serializeValue, QStringLiteral("1"));
        QCOMPARE(block->startValue()->value(), QStringLiteral("1"));
        // One step for the base and its start value together.
        QCOMPARE(c.recordList().size(), records + 1);
    }

    void selectingWritesNothing_data()
    {
        QTest::addColumn<Made>("kind");
        QTest::newRow("text") << Made::Text;
        QTest::newRow("barcode") << Made::Barcode;
    }
    // Two elements with different entries, a base-10 serial starting at 7 plus a plain entry,
    // against a base-36 serial "zz" or a barcode with a serial "9". Switching the selection
    // between them makes each block load its element's entries; the test then checks that none of
    // these loads writes a value or takes a record.
    void selectingWritesNothing()
    {
        QFETCH(Made, kind);
        PropertyColumnHost host(4);
        LabelEditorConfigController &c = host.controller();
        const ElementWidgetPtr first = add(c, Made::Text);
        setTextSources(first, {serial(QStringLiteral("7")), plain("x")});
        const ElementWidgetPtr second = add(c, kind);
        if (kind == Made::Text) {
            setTextSources(second, {serial(QStringLiteral("zz"), SequenceType::Base36)});
        } else {
            auto &barcode = dynamic_cast<BarCodeConfigController &>(second->controller());
            barcode.setValue(barcode.config()->copyWith(
                {.dataSourceList = QList<DataSource>{serial(QStringLiteral("9"))}}));
        }
        QVERIFY(blockOf(host, first, Made::Text));
        QVERIFY(blockOf(host, second, kind));
        // Records are counted after this call, so only what the later selections do can change the
        // count.
        c.addRecords();
        const auto records = c.recordList().size();
        const QList<DataSource> firstSources = elementSources(first);
        const QList<DataSource> secondSources = elementSources(second);
        // Back and forth between the two: the blocks load them, storing nothing.
        QVERIFY(blockOf(host, first, Made::Text));
        QVERIFY(blockOf(host, second, kind));
        QVERIFY(blockOf(host, first, Made::Text));
        // Lets any queued reaction from the loads run before the lists and the record count are
        // compared.
        QApplication::processEvents();
        QCOMPARE(elementSources(first), firstSources);
        QCOMPARE(elementSources(second), secondSources);
        QCOMPARE(c.recordList().size(), records);
    }

    void elementValueOffers()
    {
        PropertyColumnHost host(4);
        LabelEditorConfigController &c = host.controller();
        // other has no link, linking points at other, and view is the element whose block is
        // opened.
        const ElementWidgetPtr other = add(c, Made::Text);
        const ElementWidgetPtr linking = add(c, Made::Text);
        const ElementWidgetPtr view = add(c, Made::Text);
        setTextSources(linking,
                   {DataSource::initializeDataSource(TextDataSourceType::ElementValue, QString())
                        .copyWith({.elementId = other->controller().value()->elementId})});
        EditorDataSourceElementWidget *block = blockOf(host, view, Made::Text);
        QVERIFY(block);
        QList<QString> offered;
        // Collects the ids the block offers as element-value targets: other is offered, and
        // linking, which itself links to an element, is not.
        for (const ElementValueComboBoxModel &item : block->getElementValueBoxList()) {
            offered << item.element->elementId;
        }
        QVERIFY(offered.contains(other->controller().value()->elementId));
        QVERIFY(!offered.contains(linking->controller().value()->elementId));

        const auto kinds = ResourceData::dataSourceTypeList(false);
        block->selectDataSourceType(
            DataSourceBlocks::kindRow(TextDataSourceType::ElementValue, kinds));
        QVERIFY(block->elementValueSection()->isVisible());
        QCOMPARE(block->elementValueField()->text(), S::current().editor_element_value_select());
        const auto items = block->getElementValueBoxList();
        // Both lists come from getElementValueBoxList in turn, so a position in the collected ids
        // is taken as the same position in items.
        const int at = static_cast<int>(offered.indexOf(other->controller().value()->elementId));
        block->selectElementValue(at, items);
        QCOMPARE(elementSources(view).at(0).elementId, other->controller().value()->elementId);
        // After the choice the entry holds other's id and the field shows the chosen item's name
        // in place of the placeholder.
        QCOMPARE(block->elementValueField()->text(), items.at(at).name);
    }

    void noElementOnOfferShowsOnlyNoData()
    {
        PropertyColumnHost host(4);
        LabelEditorConfigController &c = host.controller();
        // The only element is the one being edited, so nothing is on offer and the list is empty.
        const ElementWidgetPtr view = add(c, Made::Text);
        const ElementWidgetPtr self = view;
        setTextSources(view,
                   {DataSource::initializeDataSource(TextDataSourceType::ElementValue, QString())});
        EditorDataSourceElementWidget *block = blockOf(host, view, Made::Text);
        QVERIFY(block);
        QVERIFY(block->getElementValueBoxList().isEmpty());
        const ElementConfigPtr before = self->controller().value();
        block->openElementValueList();
        QTRY_COMPARE(OverlayDialog::openTags().size(), 1);
        QWidget *shown = OverlayDialog::view(OverlayDialog::openTags().last());
        // The shown view may be the popup list itself or a widget that contains one, so both are
        // tried.
        auto *list = shown ? (qobject_cast<PopupMenuPanel *>(shown)
                                  ? qobject_cast<PopupMenuPanel *>(shown)
                                  : shown->findChild<PopupMenuPanel *>())
                           : nullptr;
        QVERIFY(list);
        // With nothing on offer the popup has one row, the "no data" text.
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(list->row(0)->accessibleName(), S::current().no_data());
        click(list->row(0));
        QTRY_VERIFY(OverlayDialog::openTags().isEmpty());
        // Choosing the "no data" item, whose element is null, is a no-op: the config pointer stays
        // the same.
        block->selectElementValue(0, {ElementValueComboBoxModel{{S::current().no_data()}, nullptr}});
        QCOMPARE(self->controller().value(), before);
    }

    void cellSharing()
    {
        PropertyColumnHost host(4);
        LabelEditorConfigController &c = host.controller();
        c.addTableElement();
        const ElementWidgetPtr view = c.getElementList().last();
        // A and B plain, C serial, D plain; A, B selected.
        setCells(view, {{plain("a")}, {plain("b")}, {serial("3")}, {plain("d")}}, {0, 1});
        auto *panel = host.select<EditorTableElementWidget>({view});
        QVERIFY(panel);
        auto *block = panel->findChild<EditorDataSourceTableWidget *>();
        QVERIFY(block);
        QTRY_VERIFY(block->isVisible());
        // With cells A and B selected, the block shows the first selected cell's entry, "a".
        QCOMPARE(block->textValue()->value(), QStringLiteral("a"));

        // Typing copies A's list to B, one undo step per edit.
        auto records = c.recordList().size();
        block->textValue()->setValue(QStringLiteral("typed"));
        QCOMPARE(cellSources(view, 0).at(0).textValue, QStringLiteral("typed"));
        QCOMPARE(cellSources(view, 1).at(0).textValue, QStringLiteral("typed"));
        // Cell D is not selected and keeps its own text.
        QCOMPARE(cellSources(view, 3).at(0).textValue, QStringLiteral("d"));
        QCOMPARE(c.recordList().size(), records + 1);

        // B serial keeps its own.
        setCells(view, {{plain("a")}, {serial("5")}, {serial("3")}, {plain("d")}}, {0, 1});
        block->textValue()->setValue(QStringLiteral("again"));
        // B's serial start stays at "5" while A's plain text changes; a serial cell is not
        // overwritten by a plain-text edit.
        QCOMPARE(cellSources(view, 1).at(0).startValue, QStringLiteral("5"));

        // A kind change to plain text keeps B's link fields.
        DataSource linked = DataSource::initializeDataSource(TextDataSourceType::Sql,
                                                             QString(),
                                                             QStringLiteral("v"))
                                .copyWith(
                                    {.tableName = QStringLiteral("Sheet"),
                                     .columnName = QStringLiteral("name"),
                                     .connectionStr = QStringLiteral("http://127.0.0.1/x.xlsx")});
        setCells(view,
                 {{plain("a")}, {linked, plain("extra")}, {serial("3")}, {plain("d")}},
                 {0, 1});
        QTRY_COMPARE(block->textValue()->value(), QStringLiteral("a"));
        records = c.recordList().size();
        // Row 0 of the kind list is plain text, as the checks below show. B's two entries collapse
        // to one plain entry that takes A's text "a" and keeps B's table, column and connection
        // fields, in one record.
        block->changeDataSourceType(0);
        QCOMPARE(cellSources(view, 1).size(), 1);
        QCOMPARE(cellSources(view, 1).at(0).type, TextDataSourceType::Normal);
        QCOMPARE(cellSources(view, 1).at(0).textValue, QStringLiteral("a"));
        QCOMPARE(cellSources(view, 1).at(0).columnName, QStringLiteral("name"));
        QCOMPARE(cellSources(view, 1).at(0).connectionStr,
                 QStringLiteral("http://127.0.0.1/x.xlsx"));
        QCOMPARE(c.recordList().size(), records + 1);

        // A base change on serial A reaches serial B, not plain C.
        setCells(view,
                 {{serial("ff", SequenceType::Base16)}, {serial("7")}, {plain("c")}, {plain("d")}},
                 {0, 1, 2});
        // Waits until the block shows A's serial start before changing the base.
        QTRY_COMPARE(block->startValue()->value(), QStringLiteral("ff"));
        block->changeSequenceType(DataSourceBlocks::baseRow(SequenceType::Base26));
        QCOMPARE(cellSources(view, 0).at(0).sequenceType, SequenceType::Base26);
        // "ff" fits base 26, so A and B keep it as their start (the same result as the "ff" row of
        // the base data table). Plain cell C, though selected, stays plain and base 10.
        QCOMPARE(cellSources(view, 0).at(0).startValue, QStringLiteral("ff"));
        QCOMPARE(cellSources(view, 1).at(0).sequenceType, SequenceType::Base26);
        QCOMPARE(cellSources(view, 1).at(0).startValue, QStringLiteral("ff"));
        QCOMPARE(cellSources(view, 2).at(0).type, TextDataSourceType::Normal);
        QCOMPARE(cellSources(view, 2).at(0).sequenceType, SequenceType::Base10);
    }

    void cellLoadsWriteNothing()
    {
        PropertyColumnHost host(4);
        LabelEditorConfigController &c = host.controller();
        c.addTableElement();
        const ElementWidgetPtr view = c.getElementList().last();
        // An element-value entry read from a file: the kind is named, nothing fails.
        const DataSource pointing
            = DataSource::initializeDataSource(TextDataSourceType::ElementValue, QString());
        // Only cell A, the base-36 serial, is selected first; cell B holds an element-value entry
        // that names no element.
        setCells(view,
                 {{serial("zz", SequenceType::Base36)}, {pointing}, {plain("c")}, {plain("d")}},
                 {0});
        c.addRecords();
        const auto records = c.recordList().size();
        auto *panel = host.select<EditorTableElementWidget>({view});
        QVERIFY(panel);
        auto *block = panel->findChild<EditorDataSourceTableWidget *>();
        QVERIFY(block);
        QTRY_COMPARE(block->startValue()->value(), QStringLiteral("zz"));
        // Selecting only cell B makes the block load the element-value entry; the kind field names
        // the kind, both the text and serial sections are hidden, and no record is taken.
        setCells(view,
                 {{serial("zz", SequenceType::Base36)}, {pointing}, {plain("c")}, {plain("d")}},
                 {1});
        QTRY_COMPARE(block->kindField()->text(), S::current().editor_element_value());
        QVERIFY(!block->textSection()->isVisible());
        QVERIFY(!block->serialSection()->isVisible());
        QCOMPARE(c.recordList().size(), records);
        // Cell A still equals a fresh serial("zz", Base36), so loading it for display wrote
        // nothing back.
        QCOMPARE(cellSources(view, 0), (QList<DataSource>{serial("zz", SequenceType::Base36)}));
    }

    void pickerOverAWorkbook()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("shelves.xlsx"));
        QVERIFY(writeWorkbook(path));

        QWidget window;
        window.resize(600, 400);
        window.show();
        // Dialogs and the picker need a host window; it is set back to null at the end so the next
        // test starts without it.
        OverlayDialog::setHostWindow(&window);
        const DataSource source
            = DataSource::initializeDataSource(TextDataSourceType::Sql, QString())
                  .copyWith({.tableName = QStringLiteral("Shelves"),
                             .columnName = QStringLiteral("code"),
                             .connectionStr = QStringLiteral("http://127.0.0.1/files/shelves.xlsx"),
                             .excelLocalPath = path});
        QList<QPair<QString, QString>> answers;
        // The callback records each (sheet, column) answer, so the checks below can count answers
        // and read what was chosen.
        SqlSelectDataView view(
            source,
            [&](const QString &t, const QString &col) {
                answers.append({t, col});
            },
            QStringLiteral("picker"),
            &window);
        // Runs the picker's sheet read to completion before checking; the sheets come in the order
        // the workbook wrote them.
        QCoro::waitFor(view.loadSheetData());
        QCOMPARE(view.sheets(), (QStringList{"Shelves", "Stock", "Bare"}));
        QCOMPARE(view.columns(), (QStringList{"name", "price", "code"}));
        // The names chosen before are marked.
        QCOMPARE(view.selectedSheet(), 0);
        QCOMPARE(view.selectedColumn(), 2);
        QVERIFY(!view.isLoading());

        // Another sheet marks its first column before anything is chosen.
        view.pressSheet(1);
        QTRY_COMPARE(view.columns(), (QStringList{"item", "count"}));
        QTRY_VERIFY(!view.isLoading());
        QCOMPARE(view.selectedColumn(), 0);
        // Nothing outside the lists answers.
        view.pressColumn(5);
        QVERIFY(answers.isEmpty());

        // A sheet without header texts: no columns, "no data" on the right, nothing to choose.
        view.pressSheet(2);
        QTRY_VERIFY(!view.isLoading());
        QVERIFY(view.columns().isEmpty());
        QVERIFY(!view.emptyText()->isHidden());
        view.pressColumn(0);
        QVERIFY(answers.isEmpty());

        view.pressSheet(1);
        QTRY_COMPARE(view.columns().size(), 2);
        QTRY_VERIFY(!view.isLoading());
        // Column 1 of "Stock" is "count", the first press inside the lists, and gives the single
        // answer ("Stock", "count").
        view.pressColumn(1);
        QCOMPARE(answers, (QList<QPair<QString, QString>>{{"Stock", "count"}}));
        // Only once.
        view.pressColumn(0);
        QCOMPARE(answers.size(), 1);
        OverlayDialog::setHostWindow(nullptr);
    }

    // With a local path that does not exist, the read lists no sheets and no columns and still
    // ends loading, so the picker does not stay in its loading state.
    void pickerWithAnUnknownSheetReadsNoColumns()
    {
        QWidget window;
        window.show();
        OverlayDialog::setHostWindow(&window);
        const DataSource source
            = DataSource::initializeDataSource(TextDataSourceType::Sql, QString())
                  .copyWith({.tableName = QStringLiteral("Gone"),
                             .connectionStr = QStringLiteral("http://127.0.0.1/files/none.xlsx"),
                             .excelLocalPath = QStringLiteral("/nonexistent/none.xlsx")});
        SqlSelectDataView view(
            source, [](const QString &, const QString &) {}, QStringLiteral("picker2"), &window);
        QCoro::waitFor(view.loadSheetData());
        QVERIFY(view.sheets().isEmpty());
        QVERIFY(view.columns().isEmpty());
        QVERIFY(!view.isLoading());
        OverlayDialog::setHostWindow(nullptr);
    }

    // The picker's answer through the editor: the column's first data value in the text, the
    // names in the source.
    void pickedColumnReachesTheElement_data()
    {
        QTest::addColumn<Made>("kind");
        QTest::newRow("text") << Made::Text;
        QTest::newRow("barcode") << Made::Barcode;
        QTest::newRow("2-D code") << Made::Qrcode;
    }
    void pickedColumnReachesTheElement()
    {
        QFETCH(Made, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shelves.xlsx"));
        QVERIFY(writeWorkbook(path));
        PropertyColumnHost host(4);
        LabelEditorConfigController &c = host.controller();
        const ElementWidgetPtr view = add(c, kind);
        const QString url = QStringLiteral("http://127.0.0.1/files/shelves.xlsx");
        // The entry names a sheet but no column yet, so the cell field shows its placeholder and
        // the picker opens with no column marked.
        const DataSource link = DataSource::initializeDataSource(TextDataSourceType::Sql,
                                                                 QString(),
                                                                 QStringLiteral("Zavur Ivuraruz"))
                                    .copyWith({.tableName = QStringLiteral("Shelves"),
                                               .connectionStr = url,
                                               .excelLocalPath = path});
        if (kind == Made::Text) {
            setTextSources(view, {link});
        } else if (kind == Made::Barcode) {
            auto &barcode = dynamic_cast<BarCodeConfigController &>(view->controller());
            barcode.setValue(
                barcode.config()->copyWith({.dataSourceList = QList<DataSource>{link}}));
        } else {
            auto &code = dynamic_cast<QRCodeElementController &>(view->controller());
            code.setValue(code.config()->copyWith({.dataSourceList = QList<DataSource>{link}}));
        }
        EditorDataSourceElementWidget *block = blockOf(host, view, kind);
        QVERIFY(block);
        // A sheet but no column yet.
        QCOMPARE(block->cellField()->text(), S::current().insert_data());
        block->openCellPicker();
        SqlSelectDataView *picker = nullptr;
        // Reads the view of the last open overlay, which is the picker that openCellPicker just
        // opened.
        QTRY_VERIFY((picker = qobject_cast<SqlSelectDataView *>(OverlayDialog::view(
                         OverlayDialog::openTags().value(OverlayDialog::openTags().size() - 1))))
                    != nullptr);
        QTRY_COMPARE(picker->sheets().size(), 3);
        QTRY_COMPARE(picker->columns(), (QStringList{"name", "price", "code"}));
        QTRY_VERIFY(!picker->isLoading());
        // The sheet is marked, no column.
        QCOMPARE(picker->selectedSheet(), 0);
        QCOMPARE(picker->selectedColumn(), -1);
        // Column 2 of "Shelves" is "code"; its first data value, "A1", becomes the cell value and
        // the element's content.
        picker->pressColumn(2);
        QTRY_COMPARE(elementSources(view).at(0).cellValue, QStringLiteral("A1"));
        const DataSource linked = elementSources(view).at(0);
        QCOMPARE(linked.tableName, QStringLiteral("Shelves"));
        QCOMPARE(linked.columnName, QStringLiteral("code"));
        // Kept with the design; nothing runs it.
        QCOMPARE(linked.querySql, url + QStringLiteral(",code"));
        QCOMPARE(TextContentUtils::getElementContent(*view->controller().value()),
                 QStringLiteral("A1"));
        // The cell field shows the choice as sheet/column, and the picker has closed after its
        // answer.
        QTRY_COMPARE(block->cellField()->text(), QStringLiteral("Shelves/code"));
        QVERIFY(OverlayDialog::openTags().isEmpty());
    }

    // A cell's column choice reaches the other selected cells linked the same way.
    void pickedColumnIsSharedAmongSelectedCells()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shelves.xlsx"));
        QVERIFY(writeWorkbook(path));
        PropertyColumnHost host(4);
        LabelEditorConfigController &c = host.controller();
        c.addTableElement();
        const ElementWidgetPtr view = c.getElementList().last();
        const DataSource link = DataSource::initializeDataSource(TextDataSourceType::Sql,
                                                                 QString(),
                                                                 QStringLiteral("Zavur Ivuraruz"))
                                    .copyWith({.tableName = QStringLiteral("Stock"),
                                               .connectionStr = QStringLiteral(
                                                   "http://127.0.0.1/files/shelves.xlsx"),
                                               .excelLocalPath = path});
        // Cells 0, 1 and 3 are linked to "Stock" with no column, cell 2 is plain, and cells 0, 1
        // and 2 are selected.
        setCells(view, {{link}, {link}, {plain("c")}, {link}}, {0, 1, 2});
        auto *panel = host.select<EditorTableElementWidget>({view});
        QVERIFY(panel);
        auto *block = panel->findChild<EditorDataSourceTableWidget *>();
        QVERIFY(block);
        QTRY_VERIFY(block->sqlSection()->isVisible());
        block->openCellPicker();
        SqlSelectDataView *picker = nullptr;
        QTRY_VERIFY((picker = qobject_cast<SqlSelectDataView *>(OverlayDialog::view(
                         OverlayDialog::openTags().value(OverlayDialog::openTags().size() - 1))))
                    != nullptr);
        QTRY_COMPARE(picker->columns(), (QStringList{"item", "count"}));
        QTRY_VERIFY(!picker->isLoading());
        // Column 1 of "Stock" is "count"; cell 0 takes its first data value, 4, and the other
        // selected linked cell, 1, takes the same column, while the selected plain cell 2 keeps
        // its text.
        picker->pressColumn(1);
        QTRY_COMPARE(cellSources(view, 0).at(0).cellValue, QStringLiteral("4"));
        QCOMPARE(cellSources(view, 0).at(0).columnName, QStringLiteral("count"));
        QCOMPARE(cellSources(view, 1).at(0).columnName, QStringLiteral("count"));
        QCOMPARE(cellSources(view, 2).at(0).textValue, QStringLiteral("c"));
        // Not selected: unchanged.
        QVERIFY(cellSources(view, 3).at(0).columnName.isEmpty());
        QTRY_COMPARE(block->cellField()->text(), QStringLiteral("Stock/count"));
    }

    // A MySQL server that only the label names: nothing is read until the user agrees.
    void unknownServerIsAskedAboutFirst()
    {
        PropertyColumnHost host(4);
        QStringList asked;
        bool agree = false;
        SqlHooks hooks;
        // The confirm hook records each question and answers with the current value of agree, so
        // the test can refuse once and then agree.
        hooks.confirm = [&](QString text) -> QCoro::Task<bool> {
            asked << text;
            co_return agree;
        };
        // A SqlBloc with these hooks is provided for the host window, so the block's server checks
        // go through this confirm.
        provideSqlBloc(&host.window, std::make_shared<SqlBloc>(nullptr, hooks));
        LabelEditorConfigController &c = host.controller();
        const ElementWidgetPtr view = add(c, Made::Text);
        sql::DataBaseModel server;
        server.host = QStringLiteral("127.0.0.1");
        server.port = QStringLiteral("1");
        server.userId = QStringLiteral("shop");
        server.database = QStringLiteral("goods");
        setTextSources(view,
                   {DataSource::initializeDataSource(TextDataSourceType::Sql,
                                                     QString(),
                                                     QStringLiteral("Zavur Ivuraruz"))
                        .copyWith({.connectionStr = server.toConnectionString()})});
        EditorDataSourceElementWidget *block = blockOf(host, view, Made::Text);
        QVERIFY(block);
        // The connection field shows host/database; port and user are not part of the shown text.
        QCOMPARE(block->connectionField()->text(), QStringLiteral("127.0.0.1/goods"));

        block->openCellPicker();
        QTRY_COMPARE(asked.size(), 1);
        // The question names the server as host:port.
        QVERIFY(asked.first().contains(QStringLiteral("127.0.0.1:1")));
        // The short wait gives a refused answer time to open a dialog; none may open.
        QTest::qWait(50);
        QVERIFY(OverlayDialog::openTags().isEmpty());

        agree = true;
        block->openCellPicker();
        QTRY_COMPARE(asked.size(), 2);
        QTRY_VERIFY(qobject_cast<SqlSelectDataView *>(OverlayDialog::view(
                        OverlayDialog::openTags().value(OverlayDialog::openTags().size() - 1)))
                    != nullptr);
        // All overlays are closed before the third open, so the non-empty check after it comes
        // from that open alone.
        for (const QString &tag : OverlayDialog::openTags()) {
            OverlayDialog::dismiss(tag);
        }
        // Agreed once: not asked again while the editor is open.
        block->openCellPicker();
        QTRY_VERIFY(!OverlayDialog::openTags().isEmpty());
        // After one agreement the same server opens the picker without asking again.
        QCOMPARE(asked.size(), 2);
    }

    // Choosing the label's own server in the connection list asks before the link reads it.
    void unknownServerFromTheConnectionList()
    {
        PropertyColumnHost host(4);
        QStringList asked;
        SqlHooks hooks;
        // This confirm always refuses, so the link must stay as it was.
        hooks.confirm = [&](QString text) -> QCoro::Task<bool> {
            asked << text;
            co_return false;
        };
        provideSqlBloc(&host.window, std::make_shared<SqlBloc>(nullptr, hooks));
        LabelEditorConfigController &c = host.controller();
        const ElementWidgetPtr view = add(c, Made::Text);
        sql::DataBaseModel server;
        server.host = QStringLiteral("127.0.0.1");
        server.port = QStringLiteral("1");
        server.userId = QStringLiteral("shop");
        server.database = QStringLiteral("goods");
        const DataSource mysql = DataSource::initializeDataSource(TextDataSourceType::Sql,
                                                                  QString(),
                                                                  QStringLiteral("Zavur Ivuraruz"))
                                     .copyWith({.connectionStr = server.toConnectionString()});
        setTextSources(view, {mysql});
        EditorDataSourceElementWidget *block = blockOf(host, view, Made::Text);
        QVERIFY(block);
        block->openConnectionList();
        PopupMenuPanel *list = nullptr;
        QTRY_VERIFY(!OverlayDialog::openTags().isEmpty());
        QWidget *shown = OverlayDialog::view(OverlayDialog::openTags().last());
        list = qobject_cast<PopupMenuPanel *>(shown) ? qobject_cast<PopupMenuPanel *>(shown)
                                                     : shown->findChild<PopupMenuPanel *>();
        QVERIFY(list);
        // Only the display address is shown, never the connection text.
        QStringList rows;
        for (int i = 0; i < list->rowCount(); ++i) {
            rows << list->row(i)->accessibleName();
        }
        QVERIFY2(rows.contains(QStringLiteral("127.0.0.1/goods")), qPrintable(rows.join(u',')));
        // Clicking the server's row starts the question; after the refusal and a short wait, the
        // element's list still equals the original entry.
        click(list->row(static_cast<int>(rows.indexOf(QStringLiteral("127.0.0.1/goods")))));
        QTRY_COMPARE(asked.size(), 1);
        QTest::qWait(50);
        QCOMPARE(elementSources(view), QList<DataSource>{mysql});
    }
};

// QTEST_MAIN builds the application and runs the private slots in declaration order, each test
// after its _data slot, between initTestCase and cleanupTestCase.
QTEST_MAIN(EditorDataSourcesTest)
#include "tst_editor_data_sources.moc"
