// The editor page's property column follows the selection, and its label setting reaches the
// document through the state machine.

#include "../portal/portal_app_fixture.h"
#include "editor_page_opener.h"

#include <QLabel>
#include <QTest>

#include <common/provider.h>
#include <feature/editor/bloc/editor_bloc.h>
#include <feature/editor/view/common/editor_element_position_widget.h>
#include <feature/editor/view/editor_element_property_widget.h>
#include <feature/editor/view/editor_page.h>
#include <generated/l10n.h>
#include <widget/formatted_line_edit.h>
#include <widget/input_count_widget.h>

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/image/image_element_config.h>

using namespace tessivane;
using namespace tessivane::editor;
using namespace zuno::editor;
using tessivane::editor::EditorElementPropertyWidget;
using tessivane::editor::EditorPage;
using zuno::editor::LabelEditorConfigController;

namespace {

// This is the upper bound for every QTRY wait on the column, because panels are rebuilt after
// selection changes rather than at once.
constexpr int kColumnWaitMs = 10000;

} // namespace

class EditorPropertyColumnTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PortalAppFixture> m_fixture;

    // This assumes openEditor has already navigated to the editor; qobject_cast gives null for any
    // other page, and controller() and column() dereference that result.
    EditorPage *page() const
    {
        return qobject_cast<EditorPage *>(m_fixture->app->navigator()->currentRoute()->page());
    }
    LabelEditorConfigController &controller() const { return *page()->controller(); }
    EditorElementPropertyWidget *column() const { return page()->propertyColumn(); }
    // An empty string while no panel exists lets QTRY_COMPARE keep polling until the panel
    // appears; the panel must have a QLabel child named "title".
    QString panelTitle() const
    {
        QWidget *panel = column()->panel();
        if (panel == nullptr) {
            return {};
        }
        return panel->findChild<QLabel *>(QStringLiteral("title"))->text();
    }

    // Width and height are passed as text, as the template record stores them, in the given unit;
    // openEditorPage must succeed for the rest of the test to run.
    void openEditor(const QString &width, const QString &height, TemplateUnit unit = TemplateUnit::Mm)
    {
        TemplateData record;
        record.name = QStringLiteral("Spice jar");
        record.width = width;
        record.height = height;
        record.templateUnit = unit;
        QVERIFY(openEditorPage(*m_fixture, record));
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<PortalAppFixture>(); }
    void cleanup() { m_fixture.reset(); }

    /// Each kind gets its own header (a line its direction); a date is not a text although both
    /// use the text view; an icon is not a picture; nothing selected leaves the column empty.
    void panelPerKind_data()
    {
        // The row value indexes both the title list and the switch below, so their order must
        // match the rows.
        QTest::addColumn<int>("kind");
        QTest::newRow("text") << 0;
        QTest::newRow("date") << 1;
        QTest::newRow("barcode") << 2;
        QTest::newRow("shape") << 3;
        QTest::newRow("line") << 4;
        QTest::newRow("table") << 5;
        QTest::newRow("icon") << 6;
    }
    void panelPerKind()
    {
        QFETCH(int, kind);
        openEditor(QStringLiteral("60"), QStringLiteral("40"));
        const S &s = S::current();
        // Index 4 expects the horizontal-line title because case 4 adds a horizontal line.
        const QString title = QStringList{s.editor_text(), s.editor_time(), s.editor_barcode(), s.editor_shape(),
                                          s.editor_horizontal_line(), s.editor_table(), s.editor_icon()}
                                  .at(kind);
        // A freshly opened page has nothing selected, so no panel is shown.
        QCOMPARE(column()->panel(), nullptr);
        switch (kind) {
        case 0: controller().addTextElement(); break;
        case 1: controller().addDateElement(); break;
        case 2: controller().addBarCodeElement(); break;
        case 3: controller().addShapeElement(zuno::editor::ShapeType::Rect); break;
        case 4: controller().addLineElement(zuno::editor::LineDirection::Horizontal); break;
        case 5: controller().addTableElement(); break;
        // The icon is built as an image config with isIcon set, then selected explicitly so the
        // column has an element to show.
        case 6: {
            auto icon = std::make_shared<zuno::editor::ImageElementConfig>();
            icon->elementId = QStringLiteral("icon-1");
            icon->isIcon = true;
            icon->width = 40;
            icon->height = 40;
            controller().addConfigList({icon});
            controller().hotKeySelectElement(controller().getElementList().first());
            break;
        }
        }
        QTRY_COMPARE_WITH_TIMEOUT(panelTitle(), title, kColumnWaitMs);
        auto *block = column()->panel()->findChild<tessivane::EditorElementPositionBlock *>();
        QVERIFY(block != nullptr);
        // The x and width fields must show the selected element's own values, formatted by
        // fieldText.
        const auto model = controller().selectElementList().last()->controller().value();
        QCOMPARE(block->xField()->text(), tessivane::EditorElementPositionBlock::fieldText(model->x));
        QCOMPARE(block->widthField()->text(), tessivane::EditorElementPositionBlock::fieldText(model->width));

        // Clearing the selection must remove the panel again.
        controller().cancelSelectAllElement();
        QTRY_COMPARE_WITH_TIMEOUT(column()->panel(), nullptr, kColumnWaitMs);
    }

    /// The panel belongs to the last entry of the selection; moving the shown element changes
    /// its fields, not the panel.
    void followsThePrimarySelection()
    {
        openEditor(QStringLiteral("60"), QStringLiteral("40"));
        controller().addTextElement();
        controller().addBarCodeElement();
        controller().selectAllElement();
        // With both elements selected, the column shows the last entry of the selection list.
        QTRY_VERIFY_WITH_TIMEOUT(column()->shownElement() == controller().selectElementList().last(),
                                 kColumnWaitMs);
        // Exactly one position block means a panel is built only for the shown element, not for
        // every selected one.
        QCOMPARE(column()->findChildren<tessivane::EditorElementPositionBlock *>().size(), 1);
        QWidget *panel = column()->panel();
        // After updateX(4) the same panel pointer remains and its field reads "4.00", so the panel
        // is updated in place rather than rebuilt.
        controller().selectElementList().last()->controller().updateX(4);
        QApplication::processEvents();
        QCOMPARE(column()->panel(), panel);
        QCOMPARE(panel->findChild<tessivane::EditorElementPositionBlock *>()->xField()->text(),
                 QStringLiteral("4.00"));
    }

    /// Label setting on an inch design shows inches; confirming them unchanged keeps the
    /// label's millimetres. The right-click form gives the size to the canvas at once: two undo
    /// steps.
    void labelSettingOnAnInchDesign_data()
    {
        QTest::addColumn<bool>("applyAtOnce");
        // newRecords is how many undo records confirming should add: 1 from the action bar and 2
        // from the right-click form.
        QTest::addColumn<int>("newRecords");
        QTest::newRow("action bar") << false << 1;
        QTest::newRow("right-click menu") << true << 2;
    }
    void labelSettingOnAnInchDesign()
    {
        QFETCH(bool, applyAtOnce);
        QFETCH(int, newRecords);
        openEditor(QStringLiteral("2"), QStringLiteral("1"), TemplateUnit::Inch);
        const qsizetype records = controller().recordList().size();
        page()->openLabelSetting(applyAtOnce);
        QApplication::processEvents();
        QWidget *dialog = OverlayDialog::view(OverlayDialog::openTags().last());
        QCOMPARE(dialog->objectName(), QStringLiteral("createPage"));
        // The dialog shows the design's inches with three decimals: a 2 by 1 design reads "2.000"
        // and "1.000".
        QCOMPARE(dialog->findChild<InputCountWidget *>(QStringLiteral("width"))->editor()->text(),
                 QStringLiteral("2.000"));
        QCOMPARE(dialog->findChild<InputCountWidget *>(QStringLiteral("height"))->editor()->text(),
                 QStringLiteral("1.000"));
        auto *columns = dialog->findChild<InputCountWidget *>(QStringLiteral("columns"))->editor();
        // Only the column count is changed, so width and height are confirmed as they were.
        columns->selectAll();
        QTest::keyClicks(columns, QStringLiteral("2"));
        QTest::mouseClick(dialog->findChild<QWidget *>(QStringLiteral("confirm")), Qt::LeftButton);
        // Confirming takes effect asynchronously, so the test waits for the column count; the size
        // then converts to millimetres: 2 × 25.4 = 50.8 and 1 × 25.4 = 25.4.
        QTRY_COMPARE_WITH_TIMEOUT(controller().value()->column, 2, kColumnWaitMs);
        QCOMPARE(controller().value()->width, 50.8);
        QCOMPARE(controller().value()->height, 25.4);
        // value_or gives an empty record when the state has none, so the comparisons fail instead
        // of dereferencing nothing; the stored width is the millimetre string "50.800".
        const TemplateData kept = read<EditorBloc>(page()).state().templateData.value_or(TemplateData{});
        QCOMPARE(kept.width, QStringLiteral("50.800"));
        QCOMPARE(kept.column, 2);
        // The record count taken before the dialog opened grows by newRecords, which separates the
        // two ways of opening the dialog.
        QCOMPARE(controller().recordList().size(), records + newRecords);
    }
};

QTEST_MAIN(EditorPropertyColumnTest)
#include "tst_editor_property_column.moc"
