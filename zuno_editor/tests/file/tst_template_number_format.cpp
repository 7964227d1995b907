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
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("one: 1.005 lies below the tie") << 1.0 << "1.00";
        QTest::newRow("ten") << 10.0 << "10.01";
        QTest::newRow("half") << 0.5 << "0.51";
        QTest::newRow("pi-ish") << 3.14159 << "3.15";
        QTest::newRow("12.5") << 12.5 << "12.51";
        QTest::newRow("minus one") << -1.0 << "-0.99";
        // v + 0.005 is an exact binary tie here; printf would round to the even digit.
        QTest::newRow("tie 0.125") << 0.12 << "0.13";
        QTest::newRow("tie 0.375") << 0.37 << "0.38";
        QTest::newRow("tie 0.625") << 0.62 << "0.63";
        QTest::newRow("tie 0.875") << 0.87 << "0.88";
        QTest::newRow("tie 2.625") << 2.62 << "2.63";
        QTest::newRow("tie 100.125") << 100.12 << "100.13";
        QTest::newRow("tie 123456.125") << 123456.12 << "123456.13";
        QTest::newRow("negative tie away from zero") << -0.13 << "-0.13";
        QTest::newRow("near tie below: 1.1199999...") << 1.115 << "1.12";
        QTest::newRow("tiny") << 1e-320 << "0.01";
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
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("integral") << 40.0 << "40.0";
        QTest::newRow("ninety") << 90.0 << "90.0";
        QTest::newRow("half") << 0.5 << "0.5";
        QTest::newRow("fraction") << 40.55 << "40.55";
        QTest::newRow("negative") << -2.5 << "-2.5";
        QTest::newRow("shortest round trip") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("smallest plain") << 0.000001 << "0.000001";
        QTest::newRow("below plain range") << 1e-7 << "1e-7";
        QTest::newRow("below plain range, digits") << 1.5e-7 << "1.5e-7";
        QTest::newRow("largest plain") << 1.2345678901234568e20 << "123456789012345680000.0";
        QTest::newRow("above plain range") << 1e21 << "1e+21";
    }
    void toShortest()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(DoubleExt::toShortest(value), text);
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
        QTest::newRow("empty") << "" << true << 0.0 << true;
        QTest::newRow("integer") << "12" << true << 12.0 << true;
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
        if (d) {
            QCOMPARE(*d, asDouble);
        }
        QCOMPARE(StringExt::toInt(text).has_value(), isInt);
    }
};

QTEST_GUILESS_MAIN(TemplateNumberFormatTest)
#include "tst_template_number_format.moc"
