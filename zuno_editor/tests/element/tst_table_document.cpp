// Tables inside a document: the handles reach the table's own rules through the base
// controller, the undo records that cell edits take, and the highlight switch of all tables.
#include <zuno_editor/editor/label_editor_config.h>
#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/editor/label_editor_controller_table_ext.h>
#include <zuno_editor/element/base/base_element_widget.h>
#include <zuno_editor/element/table/table_element_controller.h>
#include <zuno_editor/utils/timer_utils.h>

#include "table_fixture.h"

#include <QTest>

using namespace zuno::editor;

namespace {

// Builds a 50 by 30 label and a document controller over it, then adds `count` tables one after
// another, so table i is element i of the document's list.
std::unique_ptr<LabelEditorConfigController> documentWithTables(int count)
{
    auto label = std::make_shared<LabelEditorConfig>();
    label->width = 50;
    label->height = 30;
    auto controller = std::make_unique<LabelEditorConfigController>(label, nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
        controller->addTableElement();
    }
    return controller;
}

// The reference dynamic_cast throws std::bad_cast when the element at `index` is not a table, so a
// wrong index fails the test instead of yielding null.
TableElementController &tableAt(LabelEditorConfigController &document, int index)
{
    return dynamic_cast<TableElementController &>(document.getElementList().at(index)->controller());
}

} // namespace

class TableDocumentTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Cancels the shared timer after every test, so nothing scheduled by one test's edits is left
    // pending into the next.
    void cleanup() { TimerUtils::instance().cancelTimer(); }

    void handlesReachTheTableRules()
    {
        auto document = documentWithTables(1);
        // Resizes through the base-class reference, so the test shows that the generic right
        // handle still reaches the table's own sizing of its columns and cells.
        BaseElementController &base = document->getElementList().first()->controller();
        base.updateWidth(600);
        // Read after the resize because the edit leaves a new model in the controller. The
        // document's element list must hold that same model.
        const auto table = tableAt(*document, 0).config();
        QVERIFY(qAbs(table->width - 598.9975) < 1e-3);
        QVERIFY(qAbs(table->textList[1]->x - 299.9987) < 1e-3);
        // The document holds the new model.
        QCOMPARE(document->value()->elementConfigList.first(), table);
    }

    void turnedTableGrowsAlongItsRows()
    {
        auto document = documentWithTables(1);
        TableElementController &table = tableAt(*document, 0);
        // The table is turned by 90 degrees, so the added row lengthens the model's width to 599.5
        // while the height stays at 400.
        table.updateRotate(90);
        table.addRow();
        QCOMPARE(table.config()->width, 599.5);
        QCOMPARE(table.config()->height, 400.0);
        QCOMPARE(table.config()->textList.last()->y, 400.0);
    }

    void undoRecordsOfCellEdits()
    {
        auto document = documentWithTables(1);
        TableElementController &table = tableAt(*document, 0);
        // Baseline for the undo records. Font size, a merge with nothing to merge and line width
        // add no record. Alignment and a loaded font family add one record each.
        const auto records = document->recordList().size();
        table.updateFontSize(40);
        table.mergeCell();
        table.updateLineWidth(2);
        QCOMPARE(document->recordList().size(), records);
        table.updateTextAlign(TextAlignType::Right);
        QCOMPARE(document->recordList().size(), records + 1);
        table.updateFontFamily(QStringLiteral("Serif"), true);
        QCOMPARE(document->recordList().size(), records + 2);
        // Undoing the last record (the loaded font) brings the first cell back to the default
        // family.
        document->undo();
        QCOMPARE(tableAt(*document, 0).config()->textList.first()->fontFamily, defaultFontFamily());
    }

    void highlightOfAllTables()
    {
        auto document = documentWithTables(2);
        // Adding the second table cleared the first one's cell selection; select one there.
        TableElementController &first = tableAt(*document, 0);
        // The fixture returns a copy with cell 1,1 selected, and setValue installs it as the first
        // table's model.
        first.setValue(TableFixture::withSelection(first.config(), {"1,1"}));
        QList<QList<TextElementConfigPtr>> selected;
        for (int i : {0, 1}) {
            selected.append(tableAt(*document, i).config()->getSelectTextElement());
        }
        const auto records = document->recordList().size();
        // The switch acts on every table in the document. Neither direction adds a record, and the
        // selections captured above survive the round trip.
        LabelEditorControllerTableExt::changeTableTextShowBackground(*document, false);
        for (int i : {0, 1}) {
            QVERIFY(!tableAt(*document, i).config()->isShowBackground);
        }
        LabelEditorControllerTableExt::changeTableTextShowBackground(*document, true);
        for (int i : {0, 1}) {
            const auto table = tableAt(*document, i).config();
            QVERIFY(table->isShowBackground);
            QCOMPARE(table->getSelectTextElement().size(), selected[i].size());
        }
        QCOMPARE(document->recordList().size(), records);
    }
};

QTEST_MAIN(TableDocumentTest)
#include "tst_table_document.moc"
