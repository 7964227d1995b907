#include "xlsx_builder.h"

#include <await_task.h>

#include <feature/sql/data_base_model.h>
#include <feature/sql/database_util.h>

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/qrcode/qrcode_element_config.h>
#include <zuno_editor/element/table/table_element_config.h>
#include <zuno_editor/element/text/text_element_config.h>
#include <zuno_editor/utils/timer_utils.h>

#include <QTemporaryDir>
#include <QTest>

using namespace tessivane::sql;
using namespace tessivane::test;
using namespace zuno::editor;

namespace {

DataSource bound(const QString &connection, const QString &local = {}, const QString &cell = {})
{
    DataSource s;
    s.type = TextDataSourceType::Sql;
    s.connectionStr = connection;
    s.excelLocalPath = local;
    s.cellValue = cell;
    return s;
}

DataSource fixed(const QString &text)
{
    DataSource s;
    s.textValue = text;
    return s;
}

const QString kMySql = QStringLiteral(
    "Data Source=db.example;Database=shop;User id =ann;port=3306;Connect Timeout = 10");

} // namespace

Q_DECLARE_METATYPE(tessivane::sql::SQLType)

class DatabaseUtilTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { TimerUtils::instance().cancelTimer(); }

    void parseConnection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields"); // host, port, user, database, password
        QTest::addColumn<int>("timeout");
        QTest::newRow("as the connect dialog writes it")
            << kMySql << QStringList({"db.example", "3306", "ann", "shop", ""}) << 10;
        QTest::newRow("blanks around keys and values")
            << " Data Source = h ; port= 1 ;User id=u ;Database =d;Connect Timeout=3"
            << QStringList({"h", "1", "u", "d", ""}) << 3;
        QTest::newRow("time-out not a number")
            << "Data Source=h;Connect Timeout = ten" << QStringList({"h", "", "", "", ""}) << 10;
        QTest::newRow("piece without = or with two is skipped")
            << "Data Source=h;junk;Database=a=b;port=7" << QStringList({"h", "7", "", "", ""}) << 10;
        QTest::newRow("later piece wins") << "port=1;port=2" << QStringList({"", "2", "", "", ""})
                                          << 10;
        QTest::newRow("keys match exactly") << "data source=h;Port=1;user id=u"
                                            << QStringList({"", "", "", "", ""}) << 10;
        QTest::newRow("older label with its password, kept as written")
            << "Data Source=h;User id =u;PWD= p w ;port=1"
            << QStringList({"h", "1", "u", "", " p w "}) << 10;
        QTest::newRow("empty") << "" << QStringList({"", "", "", "", ""}) << 10;
    }
    void parseConnection()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        QFETCH(int, timeout);
        const DataBaseModel m = DataBaseModel::fromConnectionString(text);
        QCOMPARE(QStringList({m.host, m.port, m.userId, m.database.value_or("<none>"), m.password}),
                 fields);
        QCOMPARE(m.connectTimeout, timeout);
    }

    void connectionTextRoundTrip()
    {
        DataBaseModel m;
        m.host = QStringLiteral("127.0.0.1");
        m.port = QStringLiteral("3306");
        m.userId = QStringLiteral("ann");
        m.database = QStringLiteral("商店");
        m.password = QStringLiteral("secret");
        const QString text = m.toConnectionString();
        QCOMPARE(text, QStringLiteral("Data Source=127.0.0.1;Database=商店;User id =ann;port=3306;"
                                      "Connect Timeout = 10"));
        DataBaseModel back = DataBaseModel::fromConnectionString(text);
        QCOMPARE(back.password, QString());
        back.password = m.password;
        QCOMPARE(back, m);
        QCOMPARE(DatabaseUtil::getSqlConnectAddress(bound(text)), QStringLiteral("127.0.0.1/商店"));
    }

    void kindAndAddress_data()
    {
        QTest::addColumn<DataSource>("source");
        QTest::addColumn<SQLType>("type");
        QTest::addColumn<QString>("address");
        QTest::newRow("MySQL") << bound(kMySql) << SQLType::Sql << "db.example/shop";
        QTest::newRow("spreadsheet URL")
            << bound("https://cdn.example/qv/excel/2024-01-02/17/价格.xlsx", "/x/excel_1.xlsx")
            << SQLType::Excel << "价格.xlsx";
        QTest::newRow("local copy only") << bound("", "/x/excel_1.xlsx") << SQLType::Excel << "";
        QTest::newRow("URL without a slash") << bound("http:file.xlsx") << SQLType::Excel
                                             << "http:file.xlsx";
        QTest::newRow("nothing") << bound("") << SQLType::Unknown << "";
        QTest::newRow("case counts") << bound("data source=h") << SQLType::Unknown << "data source=h";
        QTest::newRow("a MySQL text wins over a local path")
            << bound("Data Source=h;Database=d", "/x/a.xlsx") << SQLType::Sql << "h/d";
    }
    void kindAndAddress()
    {
        QFETCH(DataSource, source);
        QFETCH(SQLType, type);
        QFETCH(QString, address);
        QCOMPARE(DatabaseUtil::getSqlType(source), type);
        QCOMPARE(DatabaseUtil::getSqlConnectAddress(source), address);
    }

    void sameConnection_data()
    {
        QTest::addColumn<DataSource>("source");
        QTest::addColumn<QList<DataSource>>("list");
        QTest::addColumn<bool>("exists");
        const QList<DataSource> saved = {
            bound(kMySql),
            bound("https://cdn.example/a.xlsx", "/x/excel_1.xlsx"),
            bound("", "/x/excel_9.xlsx"),
        };
        QTest::newRow("MySQL, other user and password")
            << bound("Data Source=db.example;Database=shop;User id =bob;PWD=x;port=3306") << saved
            << true;
        QTest::newRow("MySQL, other port")
            << bound("Data Source=db.example;Database=shop;User id =ann;port=3307") << saved << false;
        QTest::newRow("MySQL, other database")
            << bound("Data Source=db.example;Database=stock;User id =ann;port=3306") << saved
            << false;
        QTest::newRow("same URL, other local copy")
            << bound("https://cdn.example/a.xlsx", "/x/excel_2.xlsx") << saved << true;
        QTest::newRow("other URL, same local copy")
            << bound("https://cdn.example/b.xlsx", "/x/excel_1.xlsx") << saved << false;
        QTest::newRow("no URL: by local copy") << bound("", "/x/excel_9.xlsx") << saved << true;
        QTest::newRow("unknown never matches") << bound("") << QList<DataSource>{bound("")} << false;
        QTest::newRow("empty list") << bound(kMySql) << QList<DataSource>() << false;
    }
    void sameConnection()
    {
        QFETCH(DataSource, source);
        QFETCH(QList<DataSource>, list);
        QFETCH(bool, exists);
        QCOMPARE(DatabaseUtil::checkIfExists(source, list), exists);
    }

    // Text, barcode, two-dimensional code and table cells, in element order; a repeated
    // connection appears once, in its first place, as the source met last.
    void labelConnections()
    {
        auto text = std::make_shared<TextElementConfig>();
        text->dataSourceList = {bound("https://a/1.xlsx", "/x/1.xlsx", "first"), fixed("f"),
                                bound(kMySql, "", "m1")};
        auto barcode = std::make_shared<BarCodeElementConfig>();
        barcode->dataSourceList = {bound(""), bound("https://a/1.xlsx", "/x/2.xlsx", "later")};
        auto code = std::make_shared<QRCodeElementConfig>();
        code->dataSourceList = {bound("https://a/2.xlsx", "/x/3.xlsx")};
        auto table = std::make_shared<TableElementConfig>();
        auto cell = std::make_shared<TextElementConfig>();
        cell->dataSourceList = {bound(kMySql, "", "m2")};
        table->textList = {cell};
        LabelEditorConfigController controller(std::make_shared<LabelEditorConfig>(), nullptr,
                                               nullptr);
        controller.addConfigList({text, barcode, code, table});

        const QList<DataSource> found = DatabaseUtil::getEditorAllSqlAddress(controller);
        QStringList seen;
        for (const DataSource &s : found) {
            seen << s.connectionStr + u'@' + s.cellValue;
        }
        QCOMPARE(seen, QStringList({"https://a/1.xlsx@later", kMySql + "@m2", "https://a/2.xlsx@"}));
    }

    // The reads dispatched to the spreadsheet reader (the MySQL side is in the MySQL test).
    void spreadsheetDispatch()
    {
        QTemporaryDir dir;
        XlsxBuilder::Book book;
        book.sheets = {{QStringLiteral("one"),
                        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>name</t></is></c>"
                        "<c r=\"C1\" t=\"inlineStr\"><is><t>qty</t></is></c></row>"
                        "<row r=\"2\"><c r=\"C2\"><v>4</v></c></row>"},
                       {QStringLiteral("two"), {}}};
        const QString path = dir.filePath(QStringLiteral("copy.xlsx"));
        QVERIFY(XlsxBuilder::write(path, XlsxBuilder::workbook(book)));
        const DataSource source = bound("https://cdn.example/book.xlsx", path);
        QCOMPARE(await(DatabaseUtil::getSheetList(source)), QStringList({"one", "two"}));
        QCOMPARE(await(DatabaseUtil::getColumnList(source, "one")),
                 QStringList({"name", "qty"}));
        QCOMPARE(await(DatabaseUtil::getSqlFirstValue(source, "one", "qty")),
                 QStringLiteral("4"));
        QCOMPARE(await(DatabaseUtil::getSqlFirstValue(source, "one", "name")), QString());
        QCOMPARE(await(DatabaseUtil::getSheetList(bound("", dir.filePath("none.xls")))),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(DatabaseUtilTest)
#include "tst_database_util.moc"
