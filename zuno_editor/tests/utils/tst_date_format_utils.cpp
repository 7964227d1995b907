/*
 * Checks DateFormatUtils::format against patterns in English and Chinese. Each row is formatted
 * from 2024-03-05 14:07:09 held three ways: in local time, at +8 hours and at -5 hours. All three
 * must give the expected text.
 */
#include <zuno_editor/utils/date_format_utils.h>

#include <QTest>
#include <QTimeZone>

using namespace zuno::editor;

class DateFormatUtilsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void format_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<QString>("expected");
        const auto en = QLocale::English;
        const auto zh = QLocale::Chinese;
        QTest::newRow("default pattern") << "yyyy/MM/dd HH:mm:ss" << en << "2024/03/05 14:07:09";
        // Single letters drop the padding, so the month and day show as 3 and 5, and the minutes
        // and seconds as 7 and 9.
        QTest::newRow("short fields") << "y-M-d H:m:s" << zh << "2024-3-5 14:7:9";
        // 14:07 in 12-hour form: hh pads 2 to 02, and a gives PM.
        QTest::newRow("12-hour") << "hh:mm a" << en << "02:07 PM";
        QTest::newRow("month name") << "MMM d, yyyy" << en << "Mar 5, 2024";
        QTest::newRow("weekday en") << "EEEE" << en << "Tuesday";
        QTest::newRow("weekday zh") << "EEEE" << zh << QString::fromUtf16(u"\u661F\u671F\u4E8C");
        QTest::newRow("quoted zh")
            << QString::fromUtf16(u"yyyy\u5E74MM\u6708dd\u65E5") << zh
            << QString::fromUtf16(u"2024\u5E7403\u670805\u65E5");
        // Text in quotes is kept as a literal, so 'T' prints T without the quotes.
        QTest::newRow("quoted literal") << "'T'HH" << en << "T14";
    }
    // Patterns are CLDR patterns; the wall-clock time of the value is what shows, in any zone.
    void format()
    {
        QFETCH(QString, pattern);
        QFETCH(QLocale::Language, language);
        QFETCH(QString, expected);
        for (const QDateTime &dt :
             {QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::LocalTime),
              QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone(8 * 3600)),
              QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone(-5 * 3600))}) {
            QCOMPARE(DateFormatUtils::format(dt, pattern, QLocale(language)), expected);
        }
    }
};

QTEST_GUILESS_MAIN(DateFormatUtilsTest)
#include "tst_date_format_utils.moc"
