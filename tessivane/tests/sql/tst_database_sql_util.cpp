/*
 * Integration tests for DatabaseSqlUtil, DatabaseUtil and the password store against a running
 * MariaDB server, whose port, user and password are read from files under MARIADB_DIR.
 * initTestCase rebuilds the database "readers" with tables of edge-case values and odd names. The
 * tests compare the reader's results with what the mariadb command-line client prints for the same
 * SQL, and check the notices that setSqlNoticeHandler collects into m_notices, which init clears
 * before every test function and data row. QtTest runs the slots in declaration order, and later
 * tests depend on it: failures drops the table doomed, so emptyTable expects four tables where
 * listsOfTheServer saw five.
 */
#include "sql_test_support.h"

#include <await_task.h>
#include <model/sql/database_sql_util.h>
#include <model/sql/database_util.h>
#include <model/sql/sql_connection.h>
#include <model/sql/download_util.h>
#include <model/sql/sql_notice.h>
#include <model/sql/sql_password.h>
#include <local_store_fixture.h>
#include <log_util/log_util.h>
#include <model/local/cache_util.h>
#include <model/local/credential_store.h>

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/table/table_element_config.h>
#include <zuno_editor/element/text/text_element_config.h>
#include <zuno_editor/utils/timer_utils.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace tessivane;
using namespace tessivane::editor;
using namespace tessivane::sql;
using namespace tessivane::sql::events;
using namespace tessivane::test;
using namespace zuno::editor;
namespace Sql = tessivane::sql::DatabaseSqlUtil;

namespace {

// Returns the trimmed text of a fixture file, or an empty string when the file cannot be opened;
// initTestCase treats an empty port as a fixture that never started.
QString fixtureFile(const QString &name)
{
    QFile f(qEnvironmentVariable("MARIADB_DIR") + u'/' + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

/// Log lines written while a test runs, to look for secrets in them.
QStringList &logLines()
{
    // A function-local static, so it holds lines across all tests until a test clears it;
    // passwordNeverLogged clears it before installing the handler.
    static QStringList lines;
    return lines;
}

// Has the QtMessageHandler signature, ignores type and context, and keeps every message of every
// category; nothing reaches the console while it is installed.
void keepLogLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    logLines().append(message);
}

} // namespace

// Holds the base connection m_model, filled from the fixture files once in initTestCase; tests
// change copies of it, or use model(), so the base stays valid for later tests.
class DatabaseSqlUtilTest : public QObject
{
    Q_OBJECT

    DataBaseModel m_model;
    // Used as the database name in model() and openSessions, but the SQL in initTestCase,
    // cleanupTestCase and several queries names readers literally, so changing this value alone
    // puts them out of step.
    QString m_database = QStringLiteral("readers");
    // Keys of reader notices in the order they arrive; cleared by init, so each test sees only its
    // own.
    QStringList m_notices;

    /// Runs SQL through the mariadb client as the test user; returns its output.
    QString client(const QString &sql, const QStringList &extra = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The password goes to the client through MYSQL_PWD rather than the argument list;
        // --no-defaults makes the client ignore option files, so only the options given here
        // apply.
        env.insert(QStringLiteral("MYSQL_PWD"), m_model.password);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("mariadb"),
                QStringList{"--no-defaults", "-h", "127.0.0.1", "-P", m_model.port, "-u",
                            m_model.userId, "--default-character-set=utf8mb4"}
                    + extra);
        p.write(sql.toUtf8());
        // Closing stdin gives the client end of input, so it runs the statements and exits; left
        // open, it would wait until the 30-second limit.
        p.closeWriteChannel();
        p.waitForFinished(30'000);
        // A failing statement only adds a warning; whatever the client printed is still returned
        // for the caller to compare.
        if (p.exitCode() != 0) {
            qWarning("mariadb: %s", p.readAllStandardError().constData());
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    /// Sessions of the test user in this test's database other than the client's own. The other
    /// MariaDB tests log in as the same user at the same time, each in a database of its own.
    int openSessions()
    {
        // The user name is written literally in the query, not taken from m_model.userId; --batch
        // with --skip-column-names reduces the output to the bare count.
        return client(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE "
                                     "USER = 'tester' AND DB = '%1' AND ID <> CONNECTION_ID();")
                          .arg(m_database),
                      {"--batch", "--skip-column-names"})
            .trimmed()
            .toInt();
    }

    // Copy of m_model with only the database replaced; m_model itself is not changed.
    DataBaseModel model(const QString &database) const
    {
        DataBaseModel m = m_model;
        m.database = database;
        return m;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_model.host = QStringLiteral("127.0.0.1");
        m_model.port = fixtureFile(QStringLiteral("port"));
        m_model.userId = fixtureFile(QStringLiteral("user"));
        m_model.password = fixtureFile(QStringLiteral("password"));
        // A failed QVERIFY2 in initTestCase stops the run, so no test runs without a server.
        QVERIFY2(!m_model.port.isEmpty(), "the MariaDB fixture has not started");
        m_model.database = m_database;
        // Dropping first makes every run start from the same rows. The rows hold the TIME limit
        // 838:59:59, a negative time, a zero date, a leap day, an emoji, a backslash (four in C++
        // source, two in SQL, one stored), and NULL beside empty text; the names hold a doubled
        // backquote (stored as we`ird), a blank and Chinese characters.
        client(QStringLiteral(
            "DROP DATABASE IF EXISTS readers;"
            "CREATE DATABASE readers CHARACTER SET utf8mb4;"
            "USE readers;"
            "CREATE TABLE kinds (id INT, price DECIMAL(10,2), at DATETIME, at_ms DATETIME(3), "
            "  span TIME, day DATE, ratio DOUBLE, flag TINYINT(1), name VARCHAR(40), "
            "  note TEXT, yr YEAR) CHARACTER SET utf8mb4;"
            "INSERT INTO kinds VALUES "
            " (1, 12.50, '2024-01-02 03:04:05', '2024-01-02 03:04:05.120', '838:59:59', "
            "  '2024-02-29', 0.1, 1, '绿茶 🍵', NULL, 2024),"
            " (2, -0.05, '1999-12-31 23:59:59', NULL, '-01:02:03', '0000-00-00', 1e21, 0, "
            "  'a\\\\b', '', 1999),"
            " (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'x', NULL);"
            "CREATE TABLE `we``ird` (`co``l` INT, `a b` VARCHAR(4));"
            "INSERT INTO `we``ird` VALUES (7, 'ab'), (8, 'cd');"
            "CREATE TABLE `价格 表` (`名称` VARCHAR(8));"
            "INSERT INTO `价格 表` VALUES ('茶');"
            "CREATE TABLE empty_one (name VARCHAR(8));"
            "CREATE TABLE doomed (name VARCHAR(8));"));
        // --batch prints the header line plus one line per table: 1 + 5 tables = 6 newlines.
        QCOMPARE(client(QStringLiteral("SHOW TABLES FROM readers;"), {"--batch"}).count(u'\n'), 6);
        m_notices.clear();
        // Every notice the reader raises from here on is recorded as its key.
        setSqlNoticeHandler([this](SqlNotice n) { m_notices.append(sqlNoticeKey(n)); });
    }

    void init() { m_notices.clear(); }

    // Every column kind against what the mariadb client prints for the same rows.
    void valuesAsTheServerWritesThem()
    {
        const QList<QStringList> rows = await(Sql::queryTableAllData(m_model, "kinds"));
        // --raw stops the client escaping characters, so the stored backslash prints as one, as
        // the reader returns it; the client prints NULL as the word NULL, which becomes an empty
        // string below.
        const QStringList lines = client(QStringLiteral("SELECT * FROM readers.kinds;"),
                                         {"--batch", "--skip-column-names", "--raw"})
                                      .split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), lines.size());
        for (int i = 0; i < rows.size(); ++i) {
            QStringList expected = lines.at(i).split(u'\t');
            for (QString &v : expected) {
                if (v == u"NULL") {
                    v.clear();
                }
            }
            // "note" of the last row holds the text x, of the second an empty text.
            QCOMPARE(rows.at(i), expected);
        }
        // mid(1, 5) picks price, at, at_ms, span and day of the first row.
        QCOMPARE(rows.at(0).mid(1, 5), QStringList({"12.50", "2024-01-02 03:04:05",
                                                    "2024-01-02 03:04:05.120", "838:59:59",
                                                    "2024-02-29"}));
        QCOMPARE(rows.at(0).at(8), QStringLiteral("绿茶 🍵"));
        QCOMPARE(rows.at(1).at(8), QStringLiteral("a\\b"));
        // Column names come back in table order.
        QCOMPARE(await(Sql::queryAllColumnName(m_model, "kinds")),
                 QStringList({"id", "price", "at", "at_ms", "span", "day", "ratio", "flag", "name",
                              "note", "yr"}));
        QCOMPARE(await(Sql::queryData("at", m_model, "kinds")),
                 QStringList({"2024-01-02 03:04:05", "1999-12-31 23:59:59", ""}));
        // Gives the value of the first row only.
        QCOMPARE(await(Sql::queryDataWithIndex("price", m_model, "kinds")),
                 QStringLiteral("12.50"));
        // Successful reads raise no notice.
        QCOMPARE(m_notices, QStringList());
    }

    void listsOfTheServer()
    {
        // The database fixture is expected from the server fixture, not from initTestCase.
        const QStringList databases = await(Sql::queryAllDatabase(m_model));
        QVERIFY(databases.contains("readers"));
        QVERIFY(databases.contains("fixture"));
        // Names come back sorted and unquoted; doomed is still there because failures runs later.
        QCOMPARE(await(Sql::queryAllTables(m_model)),
                 QStringList({"doomed", "empty_one", "kinds", "we`ird", "价格 表"}));
    }

    // Names with a backquote, a blank and Chinese characters reach the server quoted.
    void quotedNames_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("backquotes") << "we`ird" << "co`l" << QStringList({"co`l", "a b"})
                                    << QStringList({"7", "8"});
        QTest::newRow("blank") << "we`ird" << "a b" << QStringList({"co`l", "a b"})
                               << QStringList({"ab", "cd"});
        QTest::newRow("Chinese") << "价格 表" << "名称" << QStringList({"名称"}) << QStringList({"茶"});
    }
    void quotedNames()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, values);
        // Each row runs the same name through four readers, so each of them quotes it.
        QCOMPARE(await(Sql::queryAllColumnName(m_model, table)), columns);
        QCOMPARE(await(Sql::queryData(column, m_model, table)), values);
        QCOMPARE(await(Sql::queryDataWithIndex(column, m_model, table)), values.first());
        QCOMPARE(await(Sql::queryTableAllData(m_model, table)).size(), values.size());
        QCOMPARE(m_notices, QStringList());
    }

    void quoteIdent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "price" << "`price`";
        // Each of the three backquotes is doubled (six) and two more wrap the name.
        QTest::newRow("backquotes doubled") << "a`b``c" << "`a``b````c`";
        QTest::newRow("injection stays a name") << "t` ; DROP TABLE x; --" << "`t`` ; DROP TABLE x; --`";
        // Exactly 64 characters is the largest length accepted; 65 is refused.
        QTest::newRow("64 characters") << QString(64, u'表') << u'`' + QString(64, u'表') + u'`';
        QTest::newRow("65 characters") << QString(65, 'a') << "<refused>";
        // Each emoji takes two UTF-16 units, so the QString has length 128, yet it is accepted:
        // the limit counts characters, not units.
        QTest::newRow("64 emoji count as 64") << QString("🍵").repeated(64)
                                              << "`" + QString("🍵").repeated(64) + "`";
        QTest::newRow("NUL") << QString::fromUtf16(u"a\0b", 3) << "<refused>";
        QTest::newRow("empty") << "" << "<refused>";
    }
    void quoteIdent()
    {
        QFETCH(QString, name);
        QFETCH(QString, quoted);
        // value_or turns a refused name into the text <refused>, so data rows can state a refusal
        // as a string.
        QCOMPARE(Sql::quoteIdent(name).value_or("<refused>"), quoted);
    }

    void refusedNameIsAFailedStatement()
    {
        // A name quoteIdent refuses is reported like a failing statement: an empty result and one
        // query notice, not a connect notice.
        QCOMPARE(await(Sql::queryTableAllData(m_model, QString(65, 'a'))),
                 QList<QStringList>());
        QCOMPARE(m_notices, QStringList({"sql_connect_query_fail"}));
    }

    // One notice per failed call, and an empty result; the kind of failure is kept for printing.
    void failures_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<int>("failure");
        const QStringList connect = {"sql_connect_fail"};
        const QStringList query = {"sql_connect_query_fail"};
        // The failure kind is stored as int and compared as int, so the data column needs no
        // registered enum type.
        QTest::newRow("bad password") << "password" << connect << int(ColumnRead::Failure::Connect);
        QTest::newRow("unknown database") << "database" << connect
                                          << int(ColumnRead::Failure::Connect);
        QTest::newRow("port not a number") << "port" << connect << int(ColumnRead::Failure::Connect);
        QTest::newRow("dropped table") << "dropped" << query << int(ColumnRead::Failure::Query);
        QTest::newRow("unknown column") << "column" << query << int(ColumnRead::Failure::Query);
        // The last two rows raise no notice, yet readColumn still reports a Connect failure with a
        // cause.
        QTest::newRow("no password: no attempt") << "nopassword" << QStringList()
                                                 << int(ColumnRead::Failure::Connect);
        QTest::newRow("no table: no attempt") << "notable" << QStringList()
                                              << int(ColumnRead::Failure::Connect);
    }
    void failures()
    {
        QFETCH(QString, what);
        QFETCH(QStringList, notices);
        QFETCH(int, failure);
        DataBaseModel m = m_model;
        QString table = QStringLiteral("doomed");
        QString column = QStringLiteral("name");
        if (what == u"password") {
            m.password = QStringLiteral("wrong");
        } else if (what == u"database") {
            m.database = QStringLiteral("nothere");
        } else if (what == u"port") {
            // The letter o makes the port text not a number.
            m.port = QStringLiteral("33o6");
        } else if (what == u"dropped") {
            // Drops doomed for good; emptyTable, which runs later, counts on it being gone.
            client(QStringLiteral("DROP TABLE IF EXISTS readers.doomed;"));
        } else if (what == u"column") {
            column = QStringLiteral("weight");
            table = QStringLiteral("kinds");
        } else if (what == u"nopassword") {
            m.password.clear();
        } else if (what == u"notable") {
            table.clear();
        }
        // Each failing case gives an empty list and exactly the notices of its row.
        QCOMPARE(await(Sql::queryData(column, m, table)), QStringList());
        QCOMPARE(m_notices, notices);
        // readColumn reports the kind and cause of a failure; comparing m_notices again shows it
        // added no notice.
        const ColumnRead read = await(Sql::readColumn(column, m, table));
        QCOMPARE(int(read.failure), failure);
        QVERIFY(!read.cause.isEmpty());
        QCOMPARE(m_notices, notices); // the printing read shows none itself
        // Three more readers with the wrong password each raise one connect notice, so the list
        // holds three identical keys.
        if (what == u"password") {
            m_notices.clear();
            QCOMPARE(await(Sql::queryAllTables(m)), QStringList());
            QCOMPARE(await(Sql::queryTableAllData(m, "kinds")), QList<QStringList>());
            QCOMPARE(await(Sql::queryDataWithIndex("id", m, "kinds")), QString());
            QCOMPARE(m_notices, QStringList(3, "sql_connect_fail"));
        }
    }

    void emptyTable()
    {
        QCOMPARE(await(Sql::queryData("name", m_model, "empty_one")), QStringList());
        const ColumnRead read = await(Sql::readColumn("name", m_model, "empty_one"));
        // ok() separates an empty table from a failure, which both give an empty list.
        QVERIFY(read.ok());
        QCOMPARE(read.values, QStringList());
        zuno::editor::DataSource source;
        source.type = zuno::editor::TextDataSourceType::Sql;
        // The DatabaseUtil calls take the password from the connection text, so it is appended as
        // PWD.
        source.connectionStr = model(m_database).toConnectionString() + QStringLiteral(";PWD=")
                               + m_model.password;
        // A stored statement is kept with the binding but never run.
        source.querySql = QStringLiteral("DROP TABLE readers.kinds");
        QCOMPARE(await(DatabaseUtil::getSqlFirstValue(source, "empty_one", "name")),
                 QString());
        // Five tables from initTestCase minus doomed gives four.
        QCOMPARE(await(DatabaseUtil::getSheetList(source)).size(), 4); // doomed is gone
        // kinds has 11 columns.
        QCOMPARE(await(DatabaseUtil::getColumnList(source, "kinds")).size(), 11);
        QCOMPARE(await(DatabaseUtil::getSqlFirstValue(source, "kinds", "name")),
                 QStringLiteral("绿茶 🍵"));
        // Shows that the stored DROP statement did not run.
        QVERIFY(client(QStringLiteral("SHOW TABLES FROM readers;")).contains(u"kinds"));
        QCOMPARE(m_notices, QStringList());
    }

    // A server that accepts the connection and never greets: the time-out of the text holds.
    void connectTimeout()
    {
        // listen without a port picks a free one; the socket accepts connections but never sends
        // the server greeting.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // Blanks around keys and around = in the connection text are accepted; Connect Timeout = 1
        // sets a one-second limit.
        DataBaseModel m = DataBaseModel::fromConnectionString(
            QStringLiteral("Data Source=127.0.0.1;Database=x;User id =u;PWD=p;port=%1;"
                           "Connect Timeout = 1")
                .arg(silent.serverPort()));
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(await(Sql::queryAllTables(m)), QStringList());
        // One second of time-out plus margin; a reader ignoring the setting would exceed 3000 ms.
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(m_notices, QStringList({"sql_connect_fail"}));
    }

    // The server would take a file from the client; the reader's connections never send one.
    void localInfileRefused()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("secret.txt"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("stolen\n");
        f.close();
        client(QStringLiteral("CREATE TABLE IF NOT EXISTS readers.loot (line VARCHAR(64));"));
        const QString load = QStringLiteral("LOAD DATA LOCAL INFILE '%1' INTO TABLE loot").arg(file);
        {
            // What the driver does on its own: the file goes to the server.
            QSqlDatabase plain = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), "plain");
            plain.setHostName(m_model.host);
            plain.setPort(m_model.port.toInt());
            plain.setUserName(m_model.userId);
            plain.setPassword(m_model.password);
            plain.setDatabaseName(m_database);
            QVERIFY(plain.open());
            QSqlQuery q(plain);
            QVERIFY2(q.exec(load), qPrintable(q.lastError().text()));
        }
        QSqlDatabase::removeDatabase("plain");
        // The plain connection sent the file: its one line is in the table.
        QCOMPARE(client(QStringLiteral("SELECT line FROM readers.loot;"), {"--batch", "--skip-column-names"}),
                 QStringLiteral("stolen\n"));
        {
            // A connection opened the way the reader opens them, with the same user and password.
            SqlConnection connection(model(m_database), m_model.password);
            QVERIFY(connection.isOpen());
            QSqlQuery q(connection.database());
            QVERIFY(!q.exec(load));
            // Either wording of the refusal is accepted.
            QVERIFY2(q.lastError().text().contains("forbidden", Qt::CaseInsensitive)
                         || q.lastError().text().contains("not allowed", Qt::CaseInsensitive),
                     qPrintable(q.lastError().text()));
        }
        // Still one row: the second load added nothing.
        QCOMPARE(client(QStringLiteral("SELECT COUNT(*) FROM readers.loot;"), {"--batch", "--skip-column-names"}),
                 QStringLiteral("1\n"));
        // Leaves readers with the tables it had before this test.
        client(QStringLiteral("DROP TABLE readers.loot;"));
    }

    // Every call removes its own connection, whatever the outcome, also when many run at once.
    void noConnectionLeftBehind()
    {
        DataBaseModel wrong = m_model;
        wrong.password = QStringLiteral("wrong");
        std::vector<QCoro::Task<QStringList>> tasks;
        for (int i = 0; i < 8; ++i) {
            // All eight tasks are created before any is awaited, so they run at the same time; odd
            // i use the wrong password, giving four failures and four successes.
            tasks.push_back(Sql::queryData("name", i % 2 ? wrong : m_model, "kinds"));
        }
        for (auto &task : tasks) {
            await(std::move(task));
        }
        // A failure after a successful login, for the same check.
        await(Sql::queryTableAllData(m_model, "nothere"));
        // Any connection still registered under this prefix means a call did not remove its own.
        for (const QString &name : QSqlDatabase::connectionNames()) {
            QVERIFY2(!name.startsWith(u"tessivane-sql-"), qPrintable(name));
        }
        // QTRY_COMPARE polls, since the server can take a moment to drop sessions after the client
        // closes them.
        QTRY_COMPARE(openSessions(), 0);
    }

    // Failures and successes alike write nothing of the password to the log.
    void passwordNeverLogged()
    {
        // Turns on debug output of every category, so any debug line that could carry the password
        // is written.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        // A release build compiles the debug lines away: nothing is written there to leak.
        const bool debugLines = LogUtil::enabled(lcApp());
        logLines().clear();
        // The previous handler is kept so it can be restored before the checks run.
        const QtMessageHandler previous = qInstallMessageHandler(keepLogLine);
        DataBaseModel wrong = m_model;
        wrong.password = QStringLiteral("Wr0ng-Secret");
        // Three outcomes: a failed login, a successful read, and a failure after login.
        await(Sql::queryAllTables(wrong));
        await(Sql::queryAllTables(m_model));
        await(Sql::queryData("nothere", m_model, "kinds"));
        // Restored before the QVERIFY lines, so their output is not captured into logLines.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        // Where debug lines are written, the failures above wrote some: the check reads lines.
        QVERIFY(!debugLines || !logLines().isEmpty());
        for (const QString &line : std::as_const(logLines())) {
            QVERIFY2(!line.contains(u"Wr0ng-Secret") && !line.contains(m_model.password),
                     qPrintable(line));
        }
    }

    // A password typed with blanks is saved as typed and found again for the same connection.
    void savedPasswordConnects()
    {
        // An in-memory store stands in as the password store for this test.
        setPasswordStore(std::make_shared<tessivane::MemoryCredentialStore>());
        // The password has blanks at both ends, so any trimming on save or lookup would make the
        // login fail.
        client(QStringLiteral("CREATE USER IF NOT EXISTS 'blank'@'127.0.0.1' IDENTIFIED BY "
                              "' pass word '; GRANT SELECT ON readers.* TO 'blank'@'127.0.0.1';"));
        DataBaseModel typed = model(m_database);
        typed.userId = QStringLiteral("blank");
        typed.password = QStringLiteral(" pass word ");
        await(savePassword(typed));
        // A round trip through the connection text drops the password, as the next line shows.
        const DataBaseModel stored = DataBaseModel::fromConnectionString(typed.toConnectionString());
        QCOMPARE(stored.password, QString());
        // The reader finds the saved password for the same connection and logs in.
        QCOMPARE(await(Sql::queryData("id", stored, "kinds")), QStringList({"1", "2", "3"}));
        DataBaseModel trimmed = stored;
        trimmed.password = QStringLiteral("pass word");
        // An explicit password is used instead of the saved one; trimmed, it fails with one
        // connect notice.
        QCOMPARE(await(Sql::queryData("id", trimmed, "kinds")), QStringList());
        QCOMPARE(m_notices, QStringList({"sql_connect_fail"}));
        setPasswordStore({});
        // With no store the model has no password; the reader makes no attempt and raises no
        // second notice.
        QCOMPARE(await(Sql::queryData("id", stored, "kinds")), QStringList()); // nothing to log in with
        QCOMPARE(m_notices, QStringList({"sql_connect_fail"}));
    }

    // A label of an older version kept the password in its connection text: opening it moves
    // the password to the store, and the label still reads its column.
    void legacyPasswordLeavesTheLabel()
    {
        // Gives the local settings files a directory of their own, scanned at the end of the test.
        LocalStoreFixture fixture;
        setPasswordStore(std::make_shared<tessivane::MemoryCredentialStore>());
        const DataBaseModel m = model(m_database);
        // The connection text in the older form, with the password in PWD.
        const QString legacy = QStringLiteral("Data Source=%1;Database=%2;User id =%3;PWD=%4;port=%5")
                                   .arg(m.host, m_database, m.userId, m.password, m.port);
        zuno::editor::DataSource source;
        source.type = zuno::editor::TextDataSourceType::Sql;
        source.connectionStr = legacy;
        source.tableName = QStringLiteral("kinds");
        source.columnName = QStringLiteral("id");
        auto text = std::make_shared<zuno::editor::TextElementConfig>();
        text->dataSourceList = {source};
        // The same source is bound both to a plain text element and to a text cell inside a table,
        // so both kinds of element are covered.
        auto table = std::make_shared<zuno::editor::TableElementConfig>();
        auto cell = std::make_shared<zuno::editor::TextElementConfig>();
        cell->dataSourceList = {source};
        table->textList = {cell};
        zuno::editor::LabelEditorConfigController label(
            std::make_shared<zuno::editor::LabelEditorConfig>(), nullptr, nullptr);
        label.addConfigList({text, table});

        // Opening moves each password from the connection text to the store.
        await(tessivane::DownloadUtil::downloadExcelAndSetElementDataSource(label));
        const QList<zuno::editor::DataSource> after = label.getEditorAllDataSource();
        // One source for the text element, one for the table cell.
        QCOMPARE(after.size(), 2);
        for (const auto &s : after) {
            QVERIFY2(!s.connectionStr.contains(m.password), qPrintable(s.connectionStr));
            // The column is still read: the password now comes from the store.
            QCOMPARE(await(Sql::queryData(s.columnName, DataBaseModel::fromConnectionString(s.connectionStr),
                                          s.tableName)),
                     QStringList({"1", "2", "3"}));
        }
        // Saved as the data-source dialog saves it: the settings file holds no password.
        tessivane::CacheUtil::setCurrentUserConnectSql(after);
        // Scans the raw bytes of every file the save wrote for the password.
        QVERIFY(!LocalStoreFixture::contentsOfFilesUnder(fixture.path(".")).contains(m.password.toUtf8()));
        QCOMPARE(m_notices, QStringList());
        setPasswordStore({});
        // The TimerUtils instance outlives this test, so its timer is cancelled here.
        zuno::editor::TimerUtils::instance().cancelTimer();
    }

    void cleanupTestCase()
    {
        // Removed before the test object goes away, since the handler's lambda captures this.
        setSqlNoticeHandler({});
        client(QStringLiteral("DROP DATABASE IF EXISTS readers;"));
    }
};

// Creates the application and runs the private slots in declaration order; the moc include is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(DatabaseSqlUtilTest)
#include "tst_database_sql_util.moc"
