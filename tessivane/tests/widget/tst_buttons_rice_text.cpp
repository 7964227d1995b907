/*
 * Qt Test cases for the rich text widget and several button widgets, run as one QObject whose
 * private slots QTest calls in turn. The parts cases feed a table of sentences and link texts
 * through RiceTextWidget::buildParts and compare a flattened string built by describe, so each row
 * spells out the expected split. The remaining cases build real widgets, show them and drive them
 * with synthetic mouse clicks, enter events or size queries. Callback runs are counted in local
 * integers that the lambdas capture by reference.
 */
#include "widget_test_util.h"
#include "widget/button_icon_text_primary_widget.h"
#include "widget/button_icon_text_widget.h"
#include "widget/button_line_widget.h"
#include "widget/button_primary_widget.h"
#include "widget/button_text_widget.h"
#include "widget/rice_text_widget.h"
#include "widget/widget_colors.h"

#include <QTest>

using namespace tessivane;
using namespace widget_test;

class ButtonsRiceTextTest : public QObject
{
    Q_OBJECT

private:
    // Flattens parts into one comparable string by joining each part's text with '|' and wrapping
    // a ContentLink part in angle brackets. For example, a plain part "abc", a link "LINK" and an
    // empty plain part give "abc|<LINK>|". A leading or trailing '|' in an expected row therefore
    // means buildParts emits an empty plain part before a link at the start or after a link at the
    // end.
    static QString describe(const RiceTextParts &parts)
    {
        QStringList out;
        for (const auto &part : parts) {
            // Only the runtime type tells a link from plain text here, so a null cast result marks
            // a plain part.
            const bool link = dynamic_cast<const ContentLink *>(part.get()) != nullptr;
            out.append(link ? QLatin1Char('<') + part->text + QLatin1Char('>') : part->text);
        }
        return out.join(QLatin1Char('|'));
    }

private Q_SLOTS:
    // Each row gives the sentence, the link texts in order and the expected describe output. A
    // repeated word links each occurrence in turn. A link whose text appears only before the
    // previous match, as "alpha" after "beta", yields no link part at all.
    void parts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QString>("parts");

        QTest::newRow("two links") << "Please read and agree to Terms and Privacy first"
                                   << QStringList{"Terms", "Privacy"}
                                   << "Please read and agree to |<Terms>| and |<Privacy>| first";
        QTest::newRow("no links") << "Plain sentence" << QStringList{} << "Plain sentence";
        QTest::newRow("first occurrence after the previous link")
            << "go to go now" << QStringList{"go", "go"} << "|<go>| to |<go>| now";
        QTest::newRow("a later link first skips the earlier one")
            << "alpha beta" << QStringList{"beta", "alpha"} << "alpha |<beta>|";
        // The link differs from the sentence only by its capital C, and the row expects the whole
        // sentence back as one plain part.
        QTest::newRow("letter case must match")
            << "No content, come and create your label" << QStringList{"Come and create your label"}
            << "No content, come and create your label";
        QTest::newRow("link at the end") << "abcLINK" << QStringList{"LINK"} << "abc|<LINK>|";
    }

    void parts()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, links);
        QFETCH(QString, parts);
        // Links get empty actions because only their texts matter for splitting.
        ContentLinks contentLinks;
        for (const QString &link : links) {
            contentLinks.append(std::make_shared<ContentLink>(link, std::function<void()>{}));
        }
        QCOMPARE(describe(RiceTextWidget::buildParts(text, contentLinks)), parts);
    }

    // The click lands 4 pixels past the advance of "Read the ", so it falls inside "Terms" on the
    // first line. The advance is measured with the same 14 point style resolved against the widget
    // font. A click at x 3 falls on "Read" and must leave the count at 1.
    void tapOnLinkRunsItsAction()
    {
        int opened = 0;
        const TextStyleBuilder &styles = TextStyleBuilder::instance();
        RiceTextWidget widget(Qt::AlignLeft, QStringLiteral("Read the Terms now"), styles.build(14),
                              styles.build(14, {.color = WidgetColors::primary()}),
                              {std::make_shared<ContentLink>(QStringLiteral("Terms"), [&] { ++opened; })});
        widget.resize(300, 40);
        widget.show();
        const QFontMetrics metrics(styles.build(14).font(widget.font()));
        const int linkX = metrics.horizontalAdvance(QStringLiteral("Read the ")) + 4;
        QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(linkX, metrics.height() / 2));
        QCOMPARE(opened, 1);
        QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(3, metrics.height() / 2));
        QCOMPARE(opened, 1);
    }

    // A run of 400 'w' characters at width 200 would take many lines, yet heightForWidth may not
    // exceed two line spacings plus 2 pixels of slack, so the widget must hold the text to two
    // lines.
    void longSentenceKeepsToTwoLines()
    {
        const TextStyleBuilder &styles = TextStyleBuilder::instance();
        RiceTextWidget widget(Qt::AlignLeft, QString(400, QLatin1Char('w')), styles.build(12), styles.build(12), {});
        const QFontMetrics metrics(styles.build(12).font(widget.font()));
        QVERIFY(widget.heightForWidth(200) <= 2 * metrics.lineSpacing() + 2);
    }

    // Each of the three buttons is clicked once, and only the enabled one may count. The primary
    // button built with a trailing false stays inert, and the line button with an empty action
    // reports itself disabled.
    void disabledButtonsIgnorePresses()
    {
        int pressed = 0;
        ButtonPrimaryWidget disabled(QStringLiteral("Print"), [&] { ++pressed; }, 80, 28, 10, false);
        ButtonLineWidget noAction(QStringLiteral("Cancel"), {}, 80, 28);
        ButtonPrimaryWidget enabled(QStringLiteral("Print"), [&] { ++pressed; }, 80, 28);
        for (QWidget *button : {static_cast<QWidget *>(&disabled), static_cast<QWidget *>(&noAction),
                                static_cast<QWidget *>(&enabled)}) {
            button->show();
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QCOMPARE(pressed, 1);
        // Disabling keeps the requested 80 by 28 size.
        QCOMPARE(disabled.size(), QSize(80, 28));
        // The disabled fill is the primary colour at 40 % over white.
        QCOMPARE(enabled.grab().toImage().pixelColor(4, 4), WidgetColors::primary());
        // Pixel (4,4) samples the fill. The disabled one must be a light tint whose red is above
        // 100 and whose blue is above its red.
        const QColor faint = disabled.grab().toImage().pixelColor(4, 4);
        QVERIFY(faint.red() > 100 && faint.blue() > faint.red());
        QVERIFY(!noAction.isEnabled());
    }

    // The plain icon button paints its given white background until an enter event arrives, then
    // the hover colour. A click on each button must run its own callback once.
    void iconButtonsTintUnderThePointer()
    {
        int taps = 0;
        ButtonIconTextWidget plain(QStringLiteral("add.svg"), QStringLiteral("New"), Qt::white, [&] { ++taps; });
        ButtonIconTextPrimaryWidget primary(QStringLiteral("upload.svg"), QStringLiteral("Upload"), QSize(14, 14), 9,
                                            [&] { ++taps; });
        plain.show();
        primary.show();
        // A point at x 3 and half the height sits near the left edge, inside the painted
        // background.
        const QPoint inside(3, plain.height() / 2);
        QCOMPARE(plain.grab().toImage().pixelColor(inside), QColor(Qt::white));
        // The enter event is sent directly so hover changes without a real pointer; its three
        // points are the local, scene and global positions.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&plain, &enter);
        QCOMPARE(plain.grab().toImage().pixelColor(inside), WidgetColors::iconButtonHover());
        QTest::mouseClick(&plain, Qt::LeftButton);
        QTest::mouseClick(&primary, Qt::LeftButton);
        QCOMPARE(taps, 2);

        // The text button gets its own counter, so its single click is checked apart from the icon
        // buttons.
        int textTaps = 0;
        ButtonTextWidget text(QStringLiteral("Sign up"), TextStyleBuilder::instance().build(12), [&] { ++textTaps; });
        text.show();
        QTest::mouseClick(&text, Qt::LeftButton);
        QCOMPARE(textTaps, 1);
    }
};

QTEST_MAIN(ButtonsRiceTextTest)
#include "tst_buttons_rice_text.moc"
