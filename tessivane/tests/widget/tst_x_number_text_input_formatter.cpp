/*
 * Tests XNumberTextInputFormatter. The first part is table-driven: pairs of collapsed old and new
 * values go through formatEditUpdate(), and the test checks the resulting text and caret. Two more
 * tests type into an InputTextWidget with a numeric keyboard and read the controller back, to show
 * the same filtering while typing. The table shows the rules: a leading point gets a 0 in front,
 * and blanks are trimmed. Letters, a lone minus, a second point and digits beyond the allowed
 * decimals are refused, which keeps the old text.
 */
#include "widget_test_util.h"
#include "widget/formatted_line_edit.h"
#include "widget/input_text_widget.h"
#include "widget/text_editing_controller.h"
#include "widget/x_number_text_input_formatter.h"

#include <QTest>

using namespace tessivane;
using namespace widget_test;

class XNumberTextInputFormatterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the allowed decimals, the old text and caret, the edited text and caret, and
    // the text and caret expected back.
    void formatEditUpdate_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<int>("oldCaret");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<int>("newCaret");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("caret");

        // The added 0 also moves the caret one step: "." with caret 1 becomes "0." with caret 2.
        QTest::newRow("lone point") << 2 << "" << 0 << "." << 1 << "0." << 2;
        QTest::newRow("leading point") << 2 << "5" << 0 << ".5" << 1 << "0.5" << 2;
        QTest::newRow("third decimal refused") << 2 << "1.23" << 4 << "1.234" << 5 << "1.23" << 4;
        QTest::newRow("letters refused") << 2 << "" << 0 << "abc" << 3 << "" << 0;
        QTest::newRow("emptied") << 2 << "7" << 1 << "" << 0 << "" << 0;
        QTest::newRow("negative accepted") << 2 << "-1." << 3 << "-1.5" << 4 << "-1.5" << 4;
        QTest::newRow("lone minus refused") << 2 << "" << 0 << "-" << 1 << "" << 0;
        // " 12 " with caret 4 comes back as "12" with caret 2, at the end of the trimmed text.
        QTest::newRow("blanks trimmed") << 2 << "" << 0 << " 12 " << 4 << "12" << 2;
        QTest::newRow("second point refused") << 3 << "1.5" << 3 << "1.5." << 4 << "1.5" << 3;
        // A refused edit returns the old value including its caret. Here that is 1, not the 2 of
        // the edit.
        QTest::newRow("refusal keeps caret at end of old selection") << 2 << "1.25" << 1 << "1x.25" << 2 << "1.25" << 1;
        QTest::newRow("three decimals allowed") << 3 << "0.12" << 4 << "0.125" << 5 << "0.125" << 5;
        QTest::newRow("fourth decimal refused") << 3 << "0.125" << 5 << "0.1256" << 6 << "0.125" << 5;
    }

    void formatEditUpdate()
    {
        QFETCH(int, decimals);
        QFETCH(QString, oldText);
        QFETCH(int, oldCaret);
        QFETCH(QString, newText);
        QFETCH(int, newCaret);
        QFETCH(QString, shown);
        QFETCH(int, caret);
        const XNumberTextInputFormatter formatter(decimals);
        const TextEditingValue result = formatter.formatEditUpdate(
            TextEditingValue::collapsed(oldText, oldCaret), TextEditingValue::collapsed(newText, newCaret));
        QCOMPARE(result.text, shown);
        // Both selection ends are checked, so the result must be a collapsed caret, not a
        // selection.
        QCOMPARE(result.selectionBase, caret);
        QCOMPARE(result.selectionExtent, caret);
    }

    // The decimal keyboard of the plain text input runs the same filter with three decimals
    // while the user types.
    void decimalFieldWhileTyping()
    {
        QWidget window;
        TextEditingController controller;
        QStringList changes;
        auto *input = new InputTextWidget(false,
                                          {},
                                          KeyboardType::number(false, true),
                                          12,
                                          false,
                                          [&changes](const QString &text) { changes.append(text); },
                                          QSize(120, 25),
                                          &controller,
                                          {},
                                          &window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        input->editor()->setFocus();
        // The point goes through the same filter as in the table, so the controller holds "0." and
        // the cursor sits after the point.
        QTest::keyClicks(input->editor(), QStringLiteral("."));
        QCOMPARE(controller.text(), QStringLiteral("0."));
        QCOMPARE(input->editor()->cursorPosition(), 2);
        // With three decimals, "4" is refused and the text stops at "0.123". The callback's last
        // report matches what was kept.
        QTest::keyClicks(input->editor(), QStringLiteral("1234"));
        QCOMPARE(controller.text(), QStringLiteral("0.123"));
        QCOMPARE(changes.last(), QStringLiteral("0.123"));
    }

    void digitsKeyboardFiltersLetters()
    {
        QWidget window;
        TextEditingController controller;
        // KeyboardType::number() with no arguments is checked here with digits only.
        auto *input = new InputTextWidget(false, {}, KeyboardType::number(), 12, false, {}, QSize(120, 25),
                                          &controller, {}, &window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        input->editor()->setFocus();
        // Both the letter and the point are refused, so only the two digits remain.
        QTest::keyClicks(input->editor(), QStringLiteral("4a.2"));
        QCOMPARE(controller.text(), QStringLiteral("42"));
    }
};

QTEST_MAIN(XNumberTextInputFormatterTest)
#include "tst_x_number_text_input_formatter.moc"
