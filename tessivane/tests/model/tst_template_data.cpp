/*
 * Tests how TemplateData reads one item of a service reply, how it writes its size in millimetres
 * or inches, and how copyWith makes a new record from a stored one. Each fixture is a JSON text
 * written with single quotes. jsonBytes turns those quotes into double quotes, parse reads the
 * result, and TemplateData::fromJson builds the record. Most slots come in pairs: the _data slot
 * fills named columns, and the test slot reads them with QFETCH and QTEST. Reading errors are
 * checked by catching ParseException and looking for the quoted member name in its message.
 */
#include "exception/app_exception.h"
#include "model/entity/template_data.h"
#include "util/string_util.h"

#include <QJsonDocument>
#include <QTest>

using namespace tessivane;

namespace {

// JSON written with single quotes, which read better inside C++ strings.
QByteArray jsonBytes(const char *json)
{
    // Every single quote is replaced, so a fixture cannot hold a literal apostrophe inside a
    // value: {'id':1} becomes {"id":1}.
    return QByteArray(json).replace('\'', '"');
}

QJsonObject parse(const QByteArray &json)
{
    // qFatal ends the whole run, so a broken fixture shows up as a fixture fault and not as a
    // failed comparison in some later row.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        qFatal("bad fixture: %s", qPrintable(error.errorString()));
    }
    // A document that is valid JSON but not an object, such as an array, gives an empty object
    // here.
    return document.object();
}

// This is the separator getTemplateSize puts between width and height, with one space on each
// side.
const QString times = QStringLiteral(" \u00D7 ");

} // namespace

class TemplateDataTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("templateId");
        QTest::addColumn<qint64>("parentId");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QStringList>("canvasImg");

        // Numeric members come out as text: width 50 reads as "50" and remark 1 as "1".
        QTest::newRow("numbers as numbers")
            << jsonBytes("{'id':123,'parent_id':7,'width':50,'height':30,'remark':1}") << qint64(123)
            << qint64(7) << "50"
            << "1" << QStringList{};
        // Ids given as digit texts are turned into integers, so '123' reads the same as 123.
        QTest::newRow("numbers as texts")
            << jsonBytes("{'id':'123','parent_id':'7','width':'50','remark':'r'}") << qint64(123)
            << qint64(7) << "50"
            << "r" << QStringList{};
        // When a member is absent, ids fall back to 0, but width and remark become the four-letter
        // text "null", not an empty string.
        QTest::newRow("absent members") << QByteArray("{}") << qint64(0) << qint64(0) << "null"
                                        << "null" << QStringList{};
        // An explicit null behaves like an absent member, and a null canvas_img gives an empty
        // list.
        QTest::newRow("null members")
            << jsonBytes("{'id':null,'parent_id':null,'width':null,'canvas_img':null}") << qint64(0)
            << qint64(0) << "null"
            << "null" << QStringList{};
        // A fractional width keeps its decimals in the text, so 50.5 reads as "50.5".
        QTest::newRow("fractional width, canvas images")
            << jsonBytes("{'width':50.5,'canvas_img':['a.png','b.png']}") << qint64(0) << qint64(0)
            << "50.5"
            << "null" << QStringList{"a.png", "b.png"};
        // The value is 2^53+1, which a double cannot hold exactly, so this row only passes if the
        // id is read as an integer all the way through.
        QTest::newRow("id beyond double precision")
            << jsonBytes("{'id':9007199254740993}") << qint64(9007199254740993LL) << qint64(0) << "null"
            << "null" << QStringList{};
    }
    void fromJson()
    {
        QFETCH(QByteArray, json);
        // This slot checks only the members fed by the reply, plus the local fields that must stay
        // at their defaults.
        const TemplateData data = TemplateData::fromJson(parse(json));
        QTEST(data.templateId, "templateId");
        QTEST(data.parentId, "parentId");
        QTEST(data.width, "width");
        QTEST(data.remark, "remark");
        QTEST(data.canvasImg, "canvasImg");
        // Nothing of the local side comes from a reply.
        QCOMPARE(data.id, TemplateData::autoIncrement);
        QVERIFY(data.templateUnit == TemplateUnit::Mm);
        QCOMPARE(data.row, 1);
        QCOMPARE(data.column, 1);
        QCOMPARE(data.localTemplateId, 0);
    }

    // Sets every member the reply can carry and compares the whole record at once. Text height
    // '30' and numeric size 12 both end as text, and the extra 'unknown' member is ignored without
    // error.
    void fullItem()
    {
        const TemplateData data = TemplateData::fromJson(parse(jsonBytes(
            "{'id': 9, 'name': 'Shelf', 'parent_id': 2, 'width': 40, 'height': '30',"
            " 'image_address': 'https://x/p.png', 'file_pc': 'pc', 'file_web': 'https://x/t.tkvqs',"
            " 'add_time': '2024-05-01 10:00:00', 'remark': '', 'size': 12,"
            " 'update_time': '2024-05-02 09:00:00', 'unit_size': 'u', 'shop_url': 's',"
            " 'canvas_img': ['c1'], 'app_sort': 4, 'unknown': [1, 2]}")));
        TemplateData expected;
        expected.templateId = 9;
        expected.name = QStringLiteral("Shelf");
        expected.parentId = 2;
        expected.width = QStringLiteral("40");
        expected.height = QStringLiteral("30");
        expected.imageAddress = QStringLiteral("https://x/p.png");
        expected.filePc = QStringLiteral("pc");
        expected.fileWeb = QStringLiteral("https://x/t.tkvqs");
        expected.addTime = QStringLiteral("2024-05-01 10:00:00");
        // QString treats null and empty as equal, so this line passes whether the empty remark ''
        // was read as a null or an empty string.
        expected.remark = QString();
        expected.size = QStringLiteral("12");
        expected.updateTime = QStringLiteral("2024-05-02 09:00:00");
        expected.unitSize = QStringLiteral("u");
        expected.shopUrl = QStringLiteral("s");
        expected.canvasImg = QStringList{QStringLiteral("c1")};
        expected.appSort = 4;
        // The service names no unit: the record says so.
        expected.hasUnit = false;
        QCOMPARE(data, expected);
    }

    // A member of the wrong kind fails the whole item (and with it the reply) instead of turning
    // into a default that would be saved or shown.
    void fromJsonErrors_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("member");
        QTest::newRow("name is a number") << jsonBytes("{'name':5}") << "name";
        QTest::newRow("id text not a number") << jsonBytes("{'id':'12a'}") << "id";
        QTest::newRow("parent_id text not a number") << jsonBytes("{'parent_id':'x'}") << "parent_id";
        QTest::newRow("fractional id") << jsonBytes("{'id':3.5}") << "id";
        QTest::newRow("boolean id") << jsonBytes("{'id':true}") << "id";
        QTest::newRow("canvas element not a text") << jsonBytes("{'canvas_img':['a',1]}") << "canvas_img";
        QTest::newRow("canvas not a list") << jsonBytes("{'canvas_img':'a'}") << "canvas_img";
        // Unlike id and parent_id, app_sort accepts no digit text: '3' fails where 3 would pass.
        QTest::newRow("app_sort as text") << jsonBytes("{'app_sort':'3'}") << "app_sort";
        QTest::newRow("address not a text") << jsonBytes("{'image_address':{}}") << "image_address";
    }
    void fromJsonErrors()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, member);
        // If fromJson returns normally, QFAIL ends the row, so each row must throw.
        try {
            TemplateData::fromJson(parse(json));
            QFAIL("no error");
        } catch (const ParseException &e) {
            // The member name must appear wrapped in double quotes, for example "id", and the full
            // message is printed when it is missing.
            QVERIFY2(e.message().contains(QLatin1Char('"') + member + QLatin1Char('"')),
                     qPrintable(e.message()));
        }
    }

    // Millimetre rows add "mm" to the stored texts as they are. Inch rows divide by 25.4 and keep
    // three decimals with an apostrophe: 40 gives 1.5748, shown as 1.575, and 30 gives 1.1811,
    // shown as 1.181.
    void sizeTexts_data()
    {
        QTest::addColumn<TemplateUnit>("unit");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("unitWidth");
        QTest::addColumn<QString>("unitHeight");
        QTest::newRow("mm") << TemplateUnit::Mm << "40"
                            << "30"
                            << "40mm" + times + "30mm"
                            << "40"
                            << "30";
        // In millimetres no number is parsed, so "null" and "" pass through unchanged.
        QTest::newRow("mm keeps any text") << TemplateUnit::Mm << "null"
                                           << ""
                                           << "nullmm" + times + "mm"
                                           << "null"
                                           << "";
        QTest::newRow("inch") << TemplateUnit::Inch << "25.4"
                              << "50.8"
                              << "1.000'" + times + "2.000'"
                              << "1.000"
                              << "2.000";
        QTest::newRow("inch rounds to three decimals") << TemplateUnit::Inch << "40"
                                                       << "30"
                                                       << "1.575'" + times + "1.181'"
                                                       << "1.575"
                                                       << "1.181";
    }
    // getChangeUnitWidth and getChangeUnitHeight return the converted number without the unit mark
    // that getTemplateSize adds.
    void sizeTexts()
    {
        QFETCH(TemplateUnit, unit);
        TemplateData data;
        data.templateUnit = unit;
        QFETCH(QString, width);
        QFETCH(QString, height);
        data.width = width;
        data.height = height;
        QTEST(data.getTemplateSize(), "size");
        QTEST(data.getChangeUnitWidth(), "unitWidth");
        QTEST(data.getChangeUnitHeight(), "unitHeight");
    }

    // Each side is converted on its own: a width of "null" makes the two calls that use width
    // throw, while height 30 still gives 1.181.
    void inchSizeOfNonNumberFails()
    {
        TemplateData data;
        data.templateUnit = TemplateUnit::Inch;
        data.width = QStringLiteral("null");
        data.height = QStringLiteral("30");
        QVERIFY_THROWS_EXCEPTION(NumberFormatException, data.getTemplateSize());
        QVERIFY_THROWS_EXCEPTION(NumberFormatException, data.getChangeUnitWidth());
        QCOMPARE(data.getChangeUnitHeight(), QStringLiteral("1.181"));
    }

    // A copy is a new record: storing it must add one, never overwrite the record it came from.
    void copyWithKeepsFieldsButNotTheIdentity()
    {
        // The local fields (localTemplateId, isShareTemplate, localTemplatePath) are set so the
        // comparison shows that copyWith carries them over too.
        TemplateData stored;
        stored.id = 42;
        stored.templateId = 7;
        stored.name = QStringLiteral("Old");
        stored.localTemplateId = 1714550400000;
        stored.isShareTemplate = true;
        stored.localTemplatePath = QStringLiteral("/t/a.tkvqs");
        stored.canvasImg = QStringList{QStringLiteral("bg")};
        // The designated initializer sets only name, so every other field must come from stored.
        const TemplateData copy = stored.copyWith({.name = QStringLiteral("New")});
        QCOMPARE(copy.id, TemplateData::autoIncrement);
        QCOMPARE(copy.name, QStringLiteral("New"));
        // Building expected from stored means any field that copyWith drops or changes would fail
        // the comparison below.
        TemplateData expected = stored;
        expected.id = TemplateData::autoIncrement;
        expected.name = QStringLiteral("New");
        QCOMPARE(copy, expected);
    }
};

QTEST_GUILESS_MAIN(TemplateDataTest)
#include "tst_template_data.moc"
