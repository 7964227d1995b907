/*
 * Data-driven QtTest cases check the number formatting and parsing helpers in DoubleExt and
 * StringExt. Each test slot has a matching _data slot that builds named rows, and QtTest runs the
 * slot once per row, fetching columns by name and type. The toFixed rows fix two-decimal rounding
 * with exact ties going away from zero. The toShortest rows fix shortest round-trip text and where
 * plain notation gives way to exponents. The parsers rows fix which strings count as a double or
 * an int.
 */
#include <zuno_editor/file/template_number_format.h>

#include <QTest>

#include <cmath>
#include <limits>

using namespace zuno::editor;

class TemplateNumberFormatTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void toFixed_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Values that round to zero, including negative zero, are written as a bare "0" without
        // decimals or sign; every other value shows two decimals.
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("one") << 1.0 << "1.00";
        QTest::newRow("ten") << 10.0 << "10.00";
        QTest::newRow("half") << 0.5 << "0.50";
        QTest::newRow("pi-ish") << 3.14159 << "3.14";
        QTest::newRow("12.5") << 12.5 << "12.50";
        QTest::newRow("minus one") << -1.0 << "-1.00";
        QTest::newRow("text read back: 0.51") << 0.51 << "0.51";
        QTest::newRow("text read back: 10.01") << 10.01 << "10.01";
        // An exact binary tie; printf would round to the even digit.
        QTest::newRow("tie 0.125") << 0.125 << "0.13";
        QTest::newRow("tie 0.375") << 0.375 << "0.38";
        QTest::newRow("tie 0.625") << 0.625 << "0.63";
        QTest::newRow("tie 0.875") << 0.875 << "0.88";
        QTest::newRow("tie 2.625") << 2.625 << "2.63";
        QTest::newRow("tie 100.125") << 100.125 << "100.13";
        QTest::newRow("tie 123456.125") << 123456.125 << "123456.13";
        QTest::newRow("negative tie away from zero") << -0.125 << "-0.13";
        QTest::newRow("near tie below: 1.1149999...") << 1.115 << "1.11";
        QTest::newRow("1.005 lies below the tie") << 1.005 << "1.00";
        QTest::newRow("2.675 lies below the tie") << 2.675 << "2.67";
        // Rounds to zero, reads back as zero and is written "0" from the first save on.
        QTest::newRow("tiny") << 1e-320 << "0";
        // 0.0049 rounds to 0.00, so it takes the bare "0" form, and the negative row shows no
        // minus sign is kept.
        QTest::newRow("below a half hundredth") << 0.0049 << "0";
        QTest::newRow("negative, below a half hundredth") << -0.0049 << "0";
        // The nearest double to 0.005 lies slightly above the tie, so it rounds up to 0.01.
        QTest::newRow("a half hundredth") << 0.005 << "0.01";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "NaN";
    }
    void toFixed()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(DoubleExt::toFixed(value), text);
    }

    void toShortest_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Whole numbers keep a ".0" suffix, so the text still reads as a floating-point value.
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("integral") << 40.0 << "40.0";
        QTest::newRow("ninety") << 90.0 << "90.0";
        QTest::newRow("half") << 0.5 << "0.5";
        QTest::newRow("fraction") << 40.55 << "40.55";
        QTest::newRow("negative") << -2.5 << "-2.5";
        QTest::newRow("shortest round trip") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("smallest plain") << 0.000001 << "0.000001";
        // Below 1e-6 the text switches to exponent form with no zero padding, as in "1e-7".
        QTest::newRow("below plain range") << 1e-7 << "1e-7";
        QTest::newRow("below plain range, digits") << 1.5e-7 << "1.5e-7";
        // Up to this magnitude the shortest digits are padded with zeros in plain form; from 1e21
        // on, exponent form with "e+" is used.
        QTest::newRow("largest plain") << 1.2345678901234568e20 << "123456789012345680000.0";
        QTest::newRow("above plain range") << 1e21 << "1e+21";
    }
    void toShortest()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(DoubleExt::toShortest(value), text);
        // Each nonzero row must also parse back to the identical double, showing the text loses
        // nothing.
        if (value != 0) {
            QCOMPARE(text.toDouble(), value);
        }
    }

    void parsers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isDouble");
        QTest::addColumn<double>("asDouble");
        QTest::addColumn<bool>("isInt");
        // An empty string is accepted by both parsers, as a double of 0.0 and as an int.
        QTest::newRow("empty") << "" << true << 0.0 << true;
        QTest::newRow("integer") << "12" << true << 12.0 << true;
        // "1.0" parses as a double but not as an int, even though its fraction is zero.
        QTest::newRow("decimal") << "1.0" << true << 1.0 << false;
        QTest::newRow("negative") << "-0.99" << true << -0.99 << false;
        QTest::newRow("word") << "abc" << false << 0.0 << false;
    }
    void parsers()
    {
        QFETCH(QString, text);
        QFETCH(bool, isDouble);
        QFETCH(double, asDouble);
        QFETCH(bool, isInt);
        const auto d = StringExt::toDouble(text);
        QCOMPARE(d.has_value(), isDouble);
        // The expected value is only compared when parsing succeeded, so rows that fail carry an
        // unused 0.0.
        if (d) {
            QCOMPARE(*d, asDouble);
        }
        QCOMPARE(StringExt::toInt(text).has_value(), isInt);
    }
};

QTEST_GUILESS_MAIN(TemplateNumberFormatTest)
#include "tst_template_number_format.moc"
