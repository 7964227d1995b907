/*
 * Tests how a print preview bloc builds its records from a label template. Each case writes a
 * template whose text and table elements are bound to serial numbers, to columns of a workbook
 * served by a fake backend, or to a MySQL table on a MariaDB fixture. It then opens the template
 * in a PrintPreviewBloc and checks the records, errors and questions that result. Workbooks are
 * made by python3 with openpyxl, and the MySQL cases skip when the fixture has written no port
 * file. init gives every case a new FakeBackend serving workbook "A", and Asked records what the
 * bloc reports and answers its confirmations.
 */
#include "await_task.h"
#include "fake_backend.h"

#include <common/bloc.h>
#include <feature/print/print/print_preview_bloc.h>
#include <model/sql/data_base_model.h>
#include <model/sql/sql_password.h>
#include <model/local/credential_store.h>

#include <zuno_editor/element/table/table_element_config.h>
#include <zuno_editor/element/text/text_element_config.h>
#include <zuno_editor/file/file_read_write_utils.h>
#include <zuno_editor/file/loaded_template.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace tessivane;
using namespace tessivane::print;
using tessivane::test::await;
using zuno::editor::DataSource;
using zuno::editor::TextDataSourceType;

namespace {

// A workbook made by openpyxl: three sheets of one "code" column under its header, of 12, 3 and
// 10 rows; the fifth value of the 12 is an empty cell.
const char *const workbookScript = R"(
import sys, openpyxl
book = openpyxl.Workbook()
book.remove(book.active)
for name, count in (("twelve", 12), ("three", 3), ("ten", 10)):
    sheet = book.create_sheet(name)
    sheet.append(["code"])
    for i in range(1, count + 1):
        sheet.append([None if (name == "twelve" and i == 5) else "%s-%d" % (sys.argv[2], i)])
book.save(sys.argv[1])
)";

// A copy of a workbook of the script above with its parts stored, not deflated, and one byte of
// a value changed after the archive took its CRC-32: "A-11" of the first sheet reads "A-17".
const char *const damageScript = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[2]) as book, zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as copy:
    for info in book.infolist():
        copy.writestr(info.filename, book.read(info.filename))
data = open(sys.argv[1], "rb").read()
assert data.count(b"<t>A-11</t>") == 1
open(sys.argv[1], "wb").write(data.replace(b"<t>A-11</t>", b"<t>A-17</t>"))
)";

// The bytes of the file that one of the scripts above writes at `path`, given `argument`.
QByteArray writtenBy(const char *script, const QString &path, const QString &argument)
{
    // With -c, python sets sys.argv[0] to "-c", so the scripts read `path` as sys.argv[1] and
    // `argument` as sys.argv[2].
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(script), path, argument});
    // A timeout after 60 s or a non-zero exit logs the script's stderr and yields an empty array,
    // which callers treat as failure.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning("python: %s", python.readAllStandardError().constData());
        return {};
    }
    // If the script wrote no file, the result is also empty.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `prefix` starts every cell value: "A" gives "A-1" to "A-12" on sheet "twelve", with the fifth
// cell left empty.
QByteArray makeWorkbook(const QString &path, const QString &prefix)
{
    return writtenBy(workbookScript, path, prefix);
}

// The numbers start at "0001" and step by 1, so quantity "3" should give "0001", "0002" and
// "0003". The quantity is kept as a string, as the data source holds it.
DataSource serial(const QString &quantity)
{
    DataSource s;
    s.type = TextDataSourceType::SerialNumber;
    s.startValue = s.serializeValue = QStringLiteral("0001");
    s.addedValue = QStringLiteral("1");
    s.quantity = quantity;
    return s;
}

// A column bound on a spreadsheet address or a MySQL connection; its sample value is "sample".
DataSource column(const QString &connection, const QString &table, const QString &name)
{
    DataSource s;
    s.type = TextDataSourceType::Sql;
    s.connectionStr = connection;
    s.tableName = table;
    s.columnName = name;
    s.cellValue = QStringLiteral("sample");
    return s;
}

// Element n sits at y = 32 × n, so element 1 is at 32, exactly one element height below element 0.
// Its id 3000 + n keeps the ids of the texts distinct.
std::shared_ptr<zuno::editor::TextElementConfig> textOf(const QList<DataSource> &sources, int n)
{
    auto text = std::make_shared<zuno::editor::TextElementConfig>();
    text->elementId = QString::number(3000 + n);
    text->y = 4 * 8 * n;
    text->width = 36 * 8;
    text->height = 4 * 8;
    text->fontFamily = QStringLiteral("DejaVu Sans");
    text->dataSourceList = sources;
    return text;
}

// A 40 × 30 mm label: one text per group of sources, and a table whose one cell takes `cell`.
QString writeBoundLabel(const QTemporaryDir &dir,
                        const QList<QList<DataSource>> &texts,
                        const QList<DataSource> &cell = {})
{
    // The label's size, 40 by 30, matches the width and height that startOpening passes to the
    // bloc.
    zuno::editor::LoadedTemplate label;
    label.width = 40;
    label.height = 30;
    for (int i = 0; i < texts.size(); ++i) {
        label.elementConfigList.append(textOf(texts.at(i), i));
    }
    // A table is added only when `cell` has sources. Its single text is built as element 0, then
    // given its own id 3901 and the location "0,0".
    if (!cell.isEmpty()) {
        auto table = std::make_shared<zuno::editor::TableElementConfig>();
        table->elementId = QStringLiteral("3900");
        table->y = 20 * 8;
        table->width = 36 * 8;
        table->height = 8 * 8;
        auto text = textOf(cell, 0);
        text->elementId = QStringLiteral("3901");
        text->locationStart = text->locationEnd = QStringLiteral("0,0");
        table->textList = {text};
        label.elementConfigList.append(table);
    }
    // The counter gives each call a new file, label1, label2 and so on, so no call overwrites a
    // template that a bloc has already opened. Any result other than `path` from saving aborts the
    // whole run.
    static int files = 0;
    const QString path = dir.filePath(QStringLiteral("label%1.tkvq").arg(++files));
    if (zuno::editor::FileReadWriteUtils::saveTemplateFile(label, 8, path) != path) {
        qFatal("cannot write the template");
    }
    return path;
}

// Collects the warnings, errors and confirmation questions the bloc reports. In each case it is
// declared before the bloc, so it outlives the lambdas that capture it.
struct Asked
{
    QStringList warnings;
    QStringList errors;
    QStringList questions;
    bool agree = true;
    PrintPreviewNotices notices()
    {
        return {.warn = [this](const QString &t) { warnings.append(t); },
                .error = [this](const QString &t) { errors.append(t); },
                .confirm = [this](QString t) -> QCoro::Task<bool> {
                    questions.append(t);
                    co_return agree;
                }};
    }
};

// Only dispatches the opening event and does not wait. The MySQL case uses it directly when no
// records are expected.
void startOpening(PrintPreviewBloc &bloc, const QString &path)
{
    TemplateData data;
    data.width = QStringLiteral("40");
    data.height = QStringLiteral("30");
    data.localTemplatePath = path;
    bloc.add(preview::InitEditorConfigControllerEvent{data, 0, nullptr});
}

// Opens the template at `path` in `bloc` and waits until its records are built or it failed.
bool openIn(PrintPreviewBloc &bloc, const QString &path)
{
    // The controller is captured first so the wait can tell a new opening from the state left by
    // the previous one.
    const auto before = bloc.state().editorConfigController;
    startOpening(bloc, path);
    // The wait ends when a new controller is present, loading has stopped, and there is either an
    // error or at least one record. After 60 s it returns false.
    return QTest::qWaitFor(
        [&] {
            const PrintPreviewState &s = bloc.state();
            return s.editorConfigController && s.editorConfigController != before && !s.loadMsg
                   && (s.errorMsg || !s.dataList.isEmpty());
        },
        60000);
}

QStringList valuesAt(const PrintPreviewBloc &bloc, int source)
{
    QStringList values;
    for (const PrintDataModel &record : bloc.state().dataList) {
        values.append(record.contentList.value(source, QStringLiteral("<none>")));
    }
    return values;
}

// Returns an empty string when the fixture file cannot be opened. The MySQL cases take an empty
// port to mean the fixture is not running.
QString fixtureFile(const QString &name)
{
    QFile f(qEnvironmentVariable("MARIADB_DIR") + u'/' + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

} // namespace

class TestPrintRecords : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Created anew in init and released in cleanup, so no served file carries over from one case
    // to the next.
    std::unique_ptr<test::FakeBackend> m_backend;
    QString m_book;

    /// The address the workbook is served at; `prefix` is in every value of its cells.
    QString serveWorkbook(const QString &prefix)
    {
        // Every prefix is served at the same address "files/book.xlsx". A second call therefore
        // changes the content behind a URL that templates already use.
        const QByteArray bytes = makeWorkbook(m_dir.filePath(prefix + QStringLiteral(".xlsx")), prefix);
        m_backend->service().addFile(QStringLiteral("files/book.xlsx"), bytes,
                                     "application/octet-stream");
        return m_backend->service().url(QStringLiteral("files/book.xlsx")).toString();
    }

    // The port, user and password come from the fixture's files. Host and database are fixed.
    sql::DataBaseModel mysql() const
    {
        sql::DataBaseModel m;
        m.host = QStringLiteral("127.0.0.1");
        m.port = fixtureFile(QStringLiteral("port"));
        m.userId = fixtureFile(QStringLiteral("user"));
        m.password = fixtureFile(QStringLiteral("password"));
        m.database = QStringLiteral("printing");
        return m;
    }

    // The password is passed through MYSQL_PWD rather than on the command line. The statements are
    // written to stdin, which is then closed so the client can finish. A non-zero exit is only
    // logged, and the trimmed stdout is returned.
    QString mysqlClient(const QString &statements)
    {
        const sql::DataBaseModel m = mysql();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MYSQL_PWD"), m.password);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("mariadb"),
                {"--no-defaults", "-h", m.host, "-P", m.port, "-u", m.userId, "--batch",
                 "--skip-column-names"});
        p.write(statements.toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(30000);
        if (p.exitCode() != 0) {
            qWarning("mariadb: %s", p.readAllStandardError().constData());
        }
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode makes QStandardPaths point at test locations, so the run does not touch the
        // user's own files.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        m_backend = std::make_unique<test::FakeBackend>();
        m_book = serveWorkbook(QStringLiteral("A"));
    }

    void cleanup() { m_backend.reset(); }

    // How many labels a design makes: the fewest of its columns and serial counts, at least one.
    void recordCounts_data();
    void recordCounts();
    // Records take each column's values in row order; an empty cell is an empty text.
    void recordsTakeTheirRowsValues();
    // A column read once stays with the preview: opening the design again reads nothing anew.
    void spreadsheetColumnReadOnceOverTwoOpenings();
    // A bound column that cannot be read stops the build with its cause; no sample is printed.
    void unreadableColumnStopsTheBuild_data();
    void unreadableColumnStopsTheBuild();
    // A MySQL server not among the user's connections is contacted only after the user agrees;
    // its column is read once over two openings.
    void mysqlColumnAfterAgreement();
};

// Expected counts: one text with no sources gives 1; serial 5 with a column of 12 gives 5; serial
// 0 still gives 1; a column of 3 with a table cell of 10 gives 3; a table cell of 10 alone gives
// 10.
void TestPrintRecords::recordCounts_data()
{
    QTest::addColumn<QList<QList<DataSource>>>("texts");
    QTest::addColumn<QList<DataSource>>("cell");
    QTest::addColumn<int>("records");
    const QString book = QStringLiteral("BOOK");
    QTest::newRow("nothing bound") << QList<QList<DataSource>>{{}} << QList<DataSource>{} << 1;
    QTest::newRow("serial 5 and a column of 12")
        << QList<QList<DataSource>>{{serial(QStringLiteral("5"))}, {column(book, "twelve", "code")}}
        << QList<DataSource>{} << 5;
    QTest::newRow("serial 0") << QList<QList<DataSource>>{{serial(QStringLiteral("0"))}}
                              << QList<DataSource>{} << 1;
    QTest::newRow("3 rows before a table cell of 10")
        << QList<QList<DataSource>>{{column(book, "three", "code")}}
        << QList<DataSource>{column(book, "ten", "code")} << 3;
    QTest::newRow("a table cell of 10 alone") << QList<QList<DataSource>>{}
                                              << QList<DataSource>{column(book, "ten", "code")} << 10;
}

// The table's book address is written as "BOOK" above: the served address is known only here.
static QList<DataSource> onBook(QList<DataSource> sources, const QString &url)
{
    // Replaces only the "BOOK" placeholder; sources with any other connection are left as they
    // are.
    for (DataSource &s : sources) {
        if (s.connectionStr == u"BOOK") {
            s.connectionStr = url;
        }
    }
    return sources;
}

void TestPrintRecords::recordCounts()
{
    QFETCH(QList<QList<DataSource>>, texts);
    QFETCH(QList<DataSource>, cell);
    QFETCH(int, records);
    // The placeholder is replaced in every text group here, and in the table cell at the call
    // below.
    for (QList<DataSource> &sources : texts) {
        sources = onBook(sources, m_book);
    }
    Asked asked;
    auto bloc = makeBloc<PrintPreviewBloc>(nullptr, asked.notices(), SystemPrinting{});
    QVERIFY(openIn(*bloc, writeBoundLabel(m_dir, texts, onBook(cell, m_book))));
    // On failure, the bloc's error text is shown as the message.
    QVERIFY2(!bloc->state().errorMsg, qPrintable(bloc->state().errorMsg.value_or(QString())));
    QCOMPARE(bloc->state().dataList.size(), records);
    QVERIFY(asked.errors.isEmpty());
}

void TestPrintRecords::recordsTakeTheirRowsValues()
{
    Asked asked;
    auto bloc = makeBloc<PrintPreviewBloc>(nullptr, asked.notices(), SystemPrinting{});
    // One text carries both a serial of 20 and the column of 12, so 12 records are expected, the
    // smaller of the two.
    QVERIFY(openIn(*bloc, writeBoundLabel(m_dir, {{serial(QStringLiteral("20")), column(m_book, "twelve", "code")}})));
    QCOMPARE(bloc->state().dataList.size(), 12);
    QCOMPARE(valuesAt(*bloc, 0).mid(0, 6),
             (QStringList{"0001", "0002", "0003", "0004", "0005", "0006"}));
    QCOMPARE(valuesAt(*bloc, 1).mid(0, 6), (QStringList{"A-1", "A-2", "A-3", "A-4", "", "A-6"}));
    QCOMPARE(valuesAt(*bloc, 1).last(), QStringLiteral("A-12"));
}

void TestPrintRecords::spreadsheetColumnReadOnceOverTwoOpenings()
{
    Asked asked;
    auto bloc = makeBloc<PrintPreviewBloc>(nullptr, asked.notices(), SystemPrinting{});
    // Two elements on one column, and a second column of the same book.
    const QString path = writeBoundLabel(m_dir, {{column(m_book, "three", "code")},
                                            {column(m_book, "three", "code")},
                                            {column(m_book, "ten", "code")}});
    QVERIFY(openIn(*bloc, path));
    QCOMPARE(valuesAt(*bloc, 0), (QStringList{"A-1", "A-2", "A-3"}));
    // Two cache entries for three elements: both elements on sheet "three" share one entry, and
    // "ten" has its own.
    QCOMPARE(bloc->state().cacheMap.size(), 2);
    // The served book changes; the second opening keeps the values read at the first.
    serveWorkbook(QStringLiteral("B"));
    QVERIFY(openIn(*bloc, path));
    QCOMPARE(valuesAt(*bloc, 0), (QStringList{"A-1", "A-2", "A-3"}));
    // Index 2 is the column of 10, cut to 3 records and still holding the cached "A" values.
    QCOMPARE(valuesAt(*bloc, 2), (QStringList{"A-1", "A-2", "A-3"}));
    // A preview of its own reads the book as it is now.
    auto fresh = makeBloc<PrintPreviewBloc>(nullptr, asked.notices(), SystemPrinting{});
    QVERIFY(openIn(*fresh, path));
    // A new bloc has an empty cache, so it reads "B" from the same address.
    QCOMPARE(valuesAt(*fresh, 1), (QStringList{"B-1", "B-2", "B-3"}));
}

// An empty cause matches any error text, so those two rows only require that some error is
// reported.
void TestPrintRecords::unreadableColumnStopsTheBuild_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("cause");
    QTest::newRow("sheet that is not in the book") << "no sheet" << "nosuch";
    QTest::newRow("column that is not in the sheet") << "no column" << "missing";
    QTest::newRow("damaged workbook") << "damaged book"
                                      << "the workbook part xl/worksheets/sheet1.xml is damaged";
    QTest::newRow("server down") << "server down" << "";
    QTest::newRow("failed query") << "failed query" << "";
}

void TestPrintRecords::unreadableColumnStopsTheBuild()
{
    QFETCH(QString, where);
    QFETCH(QString, cause);
    DataSource bound;
    if (where == u"no sheet") {
        bound = column(m_book, QStringLiteral("nosuch"), QStringLiteral("code"));
    } else if (where == u"no column") {
        bound = column(m_book, QStringLiteral("three"), QStringLiteral("missing"));
    } else if (where == u"damaged book") {
        // The script copies A.xlsx, which init wrote, into damaged.xlsx with one stored value
        // altered, and returns the damaged bytes.
        const QByteArray bytes = writtenBy(damageScript,
                                           m_dir.filePath(QStringLiteral("damaged.xlsx")),
                                           m_dir.filePath(QStringLiteral("A.xlsx")));
        QVERIFY(!bytes.isEmpty());
        m_backend->service().addFile(QStringLiteral("files/damaged.xlsx"), bytes,
                                     "application/octet-stream");
        bound = column(m_backend->service().url(QStringLiteral("files/damaged.xlsx")).toString(),
                       QStringLiteral("twelve"), QStringLiteral("code"));
    } else {
        // The two MySQL rows need the fixture; the spreadsheet rows above never reach this point.
        if (fixtureFile(QStringLiteral("port")).isEmpty()) {
            QSKIP("the MariaDB fixture has not started");
        }
        sql::DataBaseModel m = mysql();
        if (where == u"server down") {
            // Only the bound model gets the bad port. mysqlClient still builds its own model, so
            // it reaches the real server.
            m.port = QStringLiteral("1"); // nothing listens there
        }
        // Holds the saved password in memory for this case only.
        sql::setPasswordStore(std::make_shared<MemoryCredentialStore>());
        await(sql::savePassword(m));
        // Creating the database first makes "failed query" fail on the missing table, not on a
        // missing database.
        mysqlClient(QStringLiteral("CREATE DATABASE IF NOT EXISTS printing;"));
        bound = column(m.toConnectionString(), QStringLiteral("no_such_table"), QStringLiteral("code"));
    }
    Asked asked;
    auto bloc = makeBloc<PrintPreviewBloc>(nullptr, asked.notices(), SystemPrinting{});
    QVERIFY(openIn(*bloc, writeBoundLabel(m_dir, {{serial(QStringLiteral("3"))}, {bound}})));
    // The store is cleared once the opening has ended, before the checks.
    sql::setPasswordStore({});
    QVERIFY(bloc->state().errorMsg);
    QVERIFY2(bloc->state().errorMsg->contains(cause), qPrintable(*bloc->state().errorMsg));
    // A failed build must also stop loading and leave no records, not even sample ones.
    QVERIFY(!bloc->state().loadMsg);
    QVERIFY(bloc->state().dataList.isEmpty());
}

void TestPrintRecords::mysqlColumnAfterAgreement()
{
    if (fixtureFile(QStringLiteral("port")).isEmpty()) {
        QSKIP("the MariaDB fixture has not started");
    }
    // Four rows, the third an empty string, recreated on every run.
    mysqlClient(QStringLiteral("CREATE DATABASE IF NOT EXISTS printing; USE printing;"
                               "DROP TABLE IF EXISTS items;"
                               "CREATE TABLE items (code VARCHAR(20)) CHARACTER SET utf8mb4;"
                               "INSERT INTO items VALUES ('M-1'), ('M-2'), (''), ('M-4');"));
    const sql::DataBaseModel m = mysql();
    sql::setPasswordStore(std::make_shared<MemoryCredentialStore>());
    await(sql::savePassword(m));
    // The column comes first and the serial counts 9, so a readable column gives 4 records, the
    // smaller count.
    const auto labelOn = [this](const sql::DataBaseModel &model) {
        return writeBoundLabel(m_dir, {{column(model.toConnectionString(), "items", "code")},
                                  {serial(QStringLiteral("9"))}});
    };

    // Declined: a listener standing in for the server sees no connection.
    QTcpServer listener;
    // The listener stands in for a server on a free local port. Since the user declines, it must
    // never see a connection.
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    sql::DataBaseModel elsewhere = m;
    elsewhere.port = QString::number(listener.serverPort());
    await(sql::savePassword(elsewhere));
    Asked asked;
    asked.agree = false;
    auto bloc = makeBloc<PrintPreviewBloc>(nullptr, asked.notices(), SystemPrinting{});
    startOpening(*bloc, labelOn(elsewhere));
    // Exactly one question is expected, naming the address as host:port.
    QTRY_COMPARE_WITH_TIMEOUT(asked.questions.size(), 1, 30000);
    QVERIFY2(asked.questions.first().contains(QStringLiteral("127.0.0.1:") + elsewhere.port),
             qPrintable(asked.questions.first()));
    QTRY_VERIFY(!bloc->state().loadMsg);
    // A further 200 ms after loading stops gives a late connection attempt time to arrive.
    QTest::qWait(200);
    QVERIFY(bloc->state().dataList.isEmpty());
    QVERIFY(!listener.hasPendingConnections());

    // Agreed: the column is read, and read once for this preview.
    asked.agree = true;
    const QString path = labelOn(m);
    QVERIFY(openIn(*bloc, path));
    // The real server's port differs from the listener's, so the user is asked a second time.
    QCOMPARE(asked.questions.size(), 2);
    QVERIFY2(!bloc->state().errorMsg, qPrintable(bloc->state().errorMsg.value_or(QString())));
    QCOMPARE(valuesAt(*bloc, 0), (QStringList{"M-1", "M-2", "", "M-4"}));
    // The added row does not appear after reopening, and no new question is asked.
    mysqlClient(QStringLiteral("INSERT INTO printing.items VALUES ('M-5');"));
    QVERIFY(openIn(*bloc, path));
    QCOMPARE(asked.questions.size(), 2); // the server was agreed to already
    QCOMPARE(valuesAt(*bloc, 0), (QStringList{"M-1", "M-2", "", "M-4"}));
    // Clears the in-memory store so later cases start without saved passwords.
    sql::setPasswordStore({});
}

// Provides main, which runs every private slot of TestPrintRecords as a test, with the _data slots
// feeding their rows.
QTEST_MAIN(TestPrintRecords)
#include "tst_print_records.moc"
