/*
 * Drives the text inputs with real key and mouse events in an active window and records the
 * callbacks they make. For the search box, the single-line input, the form fields and the
 * three-line form it checks what reaches their callbacks and in what order. It also checks whether
 * text passes from the controller or notifier into the editor and back, and when the editor takes
 * or gives up the focus. The shared Window gives each test an active top-level window holding a
 * second line edit besides the input under test.
 */
#include "widget_test_util.h"
#include "widget/formatted_line_edit.h"
#include "widget/input_form_widget.h"
#include "widget/input_text_form_widget.h"
#include "widget/input_text_widget.h"
#include "widget/input_value_notifier.h"
#include "widget/search_input_widget.h"
#include "widget/text_editing_controller.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace tessivane;
using namespace widget_test;

namespace {

/// A shown, active window for the inputs under test.
struct Window
{
    QWidget widget;
    QLineEdit *other;
    Window()
        : other(new QLineEdit(&widget))
    {
        // Focus checks need an active window, so the constructor shows the window and waits for it
        // to become active; the wait's result is ignored.
        widget.resize(400, 200);
        other->move(0, 150);
        widget.show();
        widget.activateWindow();
        (void) QTest::qWaitForWindowActive(&widget);
    }
};

} // namespace

class TextInputsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchCallbackOrder_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("reported");

        // Each keystroke is reported at once; a search is asked for only at the end.
        QTest::newRow("enter") << "ab" << "enter"
                               << QStringList{"changed:a", "changed:ab", "changed:ab", "search"};
        // The search button, like Enter, reports the current text once more before asking for a
        // search.
        QTest::newRow("search button repeats the same text")
            << "ab" << "searchButton" << QStringList{"changed:a", "changed:ab", "changed:ab", "search"};
        // The clear button reports the empty text instead, then asks for a search.
        QTest::newRow("clear reports the empty text, then searches")
            << "ab" << "clearButton" << QStringList{"changed:a", "changed:ab", "changed:", "search"};
        // On an empty box only the repeated report and the search come through.
        QTest::newRow("search on an empty box") << "" << "searchButton" << QStringList{"changed:", "search"};
    }

    void searchCallbackOrder()
    {
        QFETCH(QString, typed);
        QFETCH(QString, action);
        QFETCH(QStringList, reported);
        Window window;
        QStringList log;
        auto *search = new SearchInputWidget(
            QSize(200, 30),
            QStringLiteral("search"),
            [&log](const QString &text) { log.append(QStringLiteral("changed:") + text); },
            [&log] { log.append(QStringLiteral("search")); },
            &window.widget);
        search->show();
        // The clear button is hidden while the box is empty and appears once text has been typed.
        QVERIFY(!search->clearButton()->isVisible());
        search->editor()->setFocus();
        QTest::keyClicks(search->editor(), typed);
        QCOMPARE(search->clearButton()->isVisible(), !typed.isEmpty());
        if (action == QLatin1String("enter")) {
            QTest::keyClick(search->editor(), Qt::Key_Return);
        } else if (action == QLatin1String("searchButton")) {
            QTest::mouseClick(search->searchButton(), Qt::LeftButton);
        } else {
            QTest::mouseClick(search->clearButton(), Qt::LeftButton);
            // Clearing empties the box and hides the button again.
            QVERIFY(!search->clearButton()->isVisible());
            QCOMPARE(search->text(), QString());
        }
        QCOMPARE(log, reported);
    }

    void inputTextReportsCaretMovesAndEnter()
    {
        Window window;
        TextEditingController controller(QStringLiteral("abc"));
        QStringList log;
        auto *input = new InputTextWidget(
            false, {}, KeyboardType::text(), 12, false,
            [&log](const QString &text) { log.append(text); }, QSize(150, 25), &controller,
            [&log, &controller] { log.append(QStringLiteral("submit:") + controller.text()); },
            &window.widget);
        input->show();
        QCOMPARE(input->editor()->text(), QStringLiteral("abc"));
        input->editor()->setFocus();
        // Moving the caret reports the unchanged text; the X typed next is inserted at the caret,
        // between b and c.
        QTest::keyClick(input->editor(), Qt::Key_Left);
        QCOMPARE(log, QStringList{"abc"}); // the caret moved; the same text is told again
        QTest::keyClick(input->editor(), Qt::Key_X);
        QCOMPARE(controller.text(), QStringLiteral("abxc"));
        // Return takes the focus from the editor and calls submit, which reads the controller's
        // text.
        QTest::keyClick(input->editor(), Qt::Key_Return);
        QVERIFY(!input->editor()->hasFocus());
        QCOMPARE(log.last(), QStringLiteral("submit:abxc"));
        // The owner's own change reaches the field and the callback.
        controller.setText(QStringLiteral("new"));
        QCOMPARE(input->editor()->text(), QStringLiteral("new"));
        QCOMPARE(log.last(), QStringLiteral("new"));
    }

    void autofocus_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("editable takes the focus") << false;
        QTest::newRow("read-only never does") << true;
    }

    void autofocus()
    {
        QFETCH(bool, readOnly);
        Window window;
        TextEditingController controller;
        auto *input = new InputTextWidget(readOnly, {}, KeyboardType::text(), 10, true, {}, QSize(150, 25),
                                          &controller, {}, &window.widget);
        input->show();
        QVERIFY(!input->editor()->hasFocus());
        // The editor does not take the focus when shown. After a 1.3-second wait it has the focus,
        // unless it is read-only.
        QTest::qWait(1300);
        QCOMPARE(input->editor()->hasFocus(), !readOnly);
    }

    void formFieldLoadsOnceUnlessAsked()
    {
        Window window;
        InputValueNotifier notifier(QStringLiteral("first"));
        // The field reads the notifier's value when built and ignores later values until a new
        // refresh key is set.
        auto *field = new InputTextFormWidget(QSize(200, 30), 1, false, &notifier, false, {}, {}, &window.widget);
        QCOMPARE(field->text(), QStringLiteral("first"));
        notifier.setValue(QStringLiteral("second"));
        QCOMPARE(field->text(), QStringLiteral("first"));
        field->setRefreshKey(QStringLiteral("k1"));
        QCOMPARE(field->text(), QStringLiteral("second"));

        // Built with true after the notifier where the first field had false, this field follows
        // every new value. Built with 3 where the first had 1, it edits in a QPlainTextEdit.
        auto *always = new InputTextFormWidget(QSize(200, 60), 3, false, &notifier, true, {}, {}, &window.widget);
        notifier.setValue(QStringLiteral("third"));
        QCOMPARE(always->text(), QStringLiteral("third"));
        QVERIFY(qobject_cast<QPlainTextEdit *>(always->editor()) != nullptr);
    }

    void formFieldPublishesEdits()
    {
        Window window;
        InputValueNotifier notifier;
        auto *field = new InputTextFormWidget(QSize(200, 30), 1, false, &notifier, false, {}, {}, &window.widget);
        field->show();
        field->editor()->setFocus();
        QTest::keyClicks(field->editor(), QStringLiteral("name"));
        // Each keystroke is written back to the notifier, so it ends up holding the typed text.
        QCOMPARE(notifier.value(), QStringLiteral("name"));
    }

    void threeLineFieldReportsOnlyUserEdits()
    {
        Window window;
        TextEditingController controller(QStringLiteral("start"));
        QStringList log;
        auto *form = new InputFormWidget(QSize(240, 70), &controller,
                                         [&log](const QString &text) { log.append(text); }, &window.widget);
        form->show();
        QCOMPARE(form->editor()->toPlainText(), QStringLiteral("start"));
        // Text set through the controller reaches the editor but is not passed to the callback.
        controller.setText(QStringLiteral("by owner"));
        QVERIFY(log.isEmpty());
        form->editor()->setFocus();
        form->editor()->moveCursor(QTextCursor::End);
        // A character typed at the end reports the whole text once and is written back to the
        // controller.
        QTest::keyClicks(form->editor(), QStringLiteral("!"));
        QCOMPARE(log, QStringList{"by owner!"});
        QCOMPARE(controller.text(), QStringLiteral("by owner!"));
    }
};

QTEST_MAIN(TextInputsTest)
#include "tst_text_inputs.moc"
