// The shared controls of the element property panels: drop-down lists, the position block,
// the rotation and alignment pickers, against a live document controller.

// Declares the namespaces every test of this folder opens.
#include "editor_fixture.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

#include <widget/editor_combo_box_dialog.h>
#include <feature/editor/view/common/editor_element_align_text_widget.h>
#include <widget/editor_element_combo_box_widget.h>
#include <feature/editor/view/common/editor_element_position_widget.h>
#include <feature/editor/view/common/editor_element_rotate_widget.h>
#include <feature/editor/view/common/editor_font_dialog.h>
#include <widget/formatted_line_edit.h>
#include <widget/overlay_dialog.h>
#include <widget/popup_menu_panel.h>
#include <widget/widget_colors.h>

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/text/text_element_config.h>

using namespace tessivane;
using namespace tessivane::editor;
using namespace zuno::editor;
using zuno::editor::ElementWidgetPtr;
using zuno::editor::LabelEditorConfig;
using zuno::editor::LabelEditorConfigController;
using zuno::editor::TextAlignType;

namespace {

// Builds a 60 by 40 label and adds count text elements through the controller's own
// addTextElement, so they are made the same way as in the editor. The two extra constructor
// arguments are passed as null. The caller owns the controller, and element pointers taken from it
// are used only while it lives.
std::unique_ptr<LabelEditorConfigController> documentWithTexts(int count)
{
    auto label = std::make_shared<LabelEditorConfig>();
    label->width = 60;
    label->height = 40;
    auto controller = std::make_unique<LabelEditorConfigController>(label, nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
        controller->addTextElement();
    }
    return controller;
}

// Yields captions "Item 0" to "Item count-1". A count of zero gives an empty list, which the
// "empty" size row relies on.
QList<BaseComboBoxModel> comboItems(int count)
{
    QList<BaseComboBoxModel> list;
    for (int i = 0; i < count; ++i) {
        list.append({QStringLiteral("Item %1").arg(i)});
    }
    return list;
}

// Reads the pixel at (2, 2) of a grab of the row as its fill colour. This holds only while nothing
// but the background is painted at that corner.
QColor rowBackground(QWidget *row)
{
    return row->grab().toImage().pixelColor(2, 2);
}

/// The caption colour of a row: the colour of the darkest pixel its text paints.
QColor rowCaption(QWidget *row)
{
    // The search starts from white, so a row that paints nothing darker reports white. On ties the
    // first pixel found, scanning row by row, is kept.
    const QImage image = row->grab().toImage();
    QColor darkest = Qt::white;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.lightness() < darkest.lightness()) {
                darkest = colour;
            }
        }
    }
    return darkest;
}

// Blue must exceed red by more than 60. For example (0, 90, 200) passes, since 200 > 0 + 60, while
// a grey such as (100, 100, 100) fails.
bool isAccentColour(const QColor &colour)
{
    // Text is antialiased: its darkest pixel is the accent (blue), not the grey.
    return colour.blue() > colour.red() + 60;
}

} // namespace

// Every test shares one top-level window. Each test builds its controls as children carrying the
// panelTestChild property, so cleanup can remove exactly those between tests.
class EditorPanelControlsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;

    // The window is created on the first call only: sized 600 by 500, shown, registered as the
    // overlay host and made active. QVERIFY sits in a lambda because on failure it returns from
    // its enclosing function, which must return void, while this method returns a pointer.
    QWidget *window()
    {
        if (!m_window) {
            m_window = std::make_unique<QWidget>();
            m_window->resize(600, 500);
            m_window->show();
            OverlayDialog::setHostWindow(m_window.get());
            // The focus tests below need an active window before setFocus can take hold.
            QApplication::setActiveWindow(m_window.get());
            [&] { QVERIFY(QTest::qWaitForWindowActive(m_window.get())); }();
        }
        return m_window.get();
    }

    // Places a combo-box field at (100, 100) in the window to serve as the anchor that pop-up
    // lists open from. It is tagged so cleanup deletes it.
    QWidget *anchor()
    {
        auto *field = new EditorElementComboBoxWidget(EditorElementComboBoxWidget::kPanelSize, QStringLiteral("now"),
                                                      {}, window());
        field->setProperty("panelTestChild", true);
        field->move(100, 100);
        field->show();
        return field;
    }

private Q_SLOTS:
    // Runs after every test function. Each open overlay is dismissed by its tag first, and queued
    // events are then processed so those dismissals run before the window's children are
    // collected.
    void cleanup()
    {
        for (const QString &tag : OverlayDialog::openTags()) {
            OverlayDialog::dismiss(tag);
        }
        QApplication::processEvents();
        // Only what the test put there: the overlay's own layers go with their entries.
        QList<QPointer<QWidget>> ours;
        for (QWidget *child : window()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->property("panelTestChild").toBool()) {
                ours.append(child);
            }
        }
        for (const QPointer<QWidget> &child : ours) {
            delete child.data();
        }
    }

    // Zero items still give a list 10 pixels high, and five reach 160. Six or seven stay at 160
    // but gain a scroll area, so the list stops growing after five rows.
    void comboListSize_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("empty") << 0 << 10 << false;
        QTest::newRow("five") << 5 << 160 << false;
        QTest::newRow("six") << 6 << 160 << true;
        QTest::newRow("seven") << 7 << 160 << true;
    }
    void comboListSize()
    {
        QFETCH(int, count);
        QFETCH(int, height);
        QFETCH(bool, scrolls);
        // The list is 185 wide with row 0 current. Its panel carries a shadow margin of kShadow on
        // every side, which the checks subtract twice.
        PopupMenuPanel *panel = EditorComboBoxDialog(OverlayDialog::newTag(), 185, 0, comboItems(count), {}).show(anchor());
        QCOMPARE(panel->height() - 2 * PopupMenuPanel::kShadow, height);
        QCOMPARE(panel->width() - 2 * PopupMenuPanel::kShadow, 185);
        QCOMPARE(panel->scrollArea() != nullptr, scrolls);
    }

    /// The current row is marked; -1 marks none; a hovered current row takes the hover colour
    /// and keeps its accent text; a tap reports the position and closes the list.
    void comboListMarksAndChooses()
    {
        int chosen = -1;
        const QString tag = OverlayDialog::newTag();
        PopupMenuPanel *panel =
            EditorComboBoxDialog(tag, 185, 2, comboItems(4), [&chosen](int position) { chosen = position; }).show(anchor());
        QCOMPARE(rowBackground(panel->row(2)), WidgetColors::selected());
        QCOMPARE(rowBackground(panel->row(1)), QColor(Qt::white));
        QVERIFY(isAccentColour(rowCaption(panel->row(2))));
        QVERIFY(!isAccentColour(rowCaption(panel->row(1))));
        // The enter event is sent straight to row 2 to put it into hover without moving the real
        // cursor.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(panel->row(2), &enter);
        QCOMPARE(rowBackground(panel->row(2)), WidgetColors::hover());
        QVERIFY(isAccentColour(rowCaption(panel->row(2))));
        // Tapping row 3 must pass 3 to the callback and close the overlay under its tag.
        QTest::mouseClick(panel->row(3), Qt::LeftButton);
        QCOMPARE(chosen, 3);
        QVERIFY(!OverlayDialog::isShowing(tag));

        // With -1 as the current position, all four rows keep the plain white fill.
        PopupMenuPanel *none = EditorComboBoxDialog(OverlayDialog::newTag(), 185, -1, comboItems(4), {}).show(anchor());
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(rowBackground(none->row(row)), QColor(Qt::white));
        }
    }

    /// Opened above its field, the list ends where the field begins.
    void comboListAbove()
    {
        // Moving the field down to y 300 leaves room for the list to open above it.
        QWidget *field = anchor();
        field->move(100, 300);
        PopupMenuPanel *panel = EditorComboBoxDialog(OverlayDialog::newTag(), 185, 0, comboItems(3), {})
                                    .show(field, Qt::AlignTop | Qt::AlignHCenter);
        // The list's visible bottom excludes the lower shadow. A gap of up to 2 pixels from the
        // field's top is accepted.
        const int panelBottom = panel->mapToGlobal(QPoint(0, panel->height() - PopupMenuPanel::kShadow)).y();
        QVERIFY2(qAbs(panelBottom - field->mapToGlobal(QPoint(0, 0)).y()) <= 2,
                 qPrintable(QStringLiteral("list ends at %1, field starts at %2")
                                .arg(panelBottom)
                                .arg(field->mapToGlobal(QPoint(0, 0)).y())));
    }

    // Marking goes by font name, so an empty name marks no row, while "Sans" marks rows 0 and 2
    // even though they are separate entries.
    void fontListMarksByName_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QList<bool>>("marked");
        QTest::newRow("none") << QString() << QList<bool>{false, false, false};
        QTest::newRow("same name twice") << QStringLiteral("Sans") << QList<bool>{true, false, true};
    }
    void fontListMarksByName()
    {
        QFETCH(QString, current);
        QFETCH(QList<bool>, marked);
        QList<FontModel> fonts(3);
        fonts[0].name = QStringLiteral("Sans");
        fonts[1].name = QStringLiteral("Serif");
        fonts[2].name = QStringLiteral("Sans");
        PopupMenuPanel *panel = EditorFontDialog(OverlayDialog::newTag(), current, fonts, {}).show(anchor());
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(rowBackground(panel->row(row)) == WidgetColors::selected(), marked.at(row));
        }
    }

    // The field filters keystrokes as they come: a lone point is shown as "0.", a third decimal is
    // refused, and letters are dropped, so "1a2" becomes "12".
    void positionFieldTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("point alone") << QStringLiteral(".") << QStringLiteral("0.");
        QTest::newRow("third decimal") << QStringLiteral("1.234") << QStringLiteral("1.23");
        QTest::newRow("letters") << QStringLiteral("1a2") << QStringLiteral("12");
    }
    void positionFieldTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        EditorElementPositionWidget field(EditorElementPositionWidget::kSize, QStringLiteral("X"), false);
        QTest::keyClicks(field.field(), typed);
        QCOMPARE(field.text(), shown);
    }

    /// X and Y are written when the field loses the focus, only when the number differs from
    /// the element's, and take no undo step.
    void positionCommitsOnFocusLoss_data()
    {
        QTest::addColumn<double>("startX");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("expectedX");
        QTest::newRow("new value") << 10.0 << QStringLiteral("12.5") << 12.5;
        QTest::newRow("emptied") << 10.0 << QString() << 10.0;
        QTest::newRow("unchanged two decimals") << 10.25 << QStringLiteral("10.25") << 10.25;
        QTest::newRow("more decimals snap to the shown value") << 10.256 << QStringLiteral("10.26") << 10.26;
    }
    // The record count is taken before the edit so that an added undo step would show up.
    // fieldText gives the expected two-decimal text for a value.
    void positionCommitsOnFocusLoss()
    {
        QFETCH(double, startX);
        QFETCH(QString, typed);
        QFETCH(double, expectedX);
        auto controller = documentWithTexts(1);
        const ElementWidgetPtr element = controller->getElementList().first();
        element->controller().updateX(startX);
        const qsizetype records = controller->recordList().size();
        auto *block = new EditorElementPositionBlock(element, window());
        block->setProperty("panelTestChild", true);
        block->show();
        QCOMPARE(block->xField()->text(), EditorElementPositionBlock::fieldText(startX));
        block->xField()->field()->setFocus();
        QTRY_VERIFY(block->xField()->field()->hasFocus());
        // Selecting all and pressing Delete clears the old text before typing. The "emptied" row
        // therefore commits an empty field, which must leave X at 10.
        block->xField()->field()->selectAll();
        QTest::keyClick(block->xField()->field(), Qt::Key_Delete);
        QTest::keyClicks(block->xField()->field(), typed);
        // Typing alone moves nothing.
        QCOMPARE(element->controller().value()->x, startX);
        // Losing the focus is what commits. For example, 10.256 is shown as "10.26", and typing
        // "10.26" writes 10.26 because that differs from the stored 10.256.
        block->xField()->field()->clearFocus();
        QCOMPARE(element->controller().value()->x, expectedX);
        QCOMPARE(block->xField()->text(), EditorElementPositionBlock::fieldText(expectedX));
        QCOMPARE(controller->recordList().size(), records);
    }

    /// Y moves only the block's element, also with others selected; a locked one stays; the
    /// fields follow the element when it moves; width and height are read-only.
    void positionMovesOnlyItsElement()
    {
        auto controller = documentWithTexts(2);
        // Both elements are selected, so the check below shows the block ignores the selection and
        // edits only its own element.
        controller->selectAllElement();
        const ElementWidgetPtr first = controller->getElementList().at(0);
        const ElementWidgetPtr second = controller->getElementList().at(1);
        const double secondY = second->controller().value()->y;
        auto *block = new EditorElementPositionBlock(first, window());
        block->setProperty("panelTestChild", true);
        block->show();
        QVERIFY(block->widthField()->field()->isReadOnly());
        QVERIFY(block->heightField()->field()->isReadOnly());
        QCOMPARE(block->widthField()->field()->focusPolicy(), Qt::NoFocus);
        block->yField()->field()->setFocus();
        QTRY_VERIFY(block->yField()->field()->hasFocus());
        block->yField()->setText(QStringLiteral("7"));
        block->yField()->field()->clearFocus();
        QCOMPARE(first->controller().value()->y, 7.0);
        QCOMPARE(second->controller().value()->y, secondY);

        // Moving the element through its controller must refresh the block's X text to "3.00".
        first->controller().updateX(3);
        QCOMPARE(block->xField()->text(), QStringLiteral("3.00"));

        // The lock covers the selection, which includes the block's element. The typed 20 is then
        // refused and the field returns to the stored "7.00".
        controller->lockForSelected(true);
        block->yField()->field()->setFocus();
        QTRY_VERIFY(block->yField()->field()->hasFocus());
        block->yField()->setText(QStringLiteral("20"));
        block->yField()->field()->clearFocus();
        QCOMPARE(first->controller().value()->y, 7.0);
        QCOMPARE(block->yField()->text(), QStringLiteral("7.00"));
    }

    /// An angle that is none of the four marks no cell; "90°" turns only the picker's element,
    /// without an undo step; a locked element is not turned.
    void rotatePicker()
    {
        auto controller = documentWithTexts(2);
        controller->selectAllElement();
        const ElementWidgetPtr first = controller->getElementList().at(0);
        const ElementWidgetPtr second = controller->getElementList().at(1);
        // At 45 degrees no cell is marked, since the angle is none of the four marks.
        first->controller().updateRotate(45);
        auto *picker = new EditorElementRotateWidget(first, window());
        picker->setProperty("panelTestChild", true);
        picker->show();
        QCOMPARE(picker->markedIndex(), -1);
        const qsizetype records = controller->recordList().size();
        // Cell 1 sets 90 on the first element only and marks that cell. The record count stays the
        // same, so the turn adds no undo step.
        QTest::mouseClick(picker->cell(1), Qt::LeftButton);
        QCOMPARE(first->controller().value()->rotate, 90.0);
        QCOMPARE(second->controller().value()->rotate, 0.0);
        QCOMPARE(picker->markedIndex(), 1);
        QCOMPARE(controller->recordList().size(), records);

        // Once the element is locked, tapping cell 2 leaves the rotation at 90.
        controller->lockForSelected(true);
        QTest::mouseClick(picker->cell(2), Qt::LeftButton);
        QCOMPARE(first->controller().value()->rotate, 90.0);
    }

    /// "Right" aligns every selected text element, and one undo brings both back.
    void alignPickerAlignsTheSelection()
    {
        auto controller = documentWithTexts(2);
        controller->selectAllElement();
        const ElementWidgetPtr first = controller->getElementList().at(0);
        // Unlike the rotate picker, this picker also receives the document controller, and its
        // choice reaches every selected text element.
        auto *picker = new EditorElementAlignTextWidget(first, *controller, window());
        picker->setProperty("panelTestChild", true);
        picker->show();
        // Newly added text elements start left-aligned, and the picker reports that as its current
        // value.
        QCOMPARE(picker->currentAlign(), std::optional(TextAlignType::Left));
        QTest::mouseClick(picker->option(2), Qt::LeftButton);
        for (const ElementWidgetPtr &element : controller->getElementList()) {
            QCOMPARE(element->controller().valueAs<zuno::editor::TextElementConfig>()->alignType,
                     TextAlignType::Right);
        }
        QCOMPARE(picker->currentAlign(), std::optional(TextAlignType::Right));
        // A single undo returns both elements to Left, so the alignment of the whole selection is
        // recorded as one step.
        controller->undo();
        for (const ElementWidgetPtr &element : controller->getElementList()) {
            QCOMPARE(element->controller().valueAs<zuno::editor::TextElementConfig>()->alignType,
                     TextAlignType::Left);
        }
    }
};

// Creates the application object and runs each private slot as a test, with cleanup after each one
// and every data row given its own run.
QTEST_MAIN(EditorPanelControlsTest)
#include "tst_editor_panel_controls.moc"
