// The fields of the editor's property panels, their data-source blocks and the canvas's in-place
// text input take a mouse click and then the keyboard, in the running editor page; the page's
// shortcuts come back once the empty canvas is clicked.

#include "../portal/portal_app_fixture.h"
#include "editor_page_opener.h"
#include "editor_fixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>

#include <common/provider.h>
#include <feature/editor/bloc/editor_bloc.h>
#include <feature/editor/view/editor_element_property_widget.h>
#include <feature/editor/view/editor_page.h>

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/editor/label_editor_widget.h>
#include <zuno_editor/editor/text_element_input_widget.h>
#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/date/date_element_config.h>
#include <zuno_editor/element/qrcode/qrcode_element_config.h>
#include <zuno_editor/element/table/table_element_config.h>
#include <zuno_editor/element/table/table_element_controller.h>
#include <zuno_editor/element/text/text_element_config.h>
#include <zuno_editor/element/text/text_element_controller.h>

using namespace tessivane;
using namespace tessivane::editor;
using namespace zuno::editor;

namespace {

// Upper bound in milliseconds for every polling wait in this test. The QTRY macros re-check their
// condition until it holds or this time runs out, so a fast pass never waits the full ten seconds.
constexpr int kClickWaitMs = 10000;

/// The element kinds the panels are opened on; the "serial" and "two sources" kinds start with
/// those sources.
enum class Made { Text, TextTwoSources, TextSerial, Date, Barcode, QrCode, Table, TableSerialCell };

// A serial-number data source built with two empty strings and three values of "1". The TextSerial
// and TableSerialCell kinds are given this source so that their panels show the serial fields the
// data rows click.
DataSource serialSource()
{
    return DataSource::initializeDataSource(TextDataSourceType::SerialNumber, QString(), QString(),
                                            QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"));
}

/// The text-like values of a text model: its content, prefix and suffix and every source's
/// parts, so that a typed word shows wherever it lands.
QString textValues(const TextElementConfig &text)
{
    // Joining with '|' keeps each part apart. A word typed into any one part therefore changes the
    // joined string and appears inside it. For example, content "T" with prefix "Q7", an empty
    // suffix and no sources gives "T|Q7|", which contains "Q7".
    QStringList parts{text.content, text.prefixContent, text.suffixContent};
    for (const DataSource &source : text.dataSourceList) {
        // Each source adds four parts in a fixed order, so two sources add eight parts after the
        // first three.
        parts << source.textValue << source.startValue << source.addedValue << source.quantity;
    }
    return parts.join(u'|');
}

QString number(double value)
{
    // Fixed four-decimal text makes doubles compare as strings: 12.5 becomes "12.5000", so a model
    // value and an expected value are equal exactly when they agree to four places.
    return QString::number(value, 'f', 4);
}

/// The model value a field writes, as text.
QString modelValue(const ElementConfigPtr &model, const QString &what)
{
    // Tables are tried first. Their lineWidth, x and y read the table itself, and every other name
    // reads the first selected cell.
    if (const auto table = std::dynamic_pointer_cast<const TableElementConfig>(model)) {
        if (what == u"lineWidth") {
            return number(table->lineWidth);
        }
        if (what == u"x" || what == u"y") {
            return number(what == u"x" ? table->x : table->y);
        }
        const auto cells = table->getSelectTextElement();
        // With no selected cell, every cell-level name reads as an empty string rather than
        // failing.
        if (cells.isEmpty()) {
            return {};
        }
        // Only the first selected cell is read, even when several are selected.
        const TextElementConfig &cell = *cells.first();
        if (what == u"height") {
            return number(cell.height);
        }
        if (what == u"width") {
            return number(cell.width);
        }
        if (what == u"fontSize") {
            return number(cell.fontSize);
        }
        if (what == u"wordSpace") {
            return number(cell.wordSpace);
        }
        if (what == u"lineSpace") {
            return number(cell.lineSpace);
        }
        // Any name not matched above, such as "text", falls back to the cell's joined text values.
        return textValues(cell);
    }
    // For every non-table kind, x and y are answered from the shared base config before any type
    // check.
    if (what == u"x" || what == u"y") {
        return number(what == u"x" ? model->x : model->y);
    }
    if (const auto date = std::dynamic_pointer_cast<const DateElementConfig>(model)) {
        // Any name other than "day" reads the minute offset, so the "minute" rows land here. The
        // offsets are integers and are printed without decimals.
        return what == u"day" ? QString::number(date->dayOffset) : QString::number(date->minuteOffset);
    }
    if (const auto text = std::dynamic_pointer_cast<const TextElementConfig>(model)) {
        if (what == u"fontSize") {
            return number(text->fontSize);
        }
        if (what == u"wordSpace") {
            return number(text->wordSpace);
        }
        if (what == u"lineSpace") {
            return number(text->lineSpace);
        }
        // Names without a numeric branch, such as "text", give the joined text values. A word
        // typed into a prefix, suffix or source field therefore shows up in one place.
        return textValues(*text);
    }
    if (const auto barcode = std::dynamic_pointer_cast<const BarCodeElementConfig>(model)) {
        if (what == u"fontSize") {
            return number(barcode->fontSize);
        }
        // A barcode exposes only its content and each source's textValue. Any name besides
        // fontSize returns this joined list.
        QStringList parts{barcode->content};
        for (const DataSource &source : barcode->dataSourceList) {
            parts << source.textValue;
        }
        return parts.join(u'|');
    }
    if (const auto code = std::dynamic_pointer_cast<const QRCodeElementConfig>(model)) {
        QStringList parts{code->content};
        for (const DataSource &source : code->dataSourceList) {
            parts << source.textValue;
        }
        return parts.join(u'|');
    }
    // Kinds matched by none of the casts give an empty string.
    return {};
}

/// The widget a person types into inside the field named `name`.
QWidget *typingWidget(QWidget *panel, const QString &name)
{
    // The field is found by object name anywhere below the panel. A null return lets the calling
    // QTRY loop keep polling until the panel has built that field.
    auto *holder = panel->findChild<QWidget *>(name);
    if (holder == nullptr) {
        return nullptr;
    }
    // The named widget may itself be the editor, or a holder around one. Inside a holder, a
    // several-line editor is preferred over a one-line one.
    if (qobject_cast<QLineEdit *>(holder) || qobject_cast<QPlainTextEdit *>(holder)) {
        return holder;
    }
    if (auto *lines = holder->findChild<QPlainTextEdit *>()) {
        return lines;
    }
    return holder->findChild<QLineEdit *>();
}

} // namespace

// Each test function gets a fresh PortalAppFixture from init and loses it in cleanup. Each data
// row therefore starts with a new app, and after one addElement the design holds exactly one
// element, as the count checks expect.
class EditorFieldClicksTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PortalAppFixture> m_fixture;

    // Valid only after openEditor has made the editor page the navigator's current route.
    EditorPage *page() const
    {
        return qobject_cast<EditorPage *>(m_fixture->app->navigator()->currentRoute()->page());
    }
    LabelEditorConfigController &controller() const { return *page()->controller(); }
    // addElement appends, so the last element is the one just added. The config is read anew on
    // each call, so it reflects edits made since.
    ElementConfigPtr model() const { return controller().getElementList().last()->controller().value(); }

    void openEditor()
    {
        // Passes the label name and two size strings as given, and asks for a 1400 by 1000 window.
        // This gives the property column room to show its panels.
        QVERIFY(openActiveEditorPage(*m_fixture, QStringLiteral("Bin card"), QStringLiteral("60"),
                                     QStringLiteral("40"), QSize(1400, 1000)));
    }

    /// Adds one element of `made` and selects it alone.
    void addElement(Made made)
    {
        LabelEditorConfigController &c = controller();
        // The count is taken before adding, so the wait below checks for exactly one new element.
        const qsizetype count = c.getElementList().size();
        switch (made) {
        case Made::Text:
        case Made::TextTwoSources:
        case Made::TextSerial:
            c.addTextElement();
            break;
        case Made::Date: c.addDateElement(); break;
        case Made::Barcode: c.addBarCodeElement(); break;
        case Made::QrCode: c.addQRCodeElement(); break;
        case Made::Table:
        case Made::TableSerialCell:
            c.addTableElement();
            break;
        }
        QTRY_COMPARE_WITH_TIMEOUT(c.getElementList().size(), count + 1, kClickWaitMs);
        const ElementWidgetPtr view = c.getElementList().last();
        // Only the source-carrying kinds are edited after creation. Their config is replaced
        // through setValue with a copy whose dataSourceList is swapped, leaving every other field
        // as created.
        if (made == Made::TextTwoSources || made == Made::TextSerial) {
            auto &text = dynamic_cast<TextElementController &>(view->controller());
            const QList<DataSource> sources = made == Made::TextSerial
                                                  ? QList<DataSource>{serialSource()}
                                                  : QList<DataSource>{plain(QStringLiteral("a")), plain(QStringLiteral("b"))};
            text.setValue(text.config()->copyWith({.dataSourceList = sources}));
        }
        if (made == Made::TableSerialCell) {
            auto &table = dynamic_cast<TableElementController &>(view->controller());
            QList<TextElementConfigPtr> cells;
            // Cells keep their order. Selected cells are copied with a serial source, and
            // unselected cells are kept as the same pointers, so only the selected cell shows
            // serial fields.
            for (const TextElementConfigPtr &cell : table.config()->textList) {
                cells << (cell->isSelected ? cell->copyWith({.dataSourceList = QList<DataSource>{serialSource()}}) : cell);
            }
            table.setValue(table.config()->copyWith({.textList = cells}));
        }
        // Clearing first and then selecting by hot key leaves the new element as the only
        // selection. The wait then makes sure the property column shows that element's panel
        // before any field is looked up.
        c.cancelSelectAllElement();
        c.hotKeySelectElement(view);
        QTRY_VERIFY_WITH_TIMEOUT(page()->propertyColumn()->panel() != nullptr
                                     && page()->propertyColumn()->shownElement() == view,
                                 kClickWaitMs);
    }

    /// Clicks the field as a person does (a several-line field on its page, a one-line field
    /// on itself), after scrolling the panel to it.
    static void clickInto(QWidget *field)
    {
        // The panel's own scroll area is the nearest ancestor named "panelScroll". Fields outside
        // it are clicked where they are, without scrolling.
        for (QWidget *up = field->parentWidget(); up != nullptr; up = up->parentWidget()) {
            if (auto *scroll = qobject_cast<QScrollArea *>(up); scroll && scroll->objectName() == u"panelScroll") {
                scroll->ensureWidgetVisible(field);
                break;
            }
        }
        // Processing events lets the scroll and layout settle before the click point is taken from
        // the field's rectangle.
        QApplication::processEvents();
        auto *lines = qobject_cast<QPlainTextEdit *>(field);
        // A QPlainTextEdit takes mouse input on its viewport, so the click goes there. A one-line
        // field is clicked on itself.
        QWidget *target = lines ? lines->viewport() : field;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }

private Q_SLOTS:
    // With animations off, route changes finish at once, so page() sees the editor as soon as it
    // opens.
    void initTestCase() { Navigator::setAnimationsEnabled(false); }
    void init() { m_fixture = std::make_unique<PortalAppFixture>(); }
    void cleanup() { m_fixture.reset(); }

    /// A click into a field gives it the keyboard: the keys typed next (all selected, then the
    /// new text) reach the element, not the page's shortcuts.
    void clickThenType_data()
    {
        // The kind travels as an int and is cast back to Made in the test body.
        QTest::addColumn<int>("madeIndex");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("typed");

        // Text-like fields get "Q7"; number fields get digits that differ from their starting
        // values.
        const QString word = QStringLiteral("Q7");
        QTest::newRow("text source") << int(Made::Text) << "sourceText" << "text" << word;
        QTest::newRow("text second source") << int(Made::TextTwoSources) << "sourceText" << "text" << word;
        QTest::newRow("text prefix") << int(Made::Text) << "prefix" << "text" << word;
        QTest::newRow("text suffix") << int(Made::Text) << "suffix" << "text" << word;
        QTest::newRow("text font size") << int(Made::Text) << "fontSize" << "fontSize" << "30";
        QTest::newRow("text letter spacing") << int(Made::Text) << "letterSpacing" << "wordSpace" << "5";
        QTest::newRow("text line spacing") << int(Made::Text) << "lineSpacing" << "lineSpace" << "5";
        QTest::newRow("text x") << int(Made::Text) << "positionX" << "x" << "7";
        QTest::newRow("text y") << int(Made::Text) << "positionY" << "y" << "7";
        QTest::newRow("text serial start") << int(Made::TextSerial) << "serialStart" << "text" << "42";
        QTest::newRow("text serial step") << int(Made::TextSerial) << "serialStep" << "text" << "3";
        QTest::newRow("text serial count") << int(Made::TextSerial) << "serialCount" << "text" << "4";
        QTest::newRow("date day shift") << int(Made::Date) << "dayShift" << "day" << "3";
        QTest::newRow("date minute shift") << int(Made::Date) << "minuteShift" << "minute" << "3";
        QTest::newRow("date x") << int(Made::Date) << "positionX" << "x" << "7";
        QTest::newRow("barcode source") << int(Made::Barcode) << "sourceText" << "text" << "123";
        QTest::newRow("barcode font size") << int(Made::Barcode) << "fontSize" << "fontSize" << "30";
        QTest::newRow("barcode y") << int(Made::Barcode) << "positionY" << "y" << "7";
        QTest::newRow("2-D code source") << int(Made::QrCode) << "sourceText" << "text" << word;
        QTest::newRow("2-D code x") << int(Made::QrCode) << "positionX" << "x" << "7";
        QTest::newRow("table cell source") << int(Made::Table) << "cellSourceText" << "text" << word;
        QTest::newRow("table line width") << int(Made::Table) << "lineWidth" << "lineWidth" << "2";
        QTest::newRow("table row height") << int(Made::Table) << "rowHeight" << "height" << "12";
        QTest::newRow("table column width") << int(Made::Table) << "columnWidth" << "width" << "12";
        QTest::newRow("table cell font size") << int(Made::Table) << "cellFontSize" << "fontSize" << "30";
        QTest::newRow("table letter spacing") << int(Made::Table) << "wordSpace" << "wordSpace" << "5";
        QTest::newRow("table line spacing") << int(Made::Table) << "lineSpace" << "lineSpace" << "5";
        QTest::newRow("table x") << int(Made::Table) << "positionX" << "x" << "7";
        QTest::newRow("table cell serial start") << int(Made::TableSerialCell) << "cellSerialStart" << "text" << "42";
        QTest::newRow("table cell serial step") << int(Made::TableSerialCell) << "cellSerialStep" << "text" << "3";
        QTest::newRow("table cell serial count") << int(Made::TableSerialCell) << "cellSerialCount" << "text" << "4";
    }
    void clickThenType()
    {
        QFETCH(int, madeIndex);
        const auto made = Made(madeIndex);
        QFETCH(QString, field);
        QFETCH(QString, what);
        QFETCH(QString, typed);
        openEditor();
        addElement(made);
        QWidget *editor = nullptr;
        // The panel fills its data-source slot once the state machine has the selection.
        QTRY_VERIFY2_WITH_TIMEOUT((editor = typingWidget(page()->propertyColumn()->panel(), field))
                                      && editor->isVisible(),
                                  qPrintable(field), kClickWaitMs);
        // The baseline is read only after the field is visible, so it is the value the panel
        // started from.
        const QString before = modelValue(model(), what);

        clickInto(editor);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), editor, kClickWaitMs);
        // The keys go where the keyboard is, as a person's do.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QCOMPARE(QApplication::focusWidget(), editor);
        // The element count staying at one shows that none of the typed keys added or removed an
        // element.
        QCOMPARE(controller().getElementList().size(), 1);
        // Some fields take their value when they lose the focus.
        editor->clearFocus();
        // The old value is passed as the failure message so that a stuck field shows what it kept.
        // Number rows are checked only for a change.
        QTRY_VERIFY2_WITH_TIMEOUT(modelValue(model(), what) != before, qPrintable(before), kClickWaitMs);
        if (what == u"text") {
            // Text rows must also hold the typed word, so a change elsewhere in the joined values
            // does not pass.
            QVERIFY2(modelValue(model(), what).contains(typed), qPrintable(modelValue(model(), what)));
        }
    }

    /// A font size typed below the smallest is never applied; Enter takes the smallest size,
    /// which the field then shows, and typing that size again changes nothing. (The barcode's
    /// size field takes only its arrows.)
    void fontSizeBelowTheSmallest_data()
    {
        QTest::addColumn<int>("madeIndex");
        QTest::addColumn<QString>("field");
        QTest::newRow("text") << int(Made::Text) << "fontSize";
        QTest::newRow("table cell") << int(Made::Table) << "cellFontSize";
    }
    void fontSizeBelowTheSmallest()
    {
        QFETCH(int, madeIndex);
        QFETCH(QString, field);
        openEditor();
        addElement(Made(madeIndex));
        QWidget *editor = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((editor = typingWidget(page()->propertyColumn()->panel(), field)) && editor->isVisible(),
                                 kClickWaitMs);
        auto *line = qobject_cast<QLineEdit *>(editor);
        QVERIFY(line);
        // The font size and the length of the controller's record list are both taken before
        // typing. Each later step is measured against them.
        const QString before = modelValue(model(), QStringLiteral("fontSize"));
        const qsizetype records = controller().recordList().size();
        clickInto(editor);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), editor, kClickWaitMs);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("4"));
        // The field shows the typed "4", but neither the model nor the record list changes while
        // it is below the smallest size.
        QCOMPARE(line->text(), QStringLiteral("4"));
        QCOMPARE(modelValue(model(), QStringLiteral("fontSize")), before);
        QCOMPARE(controller().recordList().size(), records);

        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), editor);
        // After Return the field shows 6 and keeps the keyboard. The model takes a new size, and
        // exactly one record is added.
        QCOMPARE(line->text().toDouble(), 6.0);
        const QString smallest = modelValue(model(), QStringLiteral("fontSize"));
        QVERIFY2(smallest != before, qPrintable(smallest));
        QCOMPARE(controller().recordList().size(), records + 1);

        // Typing the size the model already has and then leaving the field must add no record and
        // leave the size as it was.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("6"));
        QTest::keyClick(editor, Qt::Key_Return);
        editor->clearFocus();
        QApplication::processEvents();
        QCOMPARE(modelValue(model(), QStringLiteral("fontSize")), smallest);
        QCOMPARE(controller().recordList().size(), records + 1);
    }

    /// Enter in a position field moves the element at once, as in every other number field;
    /// the field keeps the keyboard and shows the value with two decimals.
    void enterCommitsPosition_data()
    {
        QTest::addColumn<int>("madeIndex");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("what");
        QTest::newRow("text x") << int(Made::Text) << "positionX" << "x";
        QTest::newRow("text y") << int(Made::Text) << "positionY" << "y";
        QTest::newRow("date y") << int(Made::Date) << "positionY" << "y";
        QTest::newRow("barcode x") << int(Made::Barcode) << "positionX" << "x";
        QTest::newRow("2-D code y") << int(Made::QrCode) << "positionY" << "y";
        QTest::newRow("table x") << int(Made::Table) << "positionX" << "x";
    }
    void enterCommitsPosition()
    {
        QFETCH(int, madeIndex);
        QFETCH(QString, field);
        QFETCH(QString, what);
        openEditor();
        addElement(Made(madeIndex));
        QWidget *editor = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((editor = typingWidget(page()->propertyColumn()->panel(), field)) && editor->isVisible(),
                                 kClickWaitMs);
        // The position fields are QLineEdits found through typingWidget, so the cast at the end of
        // this test relies on that.
        clickInto(editor);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), editor, kClickWaitMs);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("12.5"));
        // Before Return, typing alone has not moved the element.
        QVERIFY(modelValue(model(), what) != number(12.5));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(modelValue(model(), what), number(12.5));
        QCOMPARE(QApplication::focusWidget(), editor);
        // The field reformats the committed value to two decimals, "12.50", while the model holds
        // 12.5.
        QCOMPARE(qobject_cast<QLineEdit *>(editor)->text(), QStringLiteral("12.50"));
        // Leaving the field afterwards changes nothing more.
        const qsizetype records = controller().recordList().size();
        editor->clearFocus();
        QApplication::processEvents();
        QCOMPARE(modelValue(model(), what), number(12.5));
        QCOMPARE(controller().recordList().size(), records);
    }

    /// The in-place input a double click opens on a text keeps the keyboard when it is clicked
    /// again, to move the cursor in it.
    void inPlaceInputTakesClicks()
    {
        openEditor();
        addElement(Made::Text);
        LabelEditorWidget *canvas = page()->canvas();
        const ElementConfigPtr m = model();
        // The element's centre in model units is mapped to canvas pixels. For example, x 10 and
        // width 20 give a model x of 20 before mapping.
        const QPoint middle = canvas->placement().toArea(QPointF(m->x + m->width / 2, m->y + m->height / 2)).toPoint();
        QTest::mouseDClick(canvas, Qt::LeftButton, {}, middle);
        // The double click opens the in-place input asynchronously, so the test waits for it
        // before using its field.
        QTRY_VERIFY_WITH_TIMEOUT(canvas->textInputWidget() != nullptr, kClickWaitMs);
        QPlainTextEdit *field = canvas->textInputWidget()->field();
        // The click goes to the viewport, the part of the plain text edit that receives mouse
        // input, as in clickInto.
        QTest::mouseClick(field->viewport(), Qt::LeftButton, {}, field->viewport()->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), field, kClickWaitMs);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Q7"));
        // The typed word must reach the element's text values, not only the input widget.
        QTRY_VERIFY_WITH_TIMEOUT(modelValue(model(), QStringLiteral("text")).contains(u"Q7"), kClickWaitMs);
    }

    /// After typing into a panel field, a click on the empty canvas gives the keys back to
    /// the page: Control + A selects the design and Delete removes it.
    void shortcutsAfterAField()
    {
        openEditor();
        addElement(Made::Text);
        QWidget *editor = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((editor = typingWidget(page()->propertyColumn()->panel(), QStringLiteral("sourceText")))
                                     && editor->isVisible(),
                                 kClickWaitMs);
        clickInto(editor);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), editor, kClickWaitMs);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Q7"));
        // Within the field the keys stay the field's.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        // A Delete inside the field edits the text and leaves the element in place.
        QCOMPARE(controller().getElementList().size(), 1);

        LabelEditorWidget *canvas = page()->canvas();
        // The point is 10 pixels in from the canvas's bottom-right corner. The wait for an empty
        // selection confirms that the click hit no element.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->rect().bottomRight() - QPoint(10, 10));
        QTRY_VERIFY_WITH_TIMEOUT(controller().selectElementList().isEmpty(), kClickWaitMs);
        // The field must lose the keyboard before the shortcut keys are sent, or they would go to
        // it again.
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() != editor, kClickWaitMs);
        // With the page holding the keys, Control + A selects the whole design, which here is the
        // single element.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(controller().selectElementList().size(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        // Delete now removes the selected element, leaving the design empty.
        QTRY_COMPARE_WITH_TIMEOUT(controller().getElementList().size(), 0, kClickWaitMs);
    }
};

// QTEST_MAIN builds the application and runs each private slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(EditorFieldClicksTest)
#include "tst_editor_field_clicks.moc"
