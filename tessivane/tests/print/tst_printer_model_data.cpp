/*
 * Checks how one printer model entry is read from JSON and written back. Each member must have its
 * expected JSON type, and a missing or mistyped member makes fromJson throw a ParseException that
 * names the key. toJson must give back the 39-member input unchanged. The file also checks how the
 * comma-separated print_mode becomes an ordered list of command sets, and how a catalogue is
 * searched by Bluetooth device name or by model name. Last, it checks that the catalogue resource
 * parses and covers five command sets. entryWith builds each variant as JSON text, so a row can
 * place any raw spelling under a key.
 */
#include "print_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <set>

#include <exception/app_exception.h>
#include <util/json_read.h>
#include <model/bean/printer_model_data.h>

using namespace print_fixture;
using namespace tessivane;
using namespace tessivane::print::manage;

namespace {

// One complete, valid entry whose 39 members toJson must reproduce exactly. Note that
// print_head_width is a digit string here, while print_paper_width is a JSON number.
QJsonObject sampleEntry()
{
    return {
        {"model_id", 7},
        {"model_name", "ZT-410"},
        {"print_head_width", "832"},
        {"app_code", "a"},
        {"printer_type", "label"},
        {"sn_rules", ""},
        {"printer_preview", "https://img.example/zt410.png"},
        {"print_mode", "2,5"},
        {"paper_type", "1,2"},
        {"is_check", 0},
        {"is_compress", 2},
        {"subcontract_size", 0},
        {"is_encipher", 1},
        {"print_paper_width", 104},
        {"dpi", "203,300"},
        {"is_two_tone", 0},
        {"loading_position", "center"},
        {"command_version", 3},
        {"paper_length", 0},
        {"mall_link", ""},
        {"label_learning", 1},
        {"pre_detective_learning", 0},
        {"print_self_page", 1},
        {"restore_factory", 1},
        {"feats", ""},
        {"tearing_mode", 0},
        {"is_electric_quantity", 1},
        {"is_printer_info", 1},
        {"sort", 4},
        {"remark", "r"},
        {"params", QJsonArray{QJsonObject{{"k", "v"}}}},
        {"create_time", 1714521600},
        {"update_time", "2024-06-01 09:00:00"},
        {"create_uid", 1},
        {"bluetooth_name", "ZT410"},
        {"creation_dimension", ""},
        {"other_params", QJsonArray{1, 2}},
        {"refer_to_printer", ""},
        {"print_head_width_mm", "104"},
    };
}

// The sample entry as JSON text with one member written as `fragment` (left out when empty), the
// way the catalogue file or the web service would spell it.
QJsonObject entryWith(const QString &key, const QByteArray &fragment)
{
    // Removing the key first means the member appears only once, placed last, whether the fragment
    // is given or not.
    QJsonObject entry = sampleEntry();
    entry.remove(key);
    QByteArray text = QJsonDocument(entry).toJson(QJsonDocument::Compact);
    if (!fragment.isEmpty()) {
        // Compact output ends with the object's closing brace. Chopping it and appending
        // ,"key":fragment} keeps the raw spelling: for model_id with 1.5 the text ends in
        // ,"model_id":1.5}. The object always keeps 38 other members, so the comma always follows
        // one.
        text.chop(1);
        text += ",\"" + key.toUtf8() + "\":" + fragment + "}";
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        // qFatal stops the whole run, because a fragment that does not parse is a mistake in the
        // table and not an outcome to compare.
        qFatal("bad test JSON: %s", text.constData());
    }
    return document.object();
}

// Turns command sets into their toString names, so the tables can write the expected sets as plain
// text.
QStringList typeNames(const QList<PrinterCmdType> &types)
{
    QStringList out;
    for (PrinterCmdType type : types) {
        out.append(toString(type));
    }
    return out;
}

// An entry with only the two names the lookups match on and the preview the tests read back; every
// other field keeps its default.
PrinterModelData catalogueModel(const QString &modelName,
                                const QString &bluetoothName,
                                const QString &preview)
{
    PrinterModelData m;
    m.modelName = modelName;
    m.bluetoothName = bluetoothName;
    m.printerPreview = preview;
    return m;
}

} // namespace

// Each _data slot fills rows for the function of the same name, which reads the columns with
// QFETCH and runs once per row.
class PrinterModelDataTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // `expected` is the field read back as text, or "ParseException".
    void fromJsonIsStrict_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("fragment");
        QTest::addColumn<QString>("expected");
        const QString fails = QStringLiteral("ParseException");
        QTest::newRow("model_id given") << "model_id" << QByteArray("12") << "12";
        QTest::newRow("model_id missing") << "model_id" << QByteArray() << fails;
        QTest::newRow("model_id null") << "model_id" << QByteArray("null") << fails;
        // Integer members take only a JSON number without a fraction. Both 1.5 and the quoted "12"
        // are rejected.
        QTest::newRow("model_id 1.5") << "model_id" << QByteArray("1.5") << fails;
        QTest::newRow("model_id as text") << "model_id" << QByteArray("\"12\"") << fails;
        // Qt's reader keeps no difference between 1.0 and 1.
        QTest::newRow("model_id 1.0") << "model_id" << QByteArray("1.0") << "1";
        QTest::newRow("model_name missing") << "model_name" << QByteArray() << fails;
        QTest::newRow("model_name number") << "model_name" << QByteArray("5") << fails;
        // print_head_width works the other way: it must be a string holding a whole number.
        // fromJson turns "384" into the int 384, and toJson writes it back as a string.
        QTest::newRow("print_head_width 384")
            << "print_head_width" << QByteArray("\"384\"") << "384";
        QTest::newRow("print_head_width 384.5")
            << "print_head_width" << QByteArray("\"384.5\"") << fails;
        QTest::newRow("print_head_width number")
            << "print_head_width" << QByteArray("384") << fails;
        QTest::newRow("print_head_width empty")
            << "print_head_width" << QByteArray("\"\"") << fails;
        // update_time is the one member in this table that may be null or absent; either way it is
        // written back as an empty string.
        QTest::newRow("update_time null") << "update_time" << QByteArray("null") << "";
        QTest::newRow("update_time missing") << "update_time" << QByteArray() << "";
        QTest::newRow("update_time number") << "update_time" << QByteArray("5") << fails;
        // Array members accept neither null nor an object, and other_params may not be left out.
        QTest::newRow("params null") << "params" << QByteArray("null") << fails;
        QTest::newRow("params object") << "params" << QByteArray("{}") << fails;
        QTest::newRow("other_params missing") << "other_params" << QByteArray() << fails;
        QTest::newRow("bluetooth_name null") << "bluetooth_name" << QByteArray("null") << fails;
        QTest::newRow("sort true") << "sort" << QByteArray("true") << fails;
    }
    void fromJsonIsStrict()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, fragment);
        QFETCH(QString, expected);
        QString got;
        try {
            const QJsonObject written
                = PrinterModelData::fromJson(entryWith(key, fragment)).toJson();
            // On success the row compares the member as toJson wrote it, read back through
            // JsonRead::anyText under the same key.
            got = JsonRead::anyText(written, key);
        } catch (const ParseException &e) {
            got = QStringLiteral("ParseException");
            // A failure must name the offending key, so an exception raised for some other member
            // does not pass the row.
            QVERIFY2(e.message().contains(key), qPrintable(e.message()));
        }
        QCOMPARE(got, expected);
    }

    void toJsonReadsBackEqual()
    {
        const PrinterModelData read = PrinterModelData::fromJson(sampleEntry());
        // The digit string "832" becomes the int 832, and print_mode "2,5" becomes tspl then poli.
        QCOMPARE(read.printHeadWidth, 832);
        QCOMPARE(typeNames(read.cmdTypes), QStringList({"PrinterCmdType.tspl", "PrinterCmdType.poli"}));
        const QJsonObject written = read.toJson();
        // QJsonValue equality also compares types, so this shows that toJson restores every string
        // and number spelling. The size check rules out extra members.
        QCOMPARE(written, sampleEntry());
        QCOMPARE(written.size(), 39);
        const PrinterModelData again = PrinterModelData::fromJson(written);
        // A second read of toJson's output must give a model equal to the first under
        // PrinterModelData's operator==.
        QCOMPARE(again, read);
        QCOMPARE(typeNames(again.cmdTypes), typeNames(read.cmdTypes));

        const PrinterModelData noUpdate = PrinterModelData::fromJson(
            entryWith("update_time", "null"));
        // A null update_time is written as an empty string, not as null and not omitted.
        QCOMPARE(noUpdate.toJson().value("update_time"), QJsonValue(QString()));
        QCOMPARE(read.toString(), QStringLiteral("model_id: 7 model_name: ZT-410"));
    }

    void cmdTypesFollowPrintMode_data()
    {
        QTest::addColumn<QString>("printMode");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("2,5") << "2,5" << QStringList{"PrinterCmdType.tspl", "PrinterCmdType.poli"};
        // Unknown numbers and non-numbers are skipped, not rejected: in "1,x,9" only 1 gives a
        // set.
        QTest::newRow("1,x,9") << "1,x,9" << QStringList{"PrinterCmdType.cpcl"};
        QTest::newRow("empty") << "" << QStringList{};
        // The list keeps the order written, not the order of the enum.
        QTest::newRow("4,1 keeps its order")
            << "4,1" << QStringList{"PrinterCmdType.esc", "PrinterCmdType.cpcl"};
        // Blanks around a number are ignored, and 0 gives no set.
        QTest::newRow("3 with blanks, 0") << " 3 ,0" << QStringList{"PrinterCmdType.zpl"};
    }
    void cmdTypesFollowPrintMode()
    {
        QFETCH(QString, printMode);
        QFETCH(QStringList, expected);
        QCOMPARE(typeNames(PrinterModelData::parseCmdTypes(printMode)), expected);
        const QJsonObject entry = entryWith("print_mode", '"' + printMode.toUtf8() + '"');
        // fromJson must give the same list that parseCmdTypes gives for the same print_mode text.
        QCOMPARE(typeNames(PrinterModelData::fromJson(entry).cmdTypes), expected);
    }

    // `expected`: the picture found for the device name, "" for none.
    void pictureLookup_data()
    {
        QTest::addColumn<QString>("deviceName");
        QTest::addColumn<bool>("withCatchAll");
        QTest::addColumn<QString>("expected");
        // Device names match by prefix: ZT410_AB12 starts with the Bluetooth name ZT410. The next
        // row shows that case is ignored.
        QTest::newRow("prefix") << "ZT410_AB12" << false << "zt410.png";
        QTest::newRow("case") << "zt410_ab12" << false << "zt410.png";
        // With an empty Bluetooth name, the model name is matched instead: ZC-58 1234 starts with
        // ZC-58.
        QTest::newRow("empty bluetooth name uses the model name")
            << "ZC-58 1234" << false << "zc58.png";
        QTest::newRow("first match in catalogue order") << "ZT9" << false << "zt.png";
        QTest::newRow("no match") << "Q1" << false << "";
        // An entry with both names empty matches any device name that nothing earlier matched.
        // Appended last here, it acts as a fallback.
        QTest::newRow("both names empty match every name") << "Q1" << true << "any.png";
        QTest::newRow("empty device name") << "" << false << "";
    }
    void pictureLookup()
    {
        QFETCH(QString, deviceName);
        QFETCH(bool, withCatchAll);
        QFETCH(QString, expected);
        QList<PrinterModelData> catalogue = {catalogueModel("ZT-410", "ZT410", "zt410.png"),
                                             catalogueModel("ZC-58", "", "zc58.png"),
                                             catalogueModel("X", "zt", "zt.png")};
        if (withCatchAll) {
            catalogue.append(catalogueModel("", "", "any.png"));
        }
        const auto found = PrinterModelData::findByDeviceName(catalogue, deviceName);
        // An empty result maps to "", which the table uses for "no picture".
        QCOMPARE(found ? found->printerPreview : QString(), expected);
    }

    void modelLookupIgnoresCase()
    {
        const QList<PrinterModelData> catalogue = {catalogueModel("P1", "", "1"),
                                                   catalogueModel("P2", "", "2"),
                                                   catalogueModel("p2", "", "3")};
        // P2 and p2 both match p2 when case is ignored; the first in the list wins, giving preview
        // "2".
        QCOMPARE(PrinterModelData::findByModelName(catalogue, "p2")->printerPreview, "2");
        // The whole name must match: a trailing blank or a mere prefix finds nothing.
        QVERIFY(!PrinterModelData::findByModelName(catalogue, "P2 "));
        QVERIFY(!PrinterModelData::findByModelName(catalogue, "P"));
    }

    // The catalogue the application ships must read like a web reply, and cover every command
    // set, so that a first start without network can print on any of them.
    void shippedCatalogueReads()
    {
        // A ":/" path is read from the Qt resource system, so the asset must be built into this
        // binary.
        QFile file(QStringLiteral(":/assets/config/printer_models_detail.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        QVERIFY(document.isArray());
        const QList<PrinterModelData> models = JsonRead::list(document.array(),
                                                              QStringLiteral("asset"),
                                                              PrinterModelData::fromJson);
        std::set<PrinterCmdType> spoken;
        for (const PrinterModelData &m : models) {
            // Every shipped model must name at least one command set and have a positive print
            // head width.
            QVERIFY(!m.cmdTypes.isEmpty());
            QVERIFY(m.printHeadWidth > 0);
            spoken.insert(m.cmdTypes.begin(), m.cmdTypes.end());
        }
        // Five distinct sets is every set that the print_mode table maps (1 to 5).
        QCOMPARE(spoken.size(), std::size_t(5));
    }
};

// No widgets are needed here, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(PrinterModelDataTest)
#include "tst_printer_model_data.moc"
