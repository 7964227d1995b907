/*
 * Checks the SQL connection helpers: parsing and writing MySQL connection text, telling MySQL from
 * spreadsheet sources and naming their address, matching a source against saved ones, collecting a
 * label's connections, and keeping passwords in a credential store instead of in the text. Each
 * _data function feeds the slot of the same name, which QTest runs once per row and reads through
 * QFETCH. Tests that swap the process-wide password store with setPasswordStore put an empty one
 * back at the end, so the next test starts without a store. Sources come from sql_test::bound,
 * whose arguments here are the connection text, the local copy path and the cell value.
 */
#include "sql_test_support.h"
#include "xlsx_builder.h"

#include <await_task.h>

#include <exception/app_exception.h>
#include <model/sql/data_base_model.h>
#include <model/sql/database_util.h>
#include <model/sql/sql_password.h>
#include <local_store_fixture.h>
#include <model/local/cache_util.h>
#include <model/local/credential_store.h>

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/qrcode/qrcode_element_config.h>
#include <zuno_editor/element/table/table_element_config.h>
#include <zuno_editor/element/text/text_element_config.h>
#include <zuno_editor/utils/timer_utils.h>

#include <QTemporaryDir>
#include <QTest>

using namespace tessivane;
using namespace tessivane::editor;
using namespace tessivane::sql;
using namespace tessivane::sql::events;
using namespace tessivane::test;
using namespace zuno::editor;

namespace {

// Only textValue is set, so the source names no connection and getEditorAllSqlAddress passes over
// it.
DataSource fixed(const QString &text)
{
    DataSource s;
    s.textValue = text;
    return s;
}

// This is the form the connect dialog writes, with a blank before = after User id and around
// Connect Timeout. It holds no password, and its host, database and port are what checkIfExists
// compares.
const QString kMySql = QStringLiteral(
    "Data Source=db.example;Database=shop;User id =ann;port=3306;Connect Timeout = 10");

/// A store that refuses every access, as a locked keychain does.
class RefusingStore final : public tessivane::CredentialStore
{
public:
    // The co_return makes this a coroutine, so the throw is held in the task and comes out where
    // the task is awaited, as a real store failure would.
    QCoro::Task<std::optional<QString>> readSecret(QString, QString) override
    {
        throw tessivane::StoreException(QStringLiteral("locked"));
        co_return std::nullopt;
    }
    QCoro::Task<> writeSecret(QString, QString, QString) override
    {
        throw tessivane::StoreException(QStringLiteral("locked"));
        co_return;
    }
    // Deleting succeeds, so only reads and writes fail.
    QCoro::Task<> deleteSecret(QString, QString) override { co_return; }
};

// The sources go, in order, into a single text element of a new label, so getAllSqlTypeDataSource
// sees them as that label's connections.
std::unique_ptr<LabelEditorConfigController> labelWith(QList<DataSource> sources)
{
    auto text = std::make_shared<TextElementConfig>();
    text->dataSourceList = std::move(sources);
    auto c = std::make_unique<LabelEditorConfigController>(std::make_shared<LabelEditorConfig>(),
                                                           nullptr, nullptr);
    c->addConfigList({text});
    return c;
}

// Each source is shown as its connection text, @ and cell value, so a list comparison shows which
// connection was kept and which duplicate won.
QStringList connectionsOf(const QList<DataSource> &sources)
{
    QStringList out;
    for (const DataSource &s : sources) {
        out << s.connectionStr + u'@' + s.cellValue;
    }
    return out;
}

} // namespace

// This lets SQLType serve as a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(tessivane::sql::SQLType)

class DatabaseUtilTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Cancels any timer still pending on the shared TimerUtils instance after every test function.
    void cleanup() { TimerUtils::instance().cancelTimer(); }

    void parseConnection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields"); // host, port, user, database, password
        QTest::addColumn<int>("timeout");
        QTest::newRow("as the connect dialog writes it")
            << kMySql << QStringList({"db.example", "3306", "ann", "shop", ""}) << 10;
        // Keys and values are trimmed; only the password keeps its blanks, as the older-label row
        // shows.
        QTest::newRow("blanks around keys and values")
            << " Data Source = h ; port= 1 ;User id=u ;Database =d;Connect Timeout=3"
            << QStringList({"h", "1", "u", "d", ""}) << 3;
        // A time-out that does not parse as a number leaves the default of 10.
        QTest::newRow("time-out not a number")
            << "Data Source=h;Connect Timeout = ten" << QStringList({"h", "", "", "", ""}) << 10;
        // junk has no = and Database=a=b has two, so both pieces are dropped; the database stays
        // empty while port still reads 7.
        QTest::newRow("piece without = or with two is skipped")
            << "Data Source=h;junk;Database=a=b;port=7" << QStringList({"h", "7", "", "", ""}) << 10;
        QTest::newRow("later piece wins") << "port=1;port=2" << QStringList({"", "2", "", "", ""})
                                          << 10;
        // Lower-case data source and user id and a capitalised Port are unknown keys, so every
        // field stays empty.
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

    // The written text leaves out the password, so parsing it back gives an empty password; once
    // that is put back, every field compares equal, including the Chinese database name.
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
        // The address of a MySQL source is its host, a slash and its database.
        QCOMPARE(DatabaseUtil::getSqlConnectAddress(sql_test::bound(text)), QStringLiteral("127.0.0.1/商店"));
    }

    void kindAndAddress_data()
    {
        QTest::addColumn<DataSource>("source");
        QTest::addColumn<SQLType>("type");
        QTest::addColumn<QString>("address");
        // A spreadsheet URL's address is its last path segment, a local copy alone is Excel with
        // an empty address, and a text without a slash is its own address.
        QTest::newRow("MySQL") << sql_test::bound(kMySql) << SQLType::Sql << "db.example/shop";
        QTest::newRow("spreadsheet URL")
            << sql_test::bound("https://cdn.example/qv/excel/2024-01-02/17/价格.xlsx", "/x/excel_1.xlsx")
            << SQLType::Excel << "价格.xlsx";
        QTest::newRow("local copy only") << sql_test::bound("", "/x/excel_1.xlsx") << SQLType::Excel << "";
        QTest::newRow("URL without a slash") << sql_test::bound("http:file.xlsx") << SQLType::Excel
                                             << "http:file.xlsx";
        QTest::newRow("nothing") << sql_test::bound("") << SQLType::Unknown << "";
        // Kind detection is case-sensitive, so this falls to Unknown while the address is still
        // the whole text.
        QTest::newRow("case counts") << sql_test::bound("data source=h") << SQLType::Unknown << "data source=h";
        // The connection text is checked before the local path, so it decides the kind.
        QTest::newRow("a MySQL text wins over a local path")
            << sql_test::bound("Data Source=h;Database=d", "/x/a.xlsx") << SQLType::Sql << "h/d";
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
        // The saved list holds one MySQL connection, one spreadsheet with a URL and one
        // spreadsheet known only by its local copy.
        const QList<DataSource> saved = {
            sql_test::bound(kMySql),
            sql_test::bound("https://cdn.example/a.xlsx", "/x/excel_1.xlsx"),
            sql_test::bound("", "/x/excel_9.xlsx"),
        };
        // MySQL sources match on host, database and port; user and password play no part.
        QTest::newRow("MySQL, other user and password")
            << sql_test::bound("Data Source=db.example;Database=shop;User id =bob;PWD=x;port=3306") << saved
            << true;
        QTest::newRow("MySQL, other port")
            << sql_test::bound("Data Source=db.example;Database=shop;User id =ann;port=3307") << saved << false;
        QTest::newRow("MySQL, other database")
            << sql_test::bound("Data Source=db.example;Database=stock;User id =ann;port=3306") << saved
            << false;
        // A spreadsheet with a URL matches by URL alone; the local copy decides only when there is
        // no URL.
        QTest::newRow("same URL, other local copy")
            << sql_test::bound("https://cdn.example/a.xlsx", "/x/excel_2.xlsx") << saved << true;
        QTest::newRow("other URL, same local copy")
            << sql_test::bound("https://cdn.example/b.xlsx", "/x/excel_1.xlsx") << saved << false;
        QTest::newRow("no URL: by local copy") << sql_test::bound("", "/x/excel_9.xlsx") << saved << true;
        // Two Unknown sources are never the same, even when their text is equal.
        QTest::newRow("unknown never matches") << sql_test::bound("") << QList<DataSource>{sql_test::bound("")} << false;
        QTest::newRow("empty list") << sql_test::bound(kMySql) << QList<DataSource>() << false;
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
        text->dataSourceList = {sql_test::bound("https://a/1.xlsx", "/x/1.xlsx", "first"), fixed("f"),
                                sql_test::bound(kMySql, "", "m1")};
        auto barcode = std::make_shared<BarCodeElementConfig>();
        barcode->dataSourceList = {sql_test::bound(""), sql_test::bound("https://a/1.xlsx", "/x/2.xlsx", "later")};
        auto code = std::make_shared<QRCodeElementConfig>();
        code->dataSourceList = {sql_test::bound("https://a/2.xlsx", "/x/3.xlsx")};
        auto table = std::make_shared<TableElementConfig>();
        auto cell = std::make_shared<TextElementConfig>();
        cell->dataSourceList = {sql_test::bound(kMySql, "", "m2")};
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

    // The saved connections of the current user first, then the label's that are not among them.
    void connectionsOnOffer()
    {
        // With nothing saved yet, the first call offers only the label's connections.
        LocalStoreFixture fixture;
        auto store = std::make_shared<tessivane::MemoryCredentialStore>();
        setPasswordStore(store);
        const auto label = labelWith({sql_test::bound(kMySql, "", "label"), sql_test::bound("https://a/1.xlsx", "/x/1", "a"),
                                      sql_test::bound("https://a/2.xlsx", "/x/2", "b"),
                                      sql_test::bound("https://a/2.xlsx", "/x/3", "c")});
        QCOMPARE(connectionsOf(await(DatabaseUtil::getAllSqlTypeDataSource(*label))),
                 QStringList({kMySql + "@label", "https://a/1.xlsx@a", "https://a/2.xlsx@c"}));

        // An older version kept the password in the saved text: it moves to the store, and the
        // settings are saved again without it.
        const QString legacy = QStringLiteral(
            "Data Source=db.example;Database=shop;User id =bob;PWD= s3cret pass ;port=3306");
        tessivane::CacheUtil::setCurrentUserConnectSql({sql_test::bound(legacy, "", "saved"),
                                                        sql_test::bound("https://a/2.xlsx", "/y/2", "s")});
        const QList<DataSource> offered = await(DatabaseUtil::getAllSqlTypeDataSource(*label));
        const QString stripped = QStringLiteral(
            "Data Source=db.example;Database=shop;User id =bob;port=3306");
        QCOMPARE(connectionsOf(offered),
                 QStringList({stripped + "@saved", "https://a/2.xlsx@s", "https://a/1.xlsx@a"}));
        QCOMPARE(connectionsOf(tessivane::CacheUtil::getCurrentUserConnectSql()),
                 QStringList({stripped + "@saved", "https://a/2.xlsx@s"}));
        // After the settings are rewritten, no file under the fixture's folder may still hold the
        // password.
        QVERIFY(!LocalStoreFixture::contentsOfFilesUnder(fixture.path(".")).contains("s3cret"));
        DataBaseModel bob = DataBaseModel::fromConnectionString(stripped);
        // The password comes back with its blanks, as the PWD piece held it.
        QCOMPARE(await(passwordFor(bob)), QStringLiteral(" s3cret pass "));

        // A store that refuses keeps the text as it was: the password is not lost.
        setPasswordStore(std::make_shared<RefusingStore>());
        tessivane::CacheUtil::setCurrentUserConnectSql({sql_test::bound(legacy, "", "saved")});
        QCOMPARE(connectionsOf(await(DatabaseUtil::getAllSqlTypeDataSource(*label))).first(),
                 legacy + "@saved");
        // A refused read gives an empty password rather than an error.
        QCOMPARE(await(passwordFor(bob)), QString());
        // Clearing the store keeps this one out of later tests.
        setPasswordStore({});
    }

    void passwordStore()
    {
        auto store = std::make_shared<tessivane::MemoryCredentialStore>();
        setPasswordStore(store);
        DataBaseModel m = DataBaseModel::fromConnectionString(kMySql);
        m.password = QStringLiteral(" with blanks ");
        await(savePassword(m));
        // The text the connect dialog stores holds no password; the store gives it back for the
        // same user, host and port only.
        QVERIFY(!m.toConnectionString().contains(u"blanks"));
        DataBaseModel same = DataBaseModel::fromConnectionString(m.toConnectionString());
        QCOMPARE(await(passwordFor(same)), QStringLiteral(" with blanks "));
        DataBaseModel otherPort = same;
        otherPort.port = QStringLiteral("3307");
        QCOMPARE(await(passwordFor(otherPort)), QString());
        DataBaseModel otherUser = same;
        otherUser.userId = QStringLiteral("bob");
        QCOMPARE(await(passwordFor(otherUser)), QString());
        DataBaseModel own = same;
        own.password = QStringLiteral("typed");
        // A model that already carries a password gets its own back, not the stored one.
        QCOMPARE(await(passwordFor(own)), QStringLiteral("typed"));
        setPasswordStore({});
        // With no store set, lookups give an empty password and saving fails with StoreException.
        QCOMPARE(await(passwordFor(same)), QString());
        QVERIFY(failureOf<tessivane::StoreException>(savePassword(m)));
    }

    void withoutPassword_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stripped");
        // Every PWD piece is removed with its separator, its key matched after trimming; all other
        // pieces, including junk and blanks, stay as written.
        QTest::newRow("none") << kMySql << kMySql;
        QTest::newRow("between user and port") << "Data Source=h;User id =u;PWD=p;port=1"
                                               << "Data Source=h;User id =u;port=1";
        QTest::newRow("blanks around the key") << "Data Source=h; PWD =p" << "Data Source=h";
        // Both PWD pieces go, the leading one together with the semicolon after it.
        QTest::newRow("twice") << "PWD=a;Data Source=h;PWD=b" << "Data Source=h";
        QTest::newRow("other pieces kept as written") << " port = 1 ;junk;PWD=x" << " port = 1 ;junk";
    }
    void withoutPassword()
    {
        QFETCH(QString, text);
        QFETCH(QString, stripped);
        QCOMPARE(tessivane::sql::withoutPassword(text), stripped);
    }

    // The reads dispatched to the spreadsheet reader (the MySQL side is in the MySQL test).
    void spreadsheetDispatch()
    {
        // Sheet one has name in A1 and qty in C1, no B column, and a single value 4 in C2; sheet
        // two is empty.
        QTemporaryDir dir;
        XlsxBuilder::Book book;
        book.sheets = {{QStringLiteral("one"),
                        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>name</t></is></c>"
                        "<c r=\"C1\" t=\"inlineStr\"><is><t>qty</t></is></c></row>"
                        "<row r=\"2\"><c r=\"C2\"><v>4</v></c></row>"},
                       {QStringLiteral("two"), {}}};
        const QString path = dir.filePath(QStringLiteral("copy.xlsx"));
        QVERIFY(XlsxBuilder::write(path, XlsxBuilder::workbook(book)));
        // The workbook is written only to the local path given second.
        const DataSource source = sql_test::bound("https://cdn.example/book.xlsx", path);
        QCOMPARE(await(DatabaseUtil::getSheetList(source)), QStringList({"one", "two"}));
        // The column list holds header texts only, so the absent B column leaves no gap.
        QCOMPARE(await(DatabaseUtil::getColumnList(source, "one")),
                 QStringList({"name", "qty"}));
        // The first value comes from the row below the header: C2 gives 4, while A2, never
        // written, gives an empty string.
        QCOMPARE(await(DatabaseUtil::getSqlFirstValue(source, "one", "qty")),
                 QStringLiteral("4"));
        QCOMPARE(await(DatabaseUtil::getSqlFirstValue(source, "one", "name")), QString());
        // A local path with no file gives an empty sheet list rather than a failure.
        QCOMPARE(await(DatabaseUtil::getSheetList(sql_test::bound("", dir.filePath("none.xls")))),
                 QStringList());
    }
};

QTEST_MAIN(DatabaseUtilTest)
#include "tst_database_util.moc"
