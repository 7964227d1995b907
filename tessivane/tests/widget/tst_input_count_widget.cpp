/*
 * Qt Test cases for InputCountWidget, a numeric field whose InputType decides which characters
 * typing accepts, how a committed value is bounded and rounded, and how the arrows step it. Table
 * cases call the static inputValueControls and changeValue directly with raw text. Widget cases
 * build a window through makeField, then type, click arrows or move focus. The InputValueNotifier
 * is the shared value: the widget reports filtered text to it while typing and writes the
 * committed text on focus loss or Enter. It follows the notifier's changes only while its editor
 * lacks focus, or when a new refresh key arrives.
 */
#include "widget_test_util.h"
#include "widget/formatted_line_edit.h"
#include "widget/input_count_widget.h"
#include "widget/input_value_notifier.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace tessivane;
using namespace widget_test;

// Registers both enums with the meta-type system so they can serve as QTest data columns and be
// read with QFETCH.
Q_DECLARE_METATYPE(tessivane::InputType)
Q_DECLARE_METATYPE(tessivane::ValueChangeType)

class InputCountWidgetTest : public QObject
{
    Q_OBJECT

private:
    // The window owns everything; the notifier, field and second editor are its children and are
    // deleted with it.
    struct Field
    {
        std::unique_ptr<QWidget> window;
        InputValueNotifier *notifier = nullptr;
        InputCountWidget *input = nullptr;
        QWidget *other = nullptr; // takes the focus away
    };

    // Builds and shows the window and waits for it to become active, because keyboard focus and
    // key clicks reach widgets only in an active window. The wait's result is discarded.
    static Field makeField(InputType type, const QString &value, bool readOnly = false)
    {
        Field field;
        field.window = std::make_unique<QWidget>();
        field.notifier = new InputValueNotifier(value, field.window.get());
        field.input = new InputCountWidget(
            QSize(90, 25), QStringLiteral("hint"), readOnly, type, field.notifier, {}, true, field.window.get());
        field.other = new QLineEdit(field.window.get());
        // The second editor sits below the 25 pixel high field, so the two do not overlap.
        field.other->move(0, 40);
        field.window->resize(200, 100);
        field.window->show();
        field.window->activateWindow();
        (void) QTest::qWaitForWindowActive(field.window.get());
        return field;
    }

    static QWidget *arrow(InputCountWidget *input, int which)
    {
        // The up arrow stands above the down arrow at the right end of the box.
        QList<QWidget *> arrows;
        for (QWidget *child : input->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // The arrows are picked out among direct children by their 20 by 8 size and sorted top
            // to bottom, so index 0 is up and 1 is down. value returns null for an index that is
            // missing.
            if (child->size() == QSize(20, 8)) {
                arrows.append(child);
            }
        }
        std::sort(arrows.begin(), arrows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        return arrows.value(which);
    }

private Q_SLOTS:
    // Each row gives the committed text for a typed text. Numbers are clamped to the type's bounds
    // and written with its decimals; for example, FontSize turns "5" into "6" and "12" into
    // "12.0", and Quantity turns "5000" into "1000". Non-numeric or empty text commits the lower
    // bound, "0", or stays empty for Base10, depending on the type.
    void commit_data()
    {
        QTest::addColumn<InputType>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("committed");

        QTest::newRow("integer rounds down") << InputType::Integer << "7.9" << "7";
        QTest::newRow("integer has no bounds") << InputType::Integer << "123456" << "123456";
        QTest::newRow("increment rounds down") << InputType::Increment << "3.5" << "3";
        QTest::newRow("fontSize below") << InputType::FontSize << "5" << "6";
        QTest::newRow("fontSize lower bound") << InputType::FontSize << "6" << "6.0";
        QTest::newRow("fontSize whole") << InputType::FontSize << "12" << "12.0";
        QTest::newRow("fontSize half") << InputType::FontSize << "12.5" << "12.5";
        QTest::newRow("fontSize above") << InputType::FontSize << "250" << "100";
        QTest::newRow("fontSize upper bound") << InputType::FontSize << "100" << "100.0";
        QTest::newRow("lineSpacing below") << InputType::LineSpacing << "-7" << "-5";
        QTest::newRow("lineSpacing lone minus") << InputType::LineSpacing << "-" << "0";
        QTest::newRow("wordSpacing above") << InputType::WordSpacing << "75" << "60";
        // FirstValue keeps the text as typed, leading zeros included.
        QTest::newRow("firstValue kept") << InputType::FirstValue << "007" << "007";
        QTest::newRow("quantity zero") << InputType::Quantity << "0" << "1";
        QTest::newRow("quantity above") << InputType::Quantity << "5000" << "1000";
        QTest::newRow("cropRows above") << InputType::CropRows << "15" << "10";
        QTest::newRow("cropCols zero") << InputType::CropCols << "0" << "1";
        QTest::newRow("lineWidth below") << InputType::LineWidth << "0.1" << "0.2";
        QTest::newRow("lineWidth above") << InputType::LineWidth << "12" << "10.0";
        QTest::newRow("lineWidth one decimal") << InputType::LineWidth << "1.25" << "1.3";
        QTest::newRow("cellSize one decimal") << InputType::CellSize << "30" << "30.0";
        QTest::newRow("tableLineWidth above") << InputType::TableLineWidth << "6" << "5.0";
        QTest::newRow("labelSize three decimals") << InputType::LabelSize << "50" << "50.000";
        // 1.0625 equals 17/16 and is exact in binary, so this row tests a true tie at the third
        // decimal, which must round up.
        QTest::newRow("labelSize exact tie rounds up") << InputType::LabelSize << "1.0625" << "1.063";
        QTest::newRow("labelSize not a number") << InputType::LabelSize << "abc" << "1.000";
        QTest::newRow("labelSize emptied") << InputType::LabelSize << "" << "1.000";
        QTest::newRow("space above") << InputType::Space << "120" << "100.000";
        QTest::newRow("space blanks") << InputType::Space << " 2.5 " << "2.500";
        QTest::newRow("printCount rounds down") << InputType::PrintCount << "3.7" << "3";
        QTest::newRow("printCount above") << InputType::PrintCount << "1001" << "1000";
        QTest::newRow("base16 as typed") << InputType::Base16 << "FF" << "FF";
        QTest::newRow("base26 as typed") << InputType::Base26 << "abc" << "abc";
        QTest::newRow("base10 empty stays empty") << InputType::Base10 << "" << "";
        QTest::newRow("integer empty") << InputType::Integer << "" << "0";
        QTest::newRow("fontSize not a number has no bounds") << InputType::FontSize << "" << "0";
        // A count of copies or serial numbers never commits below its lower bound of 1.
        QTest::newRow("quantity emptied") << InputType::Quantity << "" << "1";
        QTest::newRow("printCount emptied") << InputType::PrintCount << "" << "1";
        QTest::newRow("printCount letters") << InputType::PrintCount << "abc" << "1";
        // Nor does a count of split rows or columns: "0" split the page by the old count.
        QTest::newRow("cropRows emptied") << InputType::CropRows << "" << "1";
        QTest::newRow("cropCols emptied") << InputType::CropCols << "" << "1";
    }

    // Calls the commit rule directly, with no widget involved.
    void commit()
    {
        QFETCH(InputType, type);
        QFETCH(QString, text);
        QFETCH(QString, committed);
        QCOMPARE(InputCountWidget::inputValueControls(type, text), committed);
    }

    // Each row steps the text by one unit in the type's own precision: 1 for counts and most
    // sizes, 0.1 for LineWidth and CellSize. A step that would cross a bound returns the text
    // unchanged and as given, so FontSize "100" stays "100" rather than "100.0". Non-numeric text
    // steps from 0.
    void step_data()
    {
        QTest::addColumn<InputType>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<ValueChangeType>("direction");
        QTest::addColumn<QString>("stepped");

        QTest::newRow("integer up") << InputType::Integer << "5" << ValueChangeType::Add << "6";
        QTest::newRow("fontSize up") << InputType::FontSize << "12" << ValueChangeType::Add << "13.0";
        QTest::newRow("fontSize stays at top") << InputType::FontSize << "100" << ValueChangeType::Add << "100";
        QTest::newRow("lineWidth up") << InputType::LineWidth << "0.2" << ValueChangeType::Add << "0.3";
        QTest::newRow("lineWidth stays at bottom") << InputType::LineWidth << "0.2" << ValueChangeType::Sub << "0.2";
        QTest::newRow("cellSize down") << InputType::CellSize << "2.0" << ValueChangeType::Sub << "1.9";
        QTest::newRow("quantity stays at top") << InputType::Quantity << "1000" << ValueChangeType::Add << "1000";
        QTest::newRow("cropRows stays at bottom") << InputType::CropRows << "1" << ValueChangeType::Sub << "1";
        QTest::newRow("firstValue unchanged") << InputType::FirstValue << "007" << ValueChangeType::Add << "007";
        QTest::newRow("not a number counts as 0") << InputType::Integer << "" << ValueChangeType::Add << "1";
        QTest::newRow("base type steps as a number") << InputType::Base16 << "xyz" << ValueChangeType::Add << "1.0";
        QTest::newRow("labelSize up") << InputType::LabelSize << "40" << ValueChangeType::Add << "41.000";
        QTest::newRow("space down to zero") << InputType::Space << "0.5" << ValueChangeType::Sub << "0.000";
        QTest::newRow("lineSpacing down") << InputType::LineSpacing << "-4" << ValueChangeType::Sub << "-5";
    }

    // Calls the step rule directly, with no widget involved.
    void step()
    {
        QFETCH(InputType, type);
        QFETCH(QString, text);
        QFETCH(ValueChangeType, direction);
        QFETCH(QString, stepped);
        QCOMPARE(InputCountWidget::changeValue(type, text, direction), stepped);
    }

    // shown is the editor text after the keys and heard is the notifier's value. Filtering drops
    // refused characters and cuts decimals beyond the type's precision, and ".7" loses its dot
    // because a leading digit is required. PrintCount filters nothing.
    void typing_data()
    {
        QTest::addColumn<InputType>("type");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("heard");

        QTest::newRow("space keeps three decimals") << InputType::Space << "1.23456" << "1.234" << "1.234";
        QTest::newRow("fontSize keeps one decimal") << InputType::FontSize << "12.55" << "12.5" << "12.5";
        QTest::newRow("fontSize needs a leading digit") << InputType::FontSize << ".7" << "7" << "7";
        // "1" on the way to "12" would apply a size below the smallest.
        QTest::newRow("fontSize below the smallest is not heard") << InputType::FontSize << "5" << "5" << "";
        QTest::newRow("fontSize smallest") << InputType::FontSize << "6" << "6" << "6";
        QTest::newRow("integer digits only") << InputType::Integer << "1a2-3" << "123" << "123";
        QTest::newRow("lineSpacing digits and minus") << InputType::LineSpacing << "-7x" << "-7" << "-7";
        QTest::newRow("base16 refuses other letters") << InputType::Base16 << "xyz" << "" << "";
        QTest::newRow("base16 hexadecimal") << InputType::Base16 << "FfA9g" << "FfA9" << "FfA9";
        QTest::newRow("base26 letters only") << InputType::Base26 << "ab1C" << "abC" << "abC";
        QTest::newRow("base36 digits and letters") << InputType::Base36 << "a1-Z" << "a1Z" << "a1Z";
        QTest::newRow("printCount unfiltered") << InputType::PrintCount << "abc" << "abc" << "abc";
    }

    void typing()
    {
        QFETCH(InputType, type);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(QString, heard);
        // The field starts empty, so an empty heard value means the notifier was never updated.
        Field field = makeField(type, {});
        field.input->editor()->setFocus();
        QTest::keyClicks(field.input->editor(), keys);
        QCOMPARE(field.input->text(), shown);
        // The owner hears the raw (filtered, not committed) text.
        QCOMPARE(field.notifier->value(), heard);
    }

    // Leaving the field or pressing Enter in it takes the field's bounds; a size below the
    // smallest is never heard before that.
    void commits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<QString>("committed");
        QTest::newRow("above, focus loss") << "250" << false << "100";
        QTest::newRow("above, Enter") << "250" << true << "100";
        QTest::newRow("below, focus loss") << "4" << false << "6";
        QTest::newRow("below, Enter") << "4" << true << "6";
    }
    // The field starts at "10" and the whole text is replaced. Enter must keep focus in the
    // editor; the other branch commits by moving focus to the second editor. Both paths must leave
    // the same clamped text in the notifier and the field.
    void commits()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enter);
        QFETCH(QString, committed);
        Field field = makeField(InputType::FontSize, QStringLiteral("10"));
        field.input->editor()->setFocus();
        field.input->editor()->selectAll();
        QTest::keyClicks(field.input->editor(), typed);
        // "250" is heard at once, while "4" is below the smallest size and never heard, so the
        // notifier still holds "10".
        QCOMPARE(field.notifier->value(), typed == u"4" ? QStringLiteral("10") : typed);
        if (enter) {
            QTest::keyClick(field.input->editor(), Qt::Key_Return);
            QVERIFY(field.input->editor()->hasFocus());
        } else {
            field.other->setFocus();
        }
        QCOMPARE(field.notifier->value(), committed);
        QCOMPARE(field.input->text(), committed);
    }

    // Backspace on "5" empties the field and the notifier hears the empty text. Only the commit on
    // focus loss turns it into "1".
    void emptiedQuantityCommitsOne()
    {
        Field field = makeField(InputType::Quantity, QStringLiteral("5"));
        field.input->editor()->setFocus();
        QTest::keyClick(field.input->editor(), Qt::Key_Backspace);
        QCOMPARE(field.notifier->value(), QString());
        field.other->setFocus();
        QCOMPARE(field.notifier->value(), QStringLiteral("1"));
        QCOMPARE(field.input->text(), QStringLiteral("1"));
    }

    // The owner's "8" replaces the text while the other editor has focus. Once the field has focus
    // and "2" is typed after the "8", giving "82", the owner's "40" is ignored.
    void ownerChangesFollowOnlyWithoutFocus()
    {
        Field field = makeField(InputType::Integer, QStringLiteral("1"));
        field.other->setFocus();
        field.notifier->setValue(QStringLiteral("8"));
        QCOMPARE(field.input->text(), QStringLiteral("8"));
        field.input->editor()->setFocus();
        QTest::keyClicks(field.input->editor(), QStringLiteral("2"));
        field.notifier->setValue(QStringLiteral("40"));
        QCOMPARE(field.input->text(), QStringLiteral("82"));
    }

    // With focus in the field, typing "5" after "1" gives "15" and the owner's "9" is held back. A
    // new refresh key loads "9", and setting the same key again leaves "9".
    void refreshKeyReloads()
    {
        Field field = makeField(InputType::Integer, QStringLiteral("1"));
        field.input->editor()->setFocus();
        QTest::keyClicks(field.input->editor(), QStringLiteral("5"));
        // Another element selected: the owner puts its value in and changes the key.
        field.notifier->setValue(QStringLiteral("9"));
        QCOMPARE(field.input->text(), QStringLiteral("15"));
        field.input->setRefreshKey(QStringLiteral("element-2"));
        QCOMPARE(field.input->text(), QStringLiteral("9"));
        field.input->setRefreshKey(QStringLiteral("element-2"));
        QCOMPARE(field.input->text(), QStringLiteral("9"));
    }

    void arrowsStepAndReport()
    {
        Field field = makeField(InputType::LineWidth, QStringLiteral("0.2"));
        // The spy counts valueChanged emissions from the notifier.
        QSignalSpy reported(field.notifier, &InputValueNotifier::valueChanged);
        QTest::mouseClick(arrow(field.input, 0), Qt::LeftButton);
        QCOMPARE(field.input->text(), QStringLiteral("0.3"));
        QCOMPARE(field.notifier->value(), QStringLiteral("0.3"));
        QTest::mouseClick(arrow(field.input, 1), Qt::LeftButton);
        QTest::mouseClick(arrow(field.input, 1), Qt::LeftButton);
        QCOMPARE(field.input->text(), QStringLiteral("0.2"));
        QCOMPARE(reported.count(), 2); // 0.3, then 0.2; the step at the bottom changes nothing
    }

    // Read-only refuses typed keys, but the up arrow still steps 12.0 to 13.0 and reports it to
    // the notifier.
    void readOnlyStepsButCannotBeTyped()
    {
        Field field = makeField(InputType::FontSize, QStringLiteral("12.0"), true);
        field.input->editor()->setFocus();
        QTest::keyClicks(field.input->editor(), QStringLiteral("3"));
        QCOMPARE(field.input->text(), QStringLiteral("12.0"));
        QTest::mouseClick(arrow(field.input, 0), Qt::LeftButton);
        QCOMPARE(field.input->text(), QStringLiteral("13.0"));
        QCOMPARE(field.notifier->value(), QStringLiteral("13.0"));
    }

    // Holding the up arrow repeats steps. QTRY polls for up to 3 seconds until the value reaches
    // at least 3. After release, a 600 ms wait, long enough for three more 200 ms steps, must
    // leave the text and the notifier unchanged.
    void heldArrowRepeatsUntilReleased()
    {
        Field field = makeField(InputType::Integer, QStringLiteral("0"));
        QWidget *up = arrow(field.input, 0);
        QTest::mousePress(up, Qt::LeftButton);
        // Recognised as held after a moment, then one step every 200 ms.
        QTRY_VERIFY_WITH_TIMEOUT(field.input->text().toInt() >= 3, 3000);
        QTest::mouseRelease(up, Qt::LeftButton);
        const QString released = field.input->text();
        QTest::qWait(600);
        QCOMPARE(field.input->text(), released);
        QCOMPARE(field.notifier->value(), released);
    }
};

// Generates main for this test object; the .moc include provides the meta-object code for the
// class defined here.
QTEST_MAIN(InputCountWidgetTest)
#include "tst_input_count_widget.moc"
