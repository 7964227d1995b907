// The property panels of text, date, line, shape and icon elements in the editor's right column,
// over a live document controller and the editor's state machine: the units the fields show and
// write, typing, several elements selected, loading that writes nothing back, and the date and
// pattern pickers.

#include "editor_fixture.h"

#include <QApplication>
#include <QTest>

#include <common/provider.h>
#include <feature/editor/view/common/editor_element_align_text_widget.h>
#include <widget/editor_element_combo_box_widget.h>
#include <feature/editor/view/common/editor_element_date_dialog.h>
#include <feature/editor/view/common/editor_element_position_widget.h>
#include <feature/editor/view/common/editor_element_rotate_widget.h>
#include <feature/editor/view/common/editor_element_time_picker_view_dialog.h>
#include <widget/editor_element_type_widget.h>
#include <feature/editor/view/common/editor_wheel_picker.h>
#include <feature/editor/view/editor_element_property_widget.h>
#include <feature/editor/view/element/editor_icon_element_widget.h>
#include <feature/editor/view/element/editor_line_element_widget.h>
#include <feature/editor/view/element/editor_shape_element_widget.h>
#include <feature/editor/view/element/editor_stroke_rows.h>
#include <feature/editor/view/element/editor_text_element_widget.h>
#include <feature/editor/view/element/editor_text_style_block.h>
#include <feature/editor/view/element/editor_time_element_widget.h>
#include <feature/editor/view/element/element_panel_kit.h>
#include <generated/l10n.h>
#include <widget/formatted_line_edit.h>
#include <widget/input_count_widget.h>
#include <widget/input_text_form_widget.h>
#include <widget/overlay_dialog.h>

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/date/date_element_config.h>
#include <zuno_editor/element/image/image_element_config.h>
#include <zuno_editor/element/line/line_element_config.h>
#include <zuno_editor/element/shape/shape_element_config.h>
#include <zuno_editor/element/text/text_element_config.h>

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

using namespace tessivane;
using namespace tessivane::editor;
using namespace zuno::editor;

/// The editor's state machine and a document whose canvas has `ratio` pixels per millimetre,
/// with the right column of the editor page in a window of its own.
class ElementPanelsBench
{
public:
    // Builds the document before the fixture starts, because the selection callback given to the
    // controller reads fixture.bloc. Focus changes and key clicks in the tests need the window to
    // be active. If the window never becomes active, QVERIFY records the failure and returns from
    // the constructor early.
    explicit ElementPanelsBench(double ratio)
    {
        // A 50 by 30 label; at `ratio` pixels per millimetre its canvas has 50 * ratio by 30 *
        // ratio pixels.
        auto label = std::make_shared<LabelEditorConfig>();
        label->width = 50;
        label->height = 30;
        LabelEditorConfigController::Options options;
        options.printPxPoint = ratio;
        // The callback runs on each selection change of the document and forwards the new
        // selection to the state machine as a SelectElementChangeEvent. The null check skips
        // forwarding while fixture.bloc is still null.
        fixture.controller = std::make_unique<LabelEditorConfigController>(
            label, nullptr,
            [this](const QList<ElementWidgetPtr> &selection) {
                if (fixture.bloc) {
                    fixture.bloc->add(SelectElementChangeEvent{selection});
                }
            },
            options);
        fixture.start(EditorFixture::record(QStringLiteral("panels")), false);
        window.resize(360, 1000);
        // The state machine is provided on the window before the column is created under it.
        ProviderScope::attach(&window)->provideValue(fixture.bloc);
        column = new EditorElementPropertyWidget(*fixture.controller, &window);
        column->setGeometry(0, 0, EditorElementPropertyWidget::kWidth, 1000);
        // A focus target outside the panels: leave() moves the focus here so that the focused
        // field gets its focus-out.
        parking = new QLineEdit(&window);
        parking->setGeometry(310, 0, 40, 20);
        window.show();
        // Pickers and lists opened as overlay dialogs attach to this window. The destructor
        // detaches it again.
        OverlayDialog::setHostWindow(&window);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    ~ElementPanelsBench()
    {
        // Every overlay still open, such as a picker a test left open, is dismissed before the
        // host is cleared, so the next bench starts with none.
        for (const QString &tag : OverlayDialog::openTags()) {
            OverlayDialog::dismiss(tag);
        }
        OverlayDialog::setHostWindow(nullptr);
    }

    // The document built in the constructor. The reference is valid while the bench lives.
    LabelEditorConfigController &controller() { return *fixture.controller; }

    /// Selects `views` and waits for the panel of the primary one.
    template<typename Panel>
    Panel *select(const QList<ElementWidgetPtr> &views)
    {
        // The fixture makes the selection through the state machine; the column then changes its
        // panel asynchronously.
        fixture.select(views);
        // The document decides the order of a selection: the primary one is its last.
        [&] {
            QCOMPARE(controller().selectElementList().size(), views.size());
            QTRY_VERIFY(column->shownElement() == controller().selectElementList().last());
        }();
        // qobject_cast yields null when the panel shown is not a Panel, so callers check the
        // result.
        return qobject_cast<Panel *>(column->panel());
    }

    /// The element `add` puts on the label, with its model changed by `change`, the change taking
    /// no undo step.
    template<typename Config>
    ElementWidgetPtr make(const std::function<void()> &add,
                          const std::function<ElementConfigPtr(const std::shared_ptr<const Config> &)> &change)
    {
        // The element that `add` creates is taken to be the last one in the document's list.
        add();
        const ElementWidgetPtr view = controller().getElementList().last();
        // `change` gets the current model and returns the replacement model, usually a copyWith of
        // it.
        view->controller().setValue(change(view->controller().valueAs<Config>()));
        return view;
    }

    /// Types `text` over the field's text, as the user does.
    void type(InputCountWidget *field, const QString &text)
    {
        // Focus and select-all come first so that the keys replace the field's whole text.
        FormattedLineEdit *edit = field->editor();
        edit->setFocus();
        edit->selectAll();
        // keyClicks with an empty string sends no key at all, so an empty text is typed as one
        // Backspace over the selection.
        if (text.isEmpty()) {
            QTest::keyClick(edit, Qt::Key_Backspace);
        } else {
            // Each character is a separate key event, so the panel sees every prefix of the text.
            // For example, "20" arrives as "2" and then "20".
            QTest::keyClicks(edit, text);
        }
    }
    /// Takes the keyboard focus away from the panel.
    void leave()
    {
        parking->setFocus();
        // Runs the pending focus-out handling, so the field has applied its value or limits before
        // the caller checks.
        QApplication::processEvents();
    }

    // Declared first, so it is destroyed last: the window, the column and its panels go before the
    // controller they refer to.
    EditorFixture fixture;
    QWidget window;
    // Owned by the window as its parent; the pointer only gives the tests access.
    EditorElementPropertyWidget *column = nullptr;
    QLineEdit *parking = nullptr;
};

// Date elements are read through this as well, as their models expose the text fields.
static std::shared_ptr<const TextElementConfig> panelTextOf(const ElementWidgetPtr &view)
{
    return view->controller().valueAs<TextElementConfig>();
}

class EditorElementPanelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Loads the zh_Hans strings into S after every test function has run.
    void cleanupTestCase() { S::load(intl::Locale(QStringLiteral("zh_Hans"))); }

    /// What the shared rule writes: only a parsed number that shows differently.
    void changedValueRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("shown");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("applies");
        // With one decimal, 0.75 shows as "0.8", so typing "0.8" changes nothing while "0.7" does.
        // The row "60" against 60.0 parses to the same number that shows as "60.0". With no
        // decimals, 10.4 shows as "10", equal to the typed "10".
        QTest::newRow("same at one decimal") << "0.8" << 0.75 << 1 << false;
        QTest::newRow("other value") << "0.7" << 0.75 << 1 << true;
        QTest::newRow("typed without decimals") << "60" << 60.0 << 1 << false;
        QTest::newRow("no number") << "-" << 3.0 << 1 << false;
        QTest::newRow("empty") << "" << 0.0 << 0 << false;
        QTest::newRow("negative zero shows as zero") << "0" << -0.01 << 1 << false;
        QTest::newRow("whole numbers") << "10" << 10.4 << 0 << false;
    }
    void changedValueRule()
    {
        QFETCH(QString, text);
        QFETCH(double, shown);
        QFETCH(int, decimals);
        QFETCH(bool, applies);
        // has_value() means the rule returns a number to write; an empty optional means the field
        // leaves the model alone.
        QCOMPARE(ElementPanelKit::changedValue(text, shown, decimals).has_value(), applies);
    }

    /// Font sizes in quarter millimetres: the size shown and the size a typed value stands for.
    void textFontSizeUnits_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("stored");
        // Shown = stored / ratio * 4. A stored 30 at ratio 2 is 15 mm, shown as 60.0. A typed 20
        // is 5 mm, stored as 10 at ratio 2 and as 20 at ratio 4.
        QTest::newRow("ratio 2") << 2.0 << "60.0" << 10.0;
        QTest::newRow("ratio 4") << 4.0 << "30.0" << 20.0;
    }
    void textFontSizeUnits()
    {
        QFETCH(double, ratio);
        QFETCH(QString, shown);
        QFETCH(double, stored);
        ElementPanelsBench bench(ratio);
        const ElementWidgetPtr text = bench.make<TextElementConfig>(
            [&] { bench.controller().addTextElement(); },
            [](const auto &model) { return model->copyWith({.fontSize = 30.0}); });
        auto *panel = bench.select<EditorTextElementWidget>({text});
        QVERIFY(panel);
        InputCountWidget *size = panel->styleBlock()->fontSizeField();
        QCOMPARE(size->text(), shown);
        // Counted after the selection, so only the typing can add undo records.
        const qsizetype records = bench.controller().recordList().size();
        bench.type(size, QStringLiteral("20"));
        QCOMPARE(panelTextOf(text)->fontSize, stored);
        // "2" is below the smallest size and waits; "20" is one step.
        QCOMPARE(bench.controller().recordList().size(), records + 1);
    }

    /// Typing applies each keystroke save a size below the smallest, which is never applied;
    /// leaving the field applies its limits.
    void textFontSizeTyping()
    {
        ElementPanelsBench bench(4);
        bench.controller().addTextElement();
        const ElementWidgetPtr text = bench.controller().getElementList().last();
        auto *panel = bench.select<EditorTextElementWidget>({text});
        InputCountWidget *size = panel->styleBlock()->fontSizeField();
        const double made = panelTextOf(text)->fontSize;
        const qsizetype records = bench.controller().recordList().size();
        // At ratio 4, "1" stands for 1 px and is not applied. The following "2" makes "12", which
        // is 3 mm, stored as 12 px.
        bench.type(size, QStringLiteral("1"));
        QCOMPARE(panelTextOf(text)->fontSize, made);
        QTest::keyClicks(size->editor(), QStringLiteral("2"));
        QCOMPARE(panelTextOf(text)->fontSize, 12.0);
        QCOMPARE(bench.controller().recordList().size(), records + 1);

        // "2" is below the smallest size as well and stays unapplied while typing. On leaving, the
        // field is raised to "6.0", which is 1.5 mm, and 6 px is stored.
        bench.type(size, QStringLiteral("2"));
        bench.leave();
        QTRY_COMPARE(size->text(), QStringLiteral("6.0"));
        QCOMPARE(panelTextOf(text)->fontSize, 6.0);
    }

    /// Spacings apply each keystroke and take their bounds on leaving; a prefix typed letter by
    /// letter takes one undo step per letter.
    void textSpacingAndPrefix()
    {
        ElementPanelsBench bench(4);
        bench.controller().addTextElement();
        const ElementWidgetPtr text = bench.controller().getElementList().last();
        auto *panel = bench.select<EditorTextElementWidget>({text});
        InputCountWidget *letter = panel->styleBlock()->letterSpacingField();
        // At ratio 4 the letter-spacing number is stored as typed: "7" gives 7 and "70" gives 70,
        // applied before any bound.
        bench.type(letter, QStringLiteral("7"));
        QCOMPARE(panelTextOf(text)->wordSpace, 7.0);
        QTest::keyClicks(letter->editor(), QStringLiteral("0"));
        QCOMPARE(panelTextOf(text)->wordSpace, 70.0);
        // Leaving brings 70 down to 60, both in the field and in the model.
        bench.leave();
        QTRY_COMPARE(letter->text(), QStringLiteral("60.0"));
        QCOMPARE(panelTextOf(text)->wordSpace, 60.0);
        // Typed "-9" ends as -5 once the field is left.
        bench.type(panel->styleBlock()->lineSpacingField(), QStringLiteral("-9"));
        bench.leave();
        QCOMPARE(panelTextOf(text)->lineSpace, -5.0);

        const qsizetype records = bench.controller().recordList().size();
        // The cast fails, and QVERIFY stops the test, if the prefix editor is not a QLineEdit.
        auto *prefix = qobject_cast<QLineEdit *>(panel->prefixField()->editor());
        QVERIFY(prefix);
        prefix->setFocus();
        QTest::keyClicks(prefix, QStringLiteral("No."));
        QCOMPARE(panelTextOf(text)->prefixContent, QStringLiteral("No."));
        // "N", "o" and "." each apply and each record a step, so three steps are added.
        QCOMPARE(bench.controller().recordList().size(), records + 3);
    }

    /// With two texts selected a typed size is ignored; style, spacing and alignment reach both,
    /// rotation only the panel's element.
    void twoTextsSelected()
    {
        ElementPanelsBench bench(4);
        bench.controller().addTextElement();
        bench.controller().addTextElement();
        const QList<ElementWidgetPtr> texts = bench.controller().getElementList();
        auto *panel = bench.select<EditorTextElementWidget>({texts.at(0), texts.at(1)});
        QVERIFY(panel);
        // The document orders the selection, so the primary element is taken from that list rather
        // than from `texts`.
        const ElementWidgetPtr primary = bench.controller().selectElementList().last();
        const ElementWidgetPtr other = bench.controller().selectElementList().first();
        EditorTextStyleBlock *style = panel->styleBlock();

        const double size = panelTextOf(other)->fontSize;
        // Both sizes stay as they were, although "4" and "44" were typed one key at a time.
        bench.type(style->fontSizeField(), QStringLiteral("44"));
        QCOMPARE(panelTextOf(primary)->fontSize, size);
        QCOMPARE(panelTextOf(other)->fontSize, size);

        const qsizetype records = bench.controller().recordList().size();
        QTest::mouseClick(style->boldButton(), Qt::LeftButton);
        QVERIFY(panelTextOf(primary)->isBold && panelTextOf(other)->isBold);
        // A click changes both texts but adds a single undo step.
        QCOMPARE(bench.controller().recordList().size(), records + 1);
        bench.type(style->letterSpacingField(), QStringLiteral("3"));
        QCOMPARE(panelTextOf(primary)->wordSpace, 3.0);
        QCOMPARE(panelTextOf(other)->wordSpace, 3.0);
        QTest::mouseClick(style->alignWidget()->option(2), Qt::LeftButton);
        QCOMPARE(panelTextOf(primary)->alignType, TextAlignType::Right);
        QCOMPARE(panelTextOf(other)->alignType, TextAlignType::Right);

        // Cell 2 is 180 degrees. Only the primary text turns, while the other stays at 0.
        QTest::mouseClick(style->rotateWidget()->cell(2), Qt::LeftButton);
        QCOMPARE(panelTextOf(primary)->rotate, 180.0);
        QCOMPARE(panelTextOf(other)->rotate, 0.0);
    }

    /// A date and a text selected, the date the primary one: text settings reach both, time
    /// settings only the date.
    void dateAndTextSelected()
    {
        ElementPanelsBench bench(4);
        bench.controller().addTextElement();
        const ElementWidgetPtr text = bench.controller().getElementList().last();
        bench.controller().addDateElement();
        const ElementWidgetPtr date = bench.controller().getElementList().last();
        auto *panel = bench.select<EditorTimeElementWidget>({text, date});
        QVERIFY(panel);
        // The date was added last and comes last in the selection, so its panel is the one shown.
        QCOMPARE(bench.controller().selectElementList().last(), date);

        // Unlike the text panel's, this panel's font size reaches both.
        bench.type(panel->styleBlock()->fontSizeField(), QStringLiteral("44"));
        // 44 at ratio 4 is 11 mm, stored as 44 px on both elements.
        QCOMPARE(panelTextOf(text)->fontSize, 44.0);
        QCOMPARE(panelTextOf(date)->fontSize, 44.0);
        QTest::mouseClick(panel->styleBlock()->italicButton(), Qt::LeftButton);
        QTest::mouseClick(panel->styleBlock()->mirrorButton(), Qt::LeftButton);
        QVERIFY(panelTextOf(text)->isItalic && panelTextOf(date)->isItalic);
        QVERIFY(panelTextOf(text)->isMirror && panelTextOf(date)->isMirror);

        // Type 1 is an appointed moment. Choosing it makes the panel show its moment row.
        panel->chooseTimeType(1);
        QVERIFY(date->controller().valueAs<DateElementConfig>()->timeType.isAppointed());
        QTRY_VERIFY(panel->momentRow()->isVisible());
        bench.type(panel->dayField(), QStringLiteral("2"));
        QCOMPARE(date->controller().valueAs<DateElementConfig>()->dayOffset, 2);
        // The text's model is not a DateElementConfig, so valueAs gives an empty pointer.
        QVERIFY(!text->controller().valueAs<DateElementConfig>());
    }

    /// Line widths in millimetres, on every selected line in one step.
    void lineWidthUnits()
    {
        ElementPanelsBench bench(4);
        QList<ElementWidgetPtr> lines;
        for (int i = 0; i < 2; ++i) {
            lines << bench.make<LineElementConfig>(
                [&] { bench.controller().addLineElement(LineDirection::Horizontal); },
                [](const auto &model) { return model->copyWith({.lineWidth = 4.0}); });
        }
        // Called after the widths were set to 4.0 without undo steps; the undo below brings the
        // lines back to 4.0.
        bench.controller().addRecords();
        auto *panel = bench.select<EditorLineElementWidget>(lines);
        QVERIFY(panel);
        InputCountWidget *width = panel->strokeRows()->widthField();
        // 4 px at ratio 4 shows as 1.0 mm.
        QCOMPARE(width->text(), QStringLiteral("1.0"));
        const qsizetype records = bench.controller().recordList().size();
        // 2 mm at ratio 4 is 8 px, written to both lines.
        bench.type(width, QStringLiteral("2"));
        for (const ElementWidgetPtr &line : lines) {
            QCOMPARE(line->controller().valueAs<LineElementConfig>()->lineWidth, 8.0);
        }
        QCOMPARE(bench.controller().recordList().size(), records + 1);
        // An undo while the field keeps the focus: the field shows the undone width, and leaving
        // it does not write the typed one back.
        bench.controller().undo();
        // QTRY is needed because the field takes the undone value asynchronously.
        QTRY_COMPARE(width->text(), QStringLiteral("1.0"));
        bench.leave();
        for (const ElementWidgetPtr &line : lines) {
            QCOMPARE(line->controller().valueAs<LineElementConfig>()->lineWidth, 4.0);
        }
        // An emptied field left becomes "0", which the lines take as their thinnest, 1 pixel.
        bench.type(width, QString());
        bench.leave();
        for (const ElementWidgetPtr &line : lines) {
            QCOMPARE(line->controller().valueAs<LineElementConfig>()->lineWidth, 1.0);
        }
    }

    /// The header names the line's direction.
    void lineHeader_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("icon");
        QTest::newRow("horizontal") << int(LineDirection::Horizontal) << "edit_hor_line_nor.svg";
        QTest::newRow("vertical") << int(LineDirection::Vertical) << "edit_ver_line_nor.svg";
        QTest::newRow("left oblique") << int(LineDirection::LeanInLeft) << "edit_oline_nor.svg";
        QTest::newRow("right oblique") << int(LineDirection::LeanInRight) << "edit_right_line_nor.svg";
    }
    void lineHeader()
    {
        QFETCH(int, direction);
        QFETCH(QString, icon);
        // headerFor returns the icon file name and the title for a direction.
        const auto [shownIcon, title] = EditorLineElementWidget::headerFor(LineDirection(direction));
        QCOMPARE(shownIcon, icon);
        QVERIFY(!title.isEmpty());
    }

    /// Choosing the dashed style in the list makes every selected line dashed in one step.
    void lineTypeFromTheList()
    {
        ElementPanelsBench bench(4);
        bench.controller().addLineElement(LineDirection::Horizontal);
        bench.controller().addLineElement(LineDirection::Vertical);
        const QList<ElementWidgetPtr> lines = bench.controller().getElementList();
        auto *panel = bench.select<EditorLineElementWidget>(lines);
        EditorStrokeRows *stroke = panel->strokeRows();
        QCOMPARE(stroke->typeField()->text(), stroke->options().at(0).name);
        const qsizetype records = bench.controller().recordList().size();
        // A press on the type field opens the list as an overlay dialog. The newest open tag is
        // that list.
        QTest::mousePress(stroke->typeField(), Qt::LeftButton);
        QTRY_VERIFY(!OverlayDialog::openTags().isEmpty());
        // The rows are named by index, so "row1" is the second option, the dashed one.
        QWidget *dashed = OverlayDialog::view(OverlayDialog::openTags().last())->findChild<QWidget *>(QStringLiteral("row1"));
        QVERIFY(dashed);
        QTest::mouseClick(dashed, Qt::LeftButton);
        for (const ElementWidgetPtr &line : lines) {
            QVERIFY(line->controller().valueAs<LineElementConfig>()->lineType.isDashed());
        }
        QCOMPARE(bench.controller().recordList().size(), records + 1);
        // QTRY is needed because the field shows the new option's name after the list has closed.
        QTRY_COMPARE(stroke->typeField()->text(), stroke->options().at(1).name);
    }

    /// Shape outlines in millimetres (clamped by the shape to 20 pixels); the corner radius in
    /// pixels, shown only for a rounded rectangle.
    void shapeFields()
    {
        ElementPanelsBench bench(4);
        const ElementWidgetPtr rect = bench.make<ShapeElementConfig>(
            [&] { bench.controller().addShapeElement(ShapeType::Rect); },
            [](const auto &model) { return model->copyWith({.lineWidth = 4.0}); });
        const ElementWidgetPtr round = bench.make<ShapeElementConfig>(
            [&] { bench.controller().addShapeElement(ShapeType::RoundRect); },
            [](const auto &model) { return model->copyWith({.lineWidth = 4.0, .radius = 10.0}); });
        // A rectangle alone hides the radius row. With the rounded rectangle also selected, the
        // row is shown.
        auto *plain = bench.select<EditorShapeElementWidget>({rect});
        QVERIFY(plain->radiusRow()->isHidden());
        auto *panel = bench.select<EditorShapeElementWidget>({rect, round});
        QVERIFY(!panel->radiusRow()->isHidden());
        // The radius is shown in pixels as it is stored, with no ratio and no decimals.
        QCOMPARE(panel->radiusField()->text(), QStringLiteral("10"));
        InputCountWidget *width = panel->strokeRows()->widthField();
        QCOMPARE(width->text(), QStringLiteral("1.0"));

        const auto outline = [](const ElementWidgetPtr &view) {
            return view->controller().valueAs<ShapeElementConfig>()->lineWidth;
        };
        // 3 mm at ratio 4 is 12 px on both shapes. "10" is 40 px, which the rounded one keeps at
        // 20.
        bench.type(width, QStringLiteral("3"));
        QCOMPARE(outline(rect), 12.0);
        QCOMPARE(outline(round), 12.0);
        bench.type(width, QStringLiteral("10"));
        QCOMPARE(outline(round), 20.0);

        // 8, then 80, which the shape keeps at 50; the plain rectangle stores it too.
        bench.type(panel->radiusField(), QStringLiteral("80"));
        QCOMPARE(round->controller().valueAs<ShapeElementConfig>()->radius, 50.0);
        QCOMPARE(rect->controller().valueAs<ShapeElementConfig>()->radius, 50.0);
        // The field keeps what was typed even though the model holds 50.
        QCOMPARE(panel->radiusField()->text(), QStringLiteral("80"));
        bench.type(panel->radiusField(), QString());
        bench.leave();
        // An emptied radius field shows "0" after leaving, and 0 is stored.
        QCOMPARE(panel->radiusField()->text(), QStringLiteral("0"));
        QCOMPARE(round->controller().valueAs<ShapeElementConfig>()->radius, 0.0);
    }

    /// Switching the panel between two elements of its kind, values that round in the fields and
    /// a field holding the focus, writes nothing to either element and records nothing.
    void switchingWritesNothingBack_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"text", "date", "line", "shape", "icon"}) {
            QTest::newRow(kind) << QString::fromLatin1(kind);
        }
    }
    void switchingWritesNothingBack()
    {
        QFETCH(QString, kind);
        // Ratio 3 makes the conversions inexact. A font size of 31.3 px shows as 41.7, and 41.7
        // written back would be 31.275 px, so any write-back changes the snapshot.
        ElementPanelsBench bench(3);
        auto &controller = bench.controller();
        QList<ElementWidgetPtr> views;
        for (int i = 0; i < 2; ++i) {
            const double odd = 1.23 + i * 0.11; // shows rounded in every field
            if (kind == QLatin1String("text") || kind == QLatin1String("date")) {
                views << bench.make<TextElementConfig>(
                    [&] { kind == QLatin1String("text") ? controller.addTextElement() : controller.addDateElement(); },
                    [odd](const auto &model) {
                        // Dates take their text fields through copyWithText too. X, size and
                        // spacings all get values that round in their fields.
                        return model->copyWithText({.x = 10 * odd + 0.004, .fontSize = 30.07 + odd,
                                                    .wordSpace = odd, .lineSpace = odd + 0.05});
                    });
            } else if (kind == QLatin1String("line")) {
                views << bench.make<LineElementConfig>(
                    [&] { controller.addLineElement(LineDirection::Horizontal); },
                    [odd](const auto &model) { return model->copyWith({.lineWidth = 2.0 + odd}); });
            } else if (kind == QLatin1String("shape")) {
                views << bench.make<ShapeElementConfig>(
                    [&] { controller.addShapeElement(ShapeType::RoundRect); },
                    [odd](const auto &model) { return model->copyWith({.lineWidth = 2.0 + odd, .radius = 10 * odd}); });
            }
        }
        if (kind == QLatin1String("icon")) {
            // A design's icons come in one list, as a file brings them.
            QList<ElementConfigPtr> icons;
            for (int i = 0; i < 2; ++i) {
                // An icon is an image model with isIcon set. Width and x carry decimals that its
                // position fields round.
                auto icon = std::make_shared<ImageElementConfig>();
                icon->isIcon = true;
                icon->width = 40.123 + i;
                icon->height = 40;
                icon->x = 3.456 * (i + 1);
                icon->elementId = QStringLiteral("icon-%1").arg(i);
                icons << icon;
            }
            controller.addConfigList(icons);
            // Only the two icons exist in this case, so the whole list is taken.
            views = controller.getElementList();
        }
        const auto snapshot = [](const ElementWidgetPtr &view) {
            // Selection flags are reset before printing, so being selected or deselected alone
            // does not count as a change. Models are compared as text.
            return view->controller().value()->copyWithBase({.isSelected = false, .choiceMode = ChoiceMode::Single})->toString();
        };
        const QString first = snapshot(views.at(0));
        const QString second = snapshot(views.at(1));
        const qsizetype records = controller.recordList().size();
        const qsizetype redo = controller.redoList().size();
        // Two rounds switch the panel three times between the elements: 0 to 1, 1 to 0 and 0 to 1.
        for (int round = 0; round < 2; ++round) {
            for (const ElementWidgetPtr &view : views) {
                QWidget *panel = bench.select<QWidget>({view});
                QVERIFY(panel);
                // Leave a number field focused: closing the panel takes its focus away.
                const QList<InputCountWidget *> fields = panel->findChildren<InputCountWidget *>();
                if (!fields.isEmpty()) {
                    fields.last()->editor()->setFocus();
                }
                QApplication::processEvents();
            }
        }
        // Clearing the selection closes the last panel with its field still focused, which is the
        // last chance for a write-back.
        bench.fixture.select({});
        QTRY_VERIFY(bench.column->panel() == nullptr);
        QCOMPARE(snapshot(views.at(0)), first);
        QCOMPARE(snapshot(views.at(1)), second);
        QCOMPARE(controller.recordList().size(), records);
        // The redo list is checked too, since a write could also clear it.
        QCOMPARE(controller.redoList().size(), redo);
    }

    /// The icon panel shows only the position; a new X moves the icon without an undo step.
    void iconPosition()
    {
        ElementPanelsBench bench(4);
        auto icon = std::make_shared<ImageElementConfig>();
        icon->isIcon = true;
        icon->width = 40;
        icon->height = 40;
        bench.controller().addConfigList({icon});
        const ElementWidgetPtr view = bench.controller().getElementList().last();
        auto *panel = bench.select<EditorIconElementWidget>({view});
        QVERIFY(panel);
        // The icon panel has no rotation control at all.
        QVERIFY(panel->findChildren<EditorElementRotateWidget *>().isEmpty());
        const qsizetype records = bench.controller().recordList().size();
        // X is typed straight into the inner line edit, and leaving the field applies it.
        FormattedLineEdit *x = panel->positionBlock()->xField()->field();
        x->setFocus();
        x->selectAll();
        QTest::keyClicks(x, QStringLiteral("12.5"));
        bench.leave();
        // At ratio 4, the 12.5 typed is stored unchanged as x.
        QCOMPARE(view->controller().value()->x, 12.5);
        QCOMPARE(bench.controller().recordList().size(), records);
    }

    /// Where the pattern picker's wheels start.
    void patternPickerStartRows_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("dateRow");
        QTest::addColumn<int>("timeRow");
        // The pattern's parts before and after its first space choose the rows. "None" is the last
        // row of each wheel: 17 for dates and 5 for times. A pattern without a space, or with
        // parts not in the lists, starts both wheels at 0.
        QTest::newRow("date and time") << "yyyy-MM-dd HH:mm a" << 5 << 2;
        QTest::newRow("time alone") << " HH:mm" << 17 << 1;
        QTest::newRow("date alone, no space") << "yyyy/MM/dd" << 0 << 0;
        QTest::newRow("unknown parts") << "dd.MM x" << 0 << 0;
        QTest::newRow("both none") << " " << 17 << 5;
    }
    void patternPickerStartRows()
    {
        QFETCH(QString, pattern);
        QFETCH(int, dateRow);
        QFETCH(int, timeRow);
        QCOMPARE(EditorElementTimePickerViewDialog::startRows(pattern), std::make_pair(dateRow, timeRow));
    }

    /// None in both wheels stores a single space, through the picker opened from the panel.
    void patternPickerNoneAndNone()
    {
        ElementPanelsBench bench(4);
        bench.controller().addDateElement();
        const ElementWidgetPtr date = bench.controller().getElementList().last();
        auto *panel = bench.select<EditorTimeElementWidget>({date});
        const qsizetype records = bench.controller().recordList().size();
        QTest::mousePress(panel->formatField(), Qt::LeftButton);
        QTRY_VERIFY(!OverlayDialog::openTags().isEmpty());
        QWidget *picker = OverlayDialog::view(OverlayDialog::openTags().last());
        QCOMPARE(picker->objectName(), QStringLiteral("timePatternPicker"));
        auto *dates = picker->findChild<EditorWheelPicker *>(QStringLiteral("dateWheel"));
        auto *times = picker->findChild<EditorWheelPicker *>(QStringLiteral("timeWheel"));
        // 18 date rows and 6 time rows, so rows 17 and 5 are the last, "none" ones.
        QCOMPARE(dates->items().size(), 18);
        QCOMPARE(times->items().size(), 6);
        dates->setCurrentIndex(17);
        times->setCurrentIndex(5);
        QTest::mouseClick(picker->findChild<QWidget *>(QStringLiteral("confirm")), Qt::LeftButton);
        const auto model = date->controller().valueAs<DateElementConfig>();
        // With neither part chosen, both the format and the content become a single space, written
        // in one undo step.
        QCOMPARE(model->timeFormat, QStringLiteral(" "));
        QCOMPARE(model->content, QStringLiteral(" "));
        QCOMPARE(bench.controller().recordList().size(), records + 1);
        // Confirming closes the picker.
        QTRY_VERIFY(OverlayDialog::openTags().isEmpty());
    }

    /// The data-source box shows the element's text as a new pattern or shift made it, not the
    /// text it was loaded with: the picker turned a row down on each wheel ("yyyy-MM-dd" and
    /// "HH:mm"), then a day's shift typed.
    void contentFollowsPanelChanges()
    {
        ElementPanelsBench bench(4);
        bench.controller().addDateElement();
        const ElementWidgetPtr date = bench.controller().getElementList().last();
        auto *panel = bench.select<EditorTimeElementWidget>({date});
        const auto model = [&] { return date->controller().valueAs<DateElementConfig>(); };
        // Before any change the box already matches the model's content.
        QCOMPARE(panel->contentField()->text(), model()->content);
        QTest::mousePress(panel->formatField(), Qt::LeftButton);
        QTRY_VERIFY(!OverlayDialog::openTags().isEmpty());
        QWidget *picker = OverlayDialog::view(OverlayDialog::openTags().last());
        auto *dates = picker->findChild<EditorWheelPicker *>(QStringLiteral("dateWheel"));
        auto *times = picker->findChild<EditorWheelPicker *>(QStringLiteral("timeWheel"));
        // A Down key turns each wheel one row from its start row. Together the two rows give the
        // format checked next.
        QTest::keyClick(dates, Qt::Key_Down);
        QTest::keyClick(times, Qt::Key_Down);
        QTest::mouseClick(picker->findChild<QWidget *>(QStringLiteral("confirm")), Qt::LeftButton);
        QCOMPARE(model()->timeFormat, QStringLiteral("yyyy-MM-dd HH:mm"));
        const QRegularExpression shape(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}) \\d{2}:\\d{2}$"));
        // The failure message prints the box's text. The date itself depends on today, so only its
        // shape is checked.
        QVERIFY2(shape.match(panel->contentField()->text()).hasMatch(), qPrintable(panel->contentField()->text()));
        QCOMPARE(panel->contentField()->text(), model()->content);

        bench.type(panel->dayField(), QStringLiteral("1"));
        QCOMPARE(model()->dayOffset, 1);
        const QRegularExpressionMatch shifted = shape.match(panel->contentField()->text());
        QVERIFY2(shifted.hasMatch(), qPrintable(panel->contentField()->text()));
        QCOMPARE(panel->contentField()->text(), model()->content);
        // A day's shift moves the date part to tomorrow while the box still equals the model's
        // content.
        QCOMPARE(QDate::fromString(shifted.captured(1), Qt::ISODate), QDate::currentDate().addDays(1));
    }

    /// A fixed moment with shifts of a day and half an hour; emptied shifts become 0 on leaving.
    void fixedMomentAndShifts()
    {
        ElementPanelsBench bench(4);
        bench.controller().addDateElement();
        const ElementWidgetPtr date = bench.controller().getElementList().last();
        auto *panel = bench.select<EditorTimeElementWidget>({date});
        panel->chooseTimeType(1);
        panel->choosePattern(QStringLiteral("yyyy-MM-dd HH:mm"));
        bench.type(panel->dayField(), QStringLiteral("1"));
        bench.type(panel->minuteField(), QStringLiteral("30"));
        const auto model = [&] { return date->controller().valueAs<DateElementConfig>(); };
        QCOMPARE(model()->dayOffset, 1);
        QCOMPARE(model()->minuteOffset, 30);
        // With no moment picked yet, the field shows the localised "select time" text.
        QTRY_COMPARE(panel->momentField()->text(), S::current().select_time());

        // The dialog is built with empty date and time strings and shares the bench's state
        // machine.
        EditorElementDateView dialog(OverlayDialog::newTag(), {}, {}, bench.fixture.bloc);
        dialog.pickDay(QDate(2024, 5, 1));
        // A picked day goes into the editor state first, and the panel's moment field follows from
        // it.
        QTRY_COMPARE(bench.fixture.state().dataStr, QStringLiteral("2024-05-01"));
        QTRY_COMPARE(panel->momentField()->text(), QStringLiteral("2024-05-01"));
        // This event asks for the time wheel.
        bench.fixture.add(TimeDialogShowChangeEvent{true});
        QTRY_VERIFY(dialog.timeWheel()->isVisibleTo(&dialog));
        // The wheels are placed on 07 and 01; Down and Up then turn them to 08 and 00, giving
        // 08:00.
        dialog.hourWheel()->setCurrentIndex(7);
        // Turning the wheel a row down sets the time.
        QTest::keyClick(dialog.hourWheel(), Qt::Key_Down);
        dialog.minuteWheel()->setCurrentIndex(1);
        QTest::keyClick(dialog.minuteWheel(), Qt::Key_Up);
        QCOMPARE(dialog.timeText(), QStringLiteral("08:00"));
        dialog.confirm();
        // The model keeps the picked moment unshifted. Its content adds the shifts: 2024-05-01
        // 08:00 plus one day and 30 minutes is 2024-05-02 08:30.
        QCOMPARE(model()->timeType.dateTime, QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
        QCOMPARE(model()->content, QStringLiteral("2024-05-02 08:30"));

        // An emptied shift is not applied while the field has the focus; the old 1 stays until
        // leaving turns the field into "0".
        bench.type(panel->dayField(), QString());
        QCOMPARE(model()->dayOffset, 1);
        bench.leave();
        QCOMPARE(panel->dayField()->text(), QStringLiteral("0"));
        QCOMPARE(model()->dayOffset, 0);
    }

    /// What the date dialog showed lives on in the editor state: the picked day, the time
    /// confirmed under the wheel and the open wheel; cancelling the wheel takes back its turns.
    void dateDialogKeepsItsState()
    {
        ElementPanelsBench bench(4);
        bench.controller().addDateElement();
        const ElementWidgetPtr date = bench.controller().getElementList().last();
        bench.select<EditorTimeElementWidget>({date});
        const ElementConfigPtr before = date->controller().value();
        {
            EditorElementDateView first(OverlayDialog::newTag(), {}, {}, bench.fixture.bloc);
            // With no date given, the dialog starts on today.
            QCOMPARE(first.dateText(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
            first.pickDay(QDate(2024, 5, 1));
            QTest::mouseClick(first.timeBox(), Qt::LeftButton);
            QTRY_VERIFY(first.timeWheel()->isVisibleTo(&first));
            first.hourWheel()->setCurrentIndex(10);
            // Index 10 turned one row down shows 11, but only as the wheel's value, not yet
            // confirmed.
            QTest::keyClick(first.hourWheel(), Qt::Key_Down);
            QCOMPARE(first.timeText().left(3), QStringLiteral("11:"));
            // Cancelling hides the wheel and brings the time text back to what the time box
            // showed, dropping the turn to 11.
            QTest::mouseClick(first.timeWheel()->findChild<QWidget *>(QStringLiteral("wheelCancel")), Qt::LeftButton);
            QTRY_VERIFY(!first.timeWheel()->isVisibleTo(&first));
            QCOMPARE(first.timeText(), qobject_cast<QLabel *>(first.timeBox())->text());
            bench.fixture.add(TimeDialogShowChangeEvent{true});
            QTRY_VERIFY(first.timeWheel()->isVisibleTo(&first));
            first.minuteWheel()->setCurrentIndex(4);
            // Index 4 turned down gives minute 05. Confirming the wheel stores the time in the
            // editor state and closes the wheel there.
            QTest::keyClick(first.minuteWheel(), Qt::Key_Down);
            QTest::mouseClick(first.timeWheel()->findChild<QWidget *>(QStringLiteral("wheelConfirm")), Qt::LeftButton);
            QTRY_COMPARE(bench.fixture.state().timeStr.right(3), QStringLiteral(":05"));
            QTRY_VERIFY(!bench.fixture.state().isShowTime);
            // Reopening with the wheel asked for shows it at once.
            bench.fixture.add(TimeDialogShowChangeEvent{true});
        }
        // Closed without the main confirm: the element is as it was.
        QCOMPARE(date->controller().value(), before);
        const EditorState &state = bench.fixture.state();
        // Built from the stored date and time strings, the second dialog shows the picked day, the
        // confirmed time and the wheel at once.
        EditorElementDateView second(OverlayDialog::newTag(), state.dataStr, state.timeStr, bench.fixture.bloc);
        QCOMPARE(second.dateText(), QStringLiteral("2024-05-01"));
        QCOMPARE(second.timeText(), state.timeStr);
        QCOMPARE(second.calendar()->selectedDate(), QDate(2024, 5, 1));
        QVERIFY(second.timeWheel()->isVisibleTo(&second));
    }

    /// The calendar offers no day outside 1970-01-01 .. 2050-01-01; a confirm with no date
    /// element selected changes nothing.
    void dateDialogBounds()
    {
        ElementPanelsBench bench(4);
        bench.controller().addTextElement();
        const ElementWidgetPtr text = bench.controller().getElementList().last();
        bench.select<EditorTextElementWidget>({text});
        // Built with a date and a time already, while a text, not a date, is selected.
        EditorElementDateView dialog(OverlayDialog::newTag(), QStringLiteral("2024-05-01"), QStringLiteral("08:00"),
                                     bench.fixture.bloc);
        QCOMPARE(dialog.calendar()->minimumDate(), QDate(1970, 1, 1));
        QCOMPARE(dialog.calendar()->maximumDate(), QDate(2050, 1, 1));
        // A day before the minimum is not taken, and the date text stays 2024-05-01.
        dialog.pickDay(QDate(1969, 12, 31));
        QCOMPARE(dialog.dateText(), QStringLiteral("2024-05-01"));
        const ElementConfigPtr before = text->controller().value();
        // The same model pointer after confirming shows that nothing was written to the text.
        dialog.confirm();
        QCOMPARE(text->controller().value(), before);
    }
};

// Creates the application object that the widget tests need, then runs each private slot as a test
// function, with its _data rows where it has them.
QTEST_MAIN(EditorElementPanelsTest)
#include "tst_editor_element_panels.moc"
