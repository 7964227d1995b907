/*
 * Checks the text and JSON forms of `DataSource`, reading it back from JSON, and the errors that
 * reading raises. It also checks the defaults that `initializeDataSource` gives a serial number,
 * how `getUpdatedDataSource` switches the type, and what `toString` prints. Each `_data` slot
 * fills QTest rows that its test slot fetches one row at a time. No state is shared between slots.
 */
#include <zuno_editor/exception/editor_exception.h>
#include <zuno_editor/public/data_source.h>

#include <QJsonDocument>
#include <QTest>

using namespace zuno::editor;

// `addColumn<DataSource>` and `QFETCH(DataSource, ...)` store the value in the test data table,
// which needs it to be a declared metatype.
Q_DECLARE_METATYPE(zuno::editor::DataSource)

namespace {

// Invalid JSON or a top-level array yields a null document, so this returns an empty object rather
// than failing.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

class DataSourceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // There is one row for each type value 0 through 3. Each expected text lists all fifteen
    // members in the same order, with "" and 0 for members that were never set.
    void jsonText_data()
    {
        QTest::addColumn<DataSource>("source");
        QTest::addColumn<QString>("json");
        QTest::newRow("normal")
            << DataSource::initializeDataSource(TextDataSourceType::Normal, QStringLiteral("A\"b\\"))
            << "{\"type\":0,\"textValue\":\"A\\\"b\\\\\",\"cellValue\":\"\",\"tableName\":\"\",\"columnName\":\"\",\"querySql\":\"\",\"connectionStr\":\"\",\"excelLocalPath\":\"\",\"startValue\":\"\",\"serializeValue\":\"\",\"addedValue\":\"\",\"quantity\":\"\",\"sequenceType\":0,\"elementId\":\"\",\"elementValue\":\"\"}";
        QTest::newRow("sql")
            << DataSource{.type = TextDataSourceType::Sql,
                          .cellValue = QStringLiteral("x"),
                          .tableName = QStringLiteral("Sheet1"),
                          .columnName = QStringLiteral("name"),
                          .querySql = QStringLiteral("select name\nfrom t"),
                          .connectionStr = QStringLiteral("/tmp/a.xlsx"),
                          .excelLocalPath = QStringLiteral("/tmp/b.xlsx")}
            << "{\"type\":1,\"textValue\":\"\",\"cellValue\":\"x\",\"tableName\":\"Sheet1\",\"columnName\":\"name\",\"querySql\":\"select name\\nfrom t\",\"connectionStr\":\"/tmp/a.xlsx\",\"excelLocalPath\":\"/tmp/b.xlsx\",\"startValue\":\"\",\"serializeValue\":\"\",\"addedValue\":\"\",\"quantity\":\"\",\"sequenceType\":0,\"elementId\":\"\",\"elementValue\":\"\"}";
        // `initializeDataSource` fills startValue, serializeValue and addedValue with "0" and
        // quantity with "1". `copyWith` then changes only sequenceType, and Base36 is written as
        // 3.
        QTest::newRow("serial")
            << DataSource::initializeDataSource(TextDataSourceType::SerialNumber, {})
                   .copyWith({.sequenceType = SequenceType::Base36})
            << "{\"type\":2,\"textValue\":\"\",\"cellValue\":\"\",\"tableName\":\"\",\"columnName\":\"\",\"querySql\":\"\",\"connectionStr\":\"\",\"excelLocalPath\":\"\",\"startValue\":\"0\",\"serializeValue\":\"0\",\"addedValue\":\"0\",\"quantity\":\"1\",\"sequenceType\":3,\"elementId\":\"\",\"elementValue\":\"\"}";
        QTest::newRow("element value, non-ASCII and control characters")
            << DataSource{.type = TextDataSourceType::ElementValue,
                          .elementId = QStringLiteral("123"),
                          .elementValue = QString::fromUtf16(u"\u4E2D\t\x01")}
            << (QStringLiteral("{\"type\":3,\"textValue\":\"\",\"cellValue\":\"\",\"tableName\":\"\",\"columnName\":\"\",\"querySql\":\"\",\"connectionStr\":\"\",\"excelLocalPath\":\"\",\"startValue\":\"\",\"serializeValue\":\"\",\"addedValue\":\"\",\"quantity\":\"\",\"sequenceType\":0,\"elementId\":\"123\",\"elementValue\":\"")
                + QChar(0x4E2D) + QStringLiteral("\\t\\u0001\"}"));
    }
    // Member order is fixed and the text is compact; a JSON parser must read back the same source.
    void jsonText()
    {
        QFETCH(DataSource, source);
        QFETCH(QString, json);
        // The exact string is compared, so member order and compact spacing both count.
        QCOMPARE(source.toJsonString(), json);
        const QJsonObject parsed = QJsonDocument::fromJson(json.toUtf8()).object();
        // The parsed text must equal `toJson()`, so the string form and the object form cannot
        // drift apart.
        QCOMPARE(parsed, source.toJson());
        QCOMPARE(DataSource::fromJson(parsed), source);
    }

    // A missing member reads as its default: type Normal (0) and sequenceType Base10.
    void emptyObjectReadsAsEmptyFixedText()
    {
        const DataSource s = DataSource::fromJson(QJsonObject{});
        QCOMPARE(s, DataSource{});
        QCOMPARE(s.type, TextDataSourceType::Normal);
        QCOMPARE(s.sequenceType, SequenceType::Base10);
        // A null member reads like a missing one, and an unknown member such as "other" is
        // ignored.
        const DataSource nulls =
            DataSource::fromJson(parse("{\"type\":null,\"textValue\":null,\"other\":[1]}"));
        QCOMPARE(nulls, DataSource{});
        // Members that are present are read even when every other member is missing.
        const DataSource serial = DataSource::fromJson(parse("{\"type\":2,\"sequenceType\":3}"));
        QCOMPARE(serial.type, TextDataSourceType::SerialNumber);
        QCOMPARE(serial.sequenceType, SequenceType::Base36);
    }

    // isRange picks the exception expected. A JSON value of the wrong kind raises TypeError, and a
    // number outside 0..3 raises RangeError.
    void readErrors_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("isRange");
        QTest::addColumn<QString>("message");
        // "2" is a type error even though 2 lies in range: only a JSON number is taken.
        QTest::newRow("type as text") << "{\"type\":\"2\"}" << false
                                      << "DataSource member \"type\" is not an integer";
        // 1.5 counts as a type error, not a range error, because it is not a whole number.
        QTest::newRow("fractional type") << "{\"type\":1.5}" << false
                                         << "DataSource member \"type\" is not an integer";
        QTest::newRow("number as text") << "{\"textValue\":5}" << false
                                        << "DataSource member \"textValue\" is not a text";
        QTest::newRow("bool as text") << "{\"elementValue\":true}" << false
                                      << "DataSource member \"elementValue\" is not a text";
        QTest::newRow("type 4") << "{\"type\":4}" << true
                                << "Invalid value for \"type\": Not in inclusive range 0..3: 4";
        QTest::newRow("negative sequence")
            << "{\"sequenceType\":-1}" << true
            << "Invalid value for \"sequenceType\": Not in inclusive range 0..3: -1";
        // 1e300 passes the integer check but fails the range check. The message prints it as a
        // double, not as a truncated integer.
        QTest::newRow("huge type")
            << "{\"type\":1e300}" << true
            << "Invalid value for \"type\": Not in inclusive range 0..3: 1.0000000000000001e+300";
    }
    void readErrors()
    {
        QFETCH(QString, json);
        QFETCH(bool, isRange);
        QFETCH(QString, message);
        const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
        // If nothing is thrown, `QFAIL` ends the row. An exception of any other type escapes both
        // catch blocks and fails the test.
        try {
            DataSource::fromJson(object);
            QFAIL("no error");
        } catch (const RangeError &e) {
            QVERIFY(isRange);
            QCOMPARE(e.message(), message);
        } catch (const TypeError &e) {
            QVERIFY(!isRange);
            QCOMPARE(e.message(), message);
        }
    }

    void initializeSerialDefaults()
    {
        const DataSource s =
            DataSource::initializeDataSource(TextDataSourceType::SerialNumber, QString());
        QCOMPARE(s.startValue, QStringLiteral("0"));
        QCOMPARE(s.serializeValue, QStringLiteral("0"));
        QCOMPARE(s.addedValue, QStringLiteral("0"));
        QCOMPARE(s.quantity, QStringLiteral("1"));
        QCOMPARE(s.sequenceType, SequenceType::Base10);
        QVERIFY(s.textValue.isEmpty());

        // The fourth argument lands in serializeValue and the sixth in quantity. Both stay text,
        // so "0098" keeps its leading zeros.
        const DataSource given = DataSource::initializeDataSource(
            TextDataSourceType::SerialNumber, QString(), {}, QStringLiteral("0098"),
            QStringLiteral("2"), QStringLiteral("10"));
        QCOMPARE(given.serializeValue, QStringLiteral("0098"));
        QCOMPARE(given.quantity, QStringLiteral("10"));
    }

    // Switching the type replaces only that type's fields; the former type's values stay.
    void updatedKeepsOtherFields()
    {
        const DataSource sql{.type = TextDataSourceType::Sql,
                             .cellValue = QStringLiteral("c"),
                             .tableName = QStringLiteral("t"),
                             .columnName = QStringLiteral("col"),
                             .querySql = QStringLiteral("q"),
                             .connectionStr = QStringLiteral("conn"),
                             .sequenceType = SequenceType::Base16};
        // Moving from Sql to Normal sets only type and textValue. The Sql members remain, as the
        // comparison with `copyWith` shows.
        const DataSource normal = sql.getUpdatedDataSource(TextDataSourceType::Normal,
                                                           QStringLiteral("fixed"));
        QCOMPARE(normal, sql.copyWith({.type = TextDataSourceType::Normal,
                                       .textValue = QStringLiteral("fixed")}));

        // Unlike `initializeDataSource`, this switch does not fill the serial defaults "0" and
        // "1". The counters stay empty, and sequenceType and cellValue carry over.
        const DataSource serial = sql.getUpdatedDataSource(TextDataSourceType::SerialNumber, {});
        QCOMPARE(serial.type, TextDataSourceType::SerialNumber);
        QVERIFY(serial.startValue.isEmpty());
        QVERIFY(serial.serializeValue.isEmpty());
        QVERIFY(serial.addedValue.isEmpty());
        QVERIFY(serial.quantity.isEmpty());
        QCOMPARE(serial.sequenceType, SequenceType::Base16);
        QCOMPARE(serial.cellValue, QStringLiteral("c"));
    }

    void unsupportedType()
    {
        // 9 matches no enumerator, so both entry points must reject it.
        const auto bogus = static_cast<TextDataSourceType>(9);
        QVERIFY_THROWS_EXCEPTION(ArgumentError, DataSource::initializeDataSource(bogus, {}));
        try {
            DataSource{}.getUpdatedDataSource(bogus, {});
            QFAIL("no error");
        } catch (const ArgumentError &e) {
            // The message names the raw number after the enum name.
            QCOMPARE(e.message(), QStringLiteral("Unsupported data source type: TextDataSourceType.9"));
        }
    }

    void textForm()
    {
        const DataSource s{.type = TextDataSourceType::Sql,
                           .textValue = QStringLiteral("a"),
                           .tableName = QStringLiteral("t"),
                           .columnName = QStringLiteral("c"),
                           .connectionStr = QStringLiteral("secret"),
                           .addedValue = QStringLiteral("1"),
                           .quantity = QStringLiteral("3")};
        // The text shows type, textValue, tableName, columnName, quantity and addedValue, in that
        // order. connectionStr is set but does not appear, and empty members are left out.
        QCOMPARE(s.toString(), QStringLiteral("DataSource{type: TextDataSourceType.sql, textValue: a, "
                                              "tableName: t, columnName: c, quantity: 3, addedValue: 1}"));
    }
};

// The tests need no widgets, so a GUI-less application object is enough.
QTEST_GUILESS_MAIN(DataSourceTest)
#include "tst_data_source.moc"
