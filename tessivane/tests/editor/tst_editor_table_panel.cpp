// The table's property panel and its toolbar in the editor's property column, over a live
// document and the editor state machine: sizes in millimetres, the cell values, one undo step
// per change that undo gives back exactly, the toolbar's pictures and operations, and that
// selecting cells or tables writes nothing back.

#include "property_column_host.h"

#include <QApplication>
#include <QTest>

#include <feature/editor/view/common/editor_operate_hint_dialog.h>
#include <feature/editor/view/common/editor_table_operate_widget.h>
#include <feature/editor/view/editor_element_operate_widget.h>
#include <feature/editor/view/element/editor_table_element_widget.h>
#include <generated/l10n.h>
#include <widget/formatted_line_edit.h>
#include <widget/input_value_notifier.h>

#include <zuno_editor/element/table/table_element_controller.h>

using namespace tessivane;
using namespace tessivane::editor;
using namespace zuno::editor;

class EditorTablePanelTest : public QObject
{
    Q_OBJECT

    using Field = EditorTableElementWidget::Field;
    using Flag = EditorTableElementWidget::Flag;

    static TableElementController &tableOf(const ElementWidgetPtr &view)
    {
        return dynamic_cast<TableElementController &>(view->controller());
    }

    /// A new 2 x 2 table (cells listed row by row, the first one selected).
    static ElementWidgetPtr addTable(LabelEditorConfigController &c)
    {
        c.addTableElement();
        return c.getElementList().last();
    }

    /// Selects the cells at `positions` of the table's cell list, as a press on the canvas does.
    static void selectCells(const ElementWidgetPtr &view, const QList<int> &positions, bool multiple = false)
    {
        TableElementController &table = tableOf(view);
        QList<TextElementConfigPtr> cells;
        for (int i = 0; i < table.config()->textList.size(); ++i) {
            cells << table.config()->textList.at(i)->copyWith({.isSelected = positions.contains(i)});
        }
        table.setValue(table.config()->copyWith({.textList = cells, .isMultiple = multiple}));
    }

    /// Everything of a table that its sizes decide: the box, the line and every cell's box.
    static QList<double> geometry(const ElementWidgetPtr &view)
    {
        const auto table = tableOf(view).config();
        QList<double> numbers{table->x, table->y, table->width, table->height, table->lineWidth};
        for (const TextElementConfigPtr &cell : table->textList) {
            numbers << cell->x << cell->y << cell->width << cell->height << cell->fontSize;
        }
        return numbers;
    }

    /// Types `text` into a number field as a person does: all selected, then key by key.
    static void type(InputCountWidget *field, const QString &text)
    {
        FormattedLineEdit *edit = field->editor();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

private Q_SLOTS:
    void cleanup() { QApplication::processEvents(); }

    /// At 8 pixels per millimetre an 80-pixel row shows 10.0; typing 12 makes it 96 pixels and
    /// moves the row below by 16. Each applied keystroke is one undo step.
    void rowHeightInMillimetres()
    {
        PropertyColumnHost host(8);
        const ElementWidgetPtr view = addTable(host.controller());
        tableOf(view).updateRowHeight(80 - tableOf(view).config()->textList.at(0)->height);
        auto *panel = host.select<EditorTableElementWidget>({view});
        QVERIFY(panel);
        QCOMPARE(panel->field(Field::RowHeight)->text(), QStringLiteral("10.0"));
        QCOMPARE(panel->field(Field::ColumnWidth)->text(), QStringLiteral("24.8"));
        const double below = tableOf(view).config()->textList.at(2)->y;
        const qsizetype records = host.controller().recordList().size();
        type(panel->field(Field::RowHeight), QStringLiteral("12"));
        const auto cells = tableOf(view).config()->textList;
        QCOMPARE(cells.at(0)->height, 96.0);
        QCOMPARE(cells.at(1)->height, 96.0);
        QCOMPARE(cells.at(2)->y, below + 16);
        QCOMPARE(host.controller().recordList().size(), records + 2);
    }

    /// The line width is shown in millimetres; a width of a pixel or less is refused and
    /// records nothing; a wider one is taken in one undo step.
    void lineWidthBounds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("lineWidth");
        QTest::addColumn<int>("newRecords");
        QTest::newRow("0.2 mm is 0.8 px: refused") << "0.2" << 1.0 << 0;
        QTest::newRow("0.5 mm is 2 px: taken") << "0.5" << 2.0 << 1;
    }
    void lineWidthBounds()
    {
        QFETCH(QString, typed);
        QFETCH(double, lineWidth);
        QFETCH(int, newRecords);
        PropertyColumnHost host(4);
        const ElementWidgetPtr view = addTable(host.controller());
        auto *panel = host.select<EditorTableElementWidget>({view});
        QVERIFY(panel);
        const qsizetype records = host.controller().recordList().size();
        panel->value(Field::LineWidth)->setValue(typed);
        QCOMPARE(tableOf(view).config()->lineWidth, lineWidth);
        QCOMPARE(host.controller().recordList().size(), records + newRecords);
    }

    /// Undo gives back the table as it was before a row-height change, redo the changed one.
    void rowHeightUndoAndRedo()
    {
        PropertyColumnHost host(8);
        const ElementWidgetPtr view = addTable(host.controller());
        auto *panel = host.select<EditorTableElementWidget>({view});
        QVERIFY(panel);
        QTest::qWait(20);
        const QList<double> before = geometry(view);
        panel->value(Field::RowHeight)->setValue(QStringLiteral("12.5"));
        const QList<double> after = geometry(view);
        QVERIFY(after != before);
        host.controller().undo();
        QCOMPARE(geometry(host.controller().getElementList().last()), before);
        host.controller().redo();
        QCOMPARE(geometry(host.controller().getElementList().last()), after);
    }

    /// An undo while the row height is being typed shows the undone height in the field, so
    /// that leaving the field does not write the typed one back.
    void undoWhileTypingIsKept()
    {
        PropertyColumnHost host(8);
        const ElementWidgetPtr view = addTable(host.controller());
        auto *panel = host.select<EditorTableElementWidget>({view});
        QVERIFY(panel);
        QTest::qWait(20);
        const QList<double> before = geometry(view);
        InputCountWidget *field = panel->field(Field::RowHeight);
        type(field, QStringLiteral("30"));
        QVERIFY(geometry(view) != before);
        host.controller().undo();
        host.controller().undo();
        QTRY_COMPARE(field->text(), QStringLiteral("24.8"));
        field->editor()->clearFocus();
        QApplication::processEvents();
        QCOMPARE(geometry(host.controller().getElementList().last()), before);
    }

    /// Showing another cell or table fills the fields without writing them back, also where the
    /// millimetres are rounded to one decimal.
    void selectingWritesNothing()
    {
        PropertyColumnHost host(3);
        LabelEditorConfigController &c = host.controller();
        const ElementWidgetPtr first = addTable(c);
        const ElementWidgetPtr second = addTable(c);
        for (const ElementWidgetPtr &view : {first, second}) {
            tableOf(view).updateLineWidth(2.3 - 1);
            tableOf(view).updateRowHeight(31.7 - tableOf(view).config()->textList.at(0)->height);
        }
        selectCells(first, {3});
        tableOf(first).updateColumnWidth(47.15 - tableOf(first).config()->textList.at(3)->width);
        auto *panel = host.select<EditorTableElementWidget>({first});
        QVERIFY(panel);
        const QList<double> firstBefore = geometry(first);
        const QList<double> secondBefore = geometry(second);
        const qsizetype records = c.recordList().size();
        for (const int cell : {0, 3, 1, 0}) {
            selectCells(first, {cell});
            QTest::qWait(10);
        }
        QVERIFY(host.select<EditorTableElementWidget>({second}));
        QVERIFY(host.select<EditorTableElementWidget>({first}));
        QTest::qWait(20);
        QCOMPARE(geometry(first), firstBefore);
        QCOMPARE(geometry(second), secondBefore);
        QCOMPARE(c.recordList().size(), records);
    }

    /// Cell values come from the first selected cell in the table's order and go onto every
    /// selected cell; the font size moves by whole numbers only; in multi-select mode the row
    /// and column sizes are hidden, and without a selected cell every cell row is.
    void cellValuesOnEverySelectedCell()
    {
        PropertyColumnHost host(8);
        const ElementWidgetPtr view = addTable(host.controller());
        selectCells(view, {3, 1, 2}, true);
        auto *panel = host.select<EditorTableElementWidget>({view});
        QVERIFY(panel);
        QVERIFY(!panel->sizeRows()->isVisible());
        QVERIFY(panel->cellRows()->isVisible());
        QCOMPARE(panel->field(Field::FontSize)->text(), QStringLiteral("20.0"));
        const qsizetype records = host.controller().recordList().size();

        panel->value(Field::FontSize)->setValue(QStringLiteral("20.5"));
        QCOMPARE(host.controller().recordList().size(), records);
        panel->value(Field::FontSize)->setValue(QStringLiteral("20.0"));
        PropertyColumnHost::step(panel->field(Field::FontSize), true);
        for (const TextElementConfigPtr &cell : tableOf(view).config()->getSelectTextElement()) {
            QCOMPARE(cell->fontSize, 21.0);
        }
        QCOMPARE(tableOf(view).config()->textList.at(0)->fontSize, 20.0);
        QCOMPARE(host.controller().recordList().size(), records + 1);

        // Bold follows the first selected cell: on it, the press clears it on all of them.
        TableElementController &table = tableOf(view);
        QList<TextElementConfigPtr> cells = table.config()->textList;
        cells[1] = cells.at(1)->copyWith({.isBold = true});
        table.setValue(table.config()->copyWith({.textList = cells}));
        panel->toggle(Flag::Bold);
        for (const TextElementConfigPtr &cell : tableOf(view).config()->getSelectTextElement()) {
            QVERIFY(!cell->isBold);
        }
        QCOMPARE(host.controller().recordList().size(), records + 2);

        selectCells(view, {});
        QTRY_VERIFY(!panel->cellRows()->isVisible());
        QVERIFY(!panel->sizeRows()->isVisible());
        QVERIFY(panel->field(Field::LineWidth)->isVisible());
    }

    /// The merge button's picture follows the selection; merge and split each take one undo
    /// step, as every toolbar press that changes the table does; a press that changes nothing
    /// (leaving multi-select with no cell selected, deleting the only column) records nothing.
    void toolbarOperations()
    {
        PropertyColumnHost host(8);
        const ElementWidgetPtr view = addTable(host.controller());
        auto *panel = host.select<EditorTableElementWidget>({view});
        QVERIFY(panel);
        EditorTableOperateWidget *bar = panel->toolbar();
        constexpr int choice = 0, addRow = 1, addColumn = 2, deleteRow = 3, deleteColumn = 4, merge = 5;
        QCOMPARE(bar->operateIcon(merge), QStringLiteral("table_merge_dis.svg"));
        QCOMPARE(bar->operateIcon(choice), QStringLiteral("table_multiple_nor.svg"));
        qsizetype records = host.controller().recordList().size();
        const auto pressed = [&](int index, int newRecords) {
            QTest::mousePress(bar->itemView(index), Qt::LeftButton);
            QTest::mouseRelease(bar->itemView(index), Qt::LeftButton);
            records += newRecords;
            return host.controller().recordList().size() == records;
        };

        QVERIFY(pressed(choice, 1));
        QVERIFY(tableOf(view).config()->isMultiple);
        QCOMPARE(bar->operateIcon(choice), QStringLiteral("table_multiple_sel.svg"));
        selectCells(view, {0, 1}, true);
        QTRY_COMPARE(bar->operateIcon(merge), QStringLiteral("table_merge_nor.svg"));
        QVERIFY(pressed(merge, 1));
        auto selected = tableOf(view).config()->getSelectTextElement();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first()->locationEnd.value_or(QString()), QStringLiteral("0,1"));
        QCOMPARE(bar->operateIcon(merge), QStringLiteral("table_split_sel.svg"));
        QVERIFY(pressed(merge, 1));
        QCOMPARE(tableOf(view).config()->getSelectTextElement().first()->locationEnd.value_or(QString()),
                 QStringLiteral("0,0"));

        // Multi-select off keeps the last selected cell in the table's order.
        selectCells(view, {1, 2}, true);
        QVERIFY(pressed(choice, 1));
        selected = tableOf(view).config()->getSelectTextElement();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first()->locationStart.value_or(QString()), QStringLiteral("1,0"));

        // With no cell selected leaving multi-select changes nothing.
        selectCells(view, {}, true);
        const QList<double> unchanged = geometry(view);
        QVERIFY(pressed(choice, 0));
        QVERIFY(tableOf(view).config()->isMultiple);
        QCOMPARE(geometry(view), unchanged);

        QVERIFY(pressed(addRow, 1));
        QVERIFY(pressed(addColumn, 1));
        QCOMPARE(tableOf(view).config()->textList.size(), 9);
        QVERIFY(pressed(deleteRow, 1));
        QVERIFY(pressed(deleteColumn, 1));
        QVERIFY(pressed(deleteColumn, 1));
        QCOMPARE(tableOf(view).config()->textList.size(), 2);
        QVERIFY(pressed(deleteColumn, 0));
        QCOMPARE(tableOf(view).config()->textList.size(), 2);
    }

    /// Hovering a button highlights it and shows its name; leaving restores it. The operation
    /// bar's hovered item, kept in the same editor field, highlights nothing here, nor the
    /// reverse.
    void hoverHint_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::newRow("zh") << "zh_Hans" << QStringLiteral("插入行");
        QTest::newRow("en") << "en" << QStringLiteral("insert row");
    }
    void hoverHint()
    {
        QFETCH(QString, language);
        QFETCH(QString, name);
        S::load(intl::Locale(language));
        {
            PropertyColumnHost host(8);
            const ElementWidgetPtr view = addTable(host.controller());
            auto *panel = host.select<EditorTableElementWidget>({view});
            QVERIFY(panel);
            EditorTableOperateWidget *bar = panel->toolbar();
            bar->hoverItem(1, true);
            QTRY_COMPARE(bar->operateIcon(1), QStringLiteral("table_add_row_sel.svg"));
            QVERIFY(bar->itemHint(1).isShowing());
            QCOMPARE(bar->itemHint(1).text().value(), name);
            bar->hoverItem(1, false);
            QTRY_COMPARE(bar->operateIcon(1), QStringLiteral("table_add_row_nor.svg"));
            QVERIFY(!bar->itemHint(1).isShowing());
            // The operation bar keeps its hovered item in the same editor field: neither lights
            // the other's item of the same position.
            auto *operateBar = new EditorElementOperateWidget(host.controller(), &host.window);
            const QColor normal = operateBar->itemTint(3);
            operateBar->hoverItem(1, true);
            QTRY_COMPARE(host.fixture.state().mouseOperationIndex, 1);
            QCOMPARE(bar->operateIcon(1), QStringLiteral("table_add_row_nor.svg"));
            operateBar->hoverItem(1, false);
            bar->hoverItem(3, true);
            QTRY_COMPARE(host.fixture.state().mouseOperationIndex, 3);
            QTRY_COMPARE(bar->operateIcon(3), QStringLiteral("table_delete_row_sel.svg"));
            QCOMPARE(operateBar->itemTint(3), normal);
            bar->hoverItem(3, false);
        }
        S::load(intl::Locale(QStringLiteral("zh_Hans")));
    }
};

QTEST_MAIN(EditorTablePanelTest)
#include "tst_editor_table_panel.moc"
