// The data-source state machine on its real parts: spreadsheets written by openpyxl, a private
// MariaDB server started by the fixture, the fake web service on 127.0.0.1 with its cloud data
// folders, upload grant and object storage, the settings file and a memory credential store.
#include "sql_test_support.h"

#include <fake_service/fake_service.h>
#include <feature/sql/sql_bloc.h>
#include <model/sql/sql_password.h>

#include <QDeadlineTimer>
#include <QTcpServer>

using namespace tessivane;
using namespace tessivane::editor;
using namespace tessivane::sql;
using namespace tessivane::sql::events;
using namespace tessivane::test;
using namespace zuno::editor;
using zuno::editor::DataSource;

namespace {

// Stored in the data table as an int: None only opens the list, Add sends AddSqlConnectEvent with
// the "added" source, and Remove sends DeleteDatabaseEvent with the "removed" index.
enum class Step { None, Add, Remove };

// Maps each source to its connect address, keeping the order, so lists of connections compare as
// lists of strings. The expected rows are built through this same function, so a check never
// depends on how an address is spelled.
QStringList addresses(const QList<DataSource> &list)
{
    QStringList out;
    for (const DataSource &source : list) {
        out.append(DatabaseUtil::getSqlConnectAddress(source));
    }
    return out;
}

} // namespace

// Drives one SqlBloc per test through its events and reads back its state. The workbooks and the
// MariaDB server live for the whole run, while the settings, backend, credential store and bloc
// are rebuilt in init and torn down in cleanup. The settle and open helpers wait on a count of
// state emissions, because the bloc answers asynchronously.
class SqlBlocTest : public QObject
{
    Q_OBJECT

    sql_test::Workbooks m_books;
    // Started once in initTestCase, with the tables items and gone; a test that drops gone must
    // create it again before it ends.
    sql_test::MariaDb m_db;
    std::unique_ptr<LocalStoreFixture> m_settings;
    std::unique_ptr<FakeBackend> m_backend;
    // Installed as the process password store in each init; cleanup uninstalls it before the store
    // is released.
    std::shared_ptr<MemoryCredentialStore> m_passwords;
    std::shared_ptr<SqlBloc> m_bloc;
    // Each text the confirm hook was asked, in order; cleared in init.
    QStringList m_questions;
    // The answer the confirm hook gives; init resets it to true, so only a test that sets false
    // sees a refusal.
    bool m_agree = true;
    // Keys of notices from the handler installed once in initTestCase; init clears them, so each
    // test sees only its own.
    QStringList m_notices;
    /// Replaces the storage upload when set.
    std::function<QCoro::Task<QString>(QString, QString, QString)> m_put;

    fake::FakeService &service() { return m_backend->service(); }
    // A reference to the live state, so it changes under the caller; copy it to keep a snapshot,
    // as refreshReadsAMendedWorkbook does.
    const SqlState &state() const { return m_bloc->state(); }

    void make()
    {
        SqlHooks hooks;
        // Records every question and answers with whatever m_agree holds at the moment of asking.
        hooks.confirm = [this](QString text) -> QCoro::Task<bool> {
            m_questions.append(text);
            co_return m_agree;
        };
        // Reads m_put when each upload starts, not when the hook is made, so a test can replace or
        // clear m_put after make() has built the bloc.
        hooks.putObject = [this](QString file, QString key, QString token) -> QCoro::Task<QString> {
            auto putting = m_put ? m_put(file, key, token) : SqlHooks::standard().putObject(file, key, token);
            const QString stored = co_await putting;
            co_return stored;
        };
        // The repository wraps the fake backend's business service, so every web call of the bloc
        // reaches the fake service of this test.
        m_bloc = makeBloc<SqlBloc>(std::make_shared<ResourceRepository>(m_backend->businessService()), hooks);
    }

    /// Lists `sources` as the data-source dialog does and waits until the first is read.
    void open(const QList<DataSource> &sources)
    {
        // Counting emissions since this point keeps the wait from passing at once on the state
        // before the event, whose loadMsg is already empty. At least two new states and no loading
        // message are required, for up to 20 seconds.
        const quint64 before = m_emitted;
        m_bloc->add(GetSqlAddressEvent{sources});
        QTRY_VERIFY_WITH_TIMEOUT(m_emitted >= before + 2 && !state().loadMsg, 20000);
    }

    /// Sends `event` and waits until the state machine is quiet: no state for 300 ms and no
    /// call still loading. On a busy machine a reply can take longer than the quiet time alone;
    /// the deadline keeps a stuck call from hanging the test.
    void settle(SqlEvent event)
    {
        m_bloc->add(std::move(event));
        // settle does not fail by itself when the deadline passes; the checks after it report
        // whatever state was reached.
        QDeadlineTimer deadline(30000);
        quint64 seen = m_emitted;
        // quiet counts consecutive 100 ms polls with no new emission and no loading message, and
        // any emission resets it. Example: a state emitted at 150 ms is seen at the 200 ms poll,
        // so quiet becomes 0; the polls at 300, 400 and 500 ms then count up to 3, and settle
        // returns after about 500 ms.
        for (int quiet = 0; quiet < 3 && !deadline.hasExpired();) {
            QTest::qWait(100);
            quiet = seen == m_emitted && !state().loadMsg ? quiet + 1 : 0;
            seen = m_emitted;
        }
    }

    // Number of stateChanged signals since init zeroed it; open and settle compare against it.
    quint64 m_emitted = 0;

    void watch()
    {
        // The bloc is the connection's context object, so the connection goes away with the bloc
        // that cleanup destroys.
        QObject::connect(m_bloc.get(), &BlocBase::stateChanged, m_bloc.get(), [this] { ++m_emitted; });
    }

private Q_SLOTS:
    // Runs once before all tests. English strings are loaded so texts built from S::current()
    // match what the bloc says; items gets two rows, and gone gives a second table to list and to
    // drop.
    void initTestCase()
    {
        S::load(intl::Locale(QStringLiteral("en")));
        QVERIFY(m_books.make());
        QVERIFY2(m_db.start(QStringLiteral("sql_bloc")), "the MariaDB fixture has not started");
        m_db.run(QStringLiteral("CREATE TABLE items (name VARCHAR(20), price VARCHAR(10));"
                                "INSERT INTO items VALUES ('tea', '1.25'), ('cup', '12');"
                                "CREATE TABLE gone (a INT);"));
        // One handler serves every test; it appends into m_notices, which init clears.
        setSqlNoticeHandler([this](SqlNotice notice) { m_notices.append(sqlNoticeKey(notice)); });
    }

    // Each test starts with fresh settings, a fresh fake backend with the sample routes, and an
    // empty credential store.
    void init()
    {
        m_settings = std::make_unique<LocalStoreFixture>();
        m_backend = std::make_unique<FakeBackend>();
        m_backend->service().addSampleRoutes();
        m_backend->showFirstScreen(QStringLiteral("t"));
        m_passwords = std::make_shared<MemoryCredentialStore>();
        setPasswordStore(m_passwords);
        // The fresh store is empty, so the server's password is saved into it before the bloc is
        // built; reads of m_db.source() depend on it.
        await(savePassword(m_db.model()));
        m_questions.clear();
        m_notices.clear();
        m_agree = true;
        m_put = {};
        // Zeroed before watch() connects the new bloc, so the count covers only this test's bloc.
        m_emitted = 0;
        make();
        watch();
    }

    // Tears down in reverse order of init: the bloc is closed and released before the store,
    // backend and settings it uses.
    void cleanup()
    {
        m_bloc->close();
        m_bloc.reset();
        setPasswordStore(nullptr);
        m_backend.reset();
        m_settings.reset();
    }

    // The connection list: what the dialog shows after opening, adding and removing.
    void connectionList_data()
    {
        // start is the list opened; expected holds the addresses after the step, index the chosen
        // sqlIndex, and tables the names read for that choice.
        QTest::addColumn<QList<DataSource>>("start");
        QTest::addColumn<int>("step");
        QTest::addColumn<DataSource>("added");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("tables");

        const DataSource basic = m_books.source(QStringLiteral("basic.xlsx"));
        const DataSource header = m_books.source(QStringLiteral("header_only.xlsx"));
        const DataSource dates = m_books.source(QStringLiteral("dates_1904.xlsx"));
        const DataSource server = m_db.source();
        // Same server and database with the user id replaced by guest. Its row expects the list
        // unchanged and the listed server at index 1 chosen.
        DataSource otherUser = server;
        otherUser.connectionStr.replace(QStringLiteral("User id =") + m_db.user, QStringLiteral("User id =guest"));
        // The three sheet names of basic.xlsx, expected whenever basic is the chosen connection.
        const QStringList basicSheets{QStringLiteral("价格表"), QStringLiteral("Sheet 2"), QStringLiteral("empty")};

        QTest::newRow("empty list") << QList<DataSource>{} << int(Step::None) << DataSource() << 0 << QStringList{}
                                    << 0 << QStringList{};
        QTest::newRow("mysql of another user is listed already")
            << QList<DataSource>{basic, server, dates} << int(Step::Add) << otherUser << 0
            << addresses({basic, server, dates}) << 1 << QStringList{QStringLiteral("gone"), QStringLiteral("items")};
        // basic pointed at another local file; its row expects no new entry and basic, at index 0,
        // chosen.
        QTest::newRow("spreadsheet listed already, other copy")
            << QList<DataSource>{basic, header} << int(Step::Add)
            << [&] {
                   DataSource copy = basic;
                   copy.excelLocalPath = m_books.path(QStringLiteral("dates_1904.xlsx"));
                   return copy;
               }()
            << 0 << addresses({basic, header}) << 0 << basicSheets;
        // The added source is appended after basic and chosen at index 1, so header's single sheet
        // "head" is read.
        QTest::newRow("new connection goes last") << QList<DataSource>{basic} << int(Step::Add) << header << 0
                                                  << addresses({basic, header}) << 1
                                                  << QStringList{QStringLiteral("head")};
        // Removing index 0 of three leaves header first, and it is chosen at index 0.
        QTest::newRow("remove first of three") << QList<DataSource>{basic, header, dates} << int(Step::Remove)
                                               << DataSource() << 0 << addresses({header, dates}) << 0
                                               << QStringList{QStringLiteral("head")};
        // Removing index 2 leaves two, and index 1 (header) is chosen.
        QTest::newRow("remove last of three") << QList<DataSource>{basic, header, dates} << int(Step::Remove)
                                              << DataSource() << 2 << addresses({basic, header}) << 1
                                              << QStringList{QStringLiteral("head")};
        QTest::newRow("remove the only one") << QList<DataSource>{basic} << int(Step::Remove) << DataSource() << 0
                                             << QStringList{} << 0 << QStringList{};
        // Index 3 is past a one-entry list; the row expects the list and the choice unchanged.
        QTest::newRow("remove outside the list") << QList<DataSource>{basic} << int(Step::Remove) << DataSource() << 3
                                                 << addresses({basic}) << 0 << basicSheets;
    }
    void connectionList()
    {
        QFETCH(QList<DataSource>, start);
        QFETCH(int, step);
        QFETCH(DataSource, added);
        QFETCH(int, removed);
        QFETCH(QStringList, expected);
        QFETCH(int, index);
        QFETCH(QStringList, tables);

        open(start);
        // Step::None checks only what opening the list shows.
        if (step == int(Step::Add)) {
            settle(AddSqlConnectEvent{added});
        } else if (step == int(Step::Remove)) {
            settle(DeleteDatabaseEvent{removed});
        }
        QCOMPARE(addresses(state().sqlList), expected);
        QCOMPARE(state().sqlIndex, index);
        QCOMPARE(state().tableNameList, tables);
        // Every row expects the first table chosen after the step.
        QCOMPARE(state().tableIndex, 0);
        // With no table there are no columns or rows; with one, its columns have been read.
        if (tables.isEmpty()) {
            QVERIFY(state().columnNameList.isEmpty());
            QVERIFY(state().dataList.isEmpty());
        } else {
            QVERIFY(!state().columnNameList.isEmpty());
        }
        QVERIFY(!state().loadMsg);
        QVERIFY(!state().errorMsg);
        // None of these rows raises a notice.
        QVERIFY(m_notices.isEmpty());
    }

    // Choosing a sheet reads its columns and rows; refresh reads the rows again and keeps them.
    void sheetsAndRefresh()
    {
        open({m_books.source(QStringLiteral("basic.xlsx"))});
        // A header with a blank cell names two fewer columns than its rows have cells.
        QCOMPARE(state().columnNameList,
                 (QStringList{"name", "price", "when", "day", "ok", "note", "twice"}));
        QCOMPARE(state().dataList.size(), 4);
        QCOMPARE(state().dataList.first().size(), 8);
        // The second sheet of basic.xlsx has a header "only" and no data rows.
        settle(ChangeTableIndexEvent{1});
        QCOMPARE(state().tableIndex, 1);
        QCOMPARE(state().columnNameList, QStringList{"only"});
        QVERIFY(state().dataList.isEmpty());
        // Index 7 is past the three sheets, and the choice stays at 1.
        settle(ChangeTableIndexEvent{7});
        QCOMPARE(state().tableIndex, 1);
        settle(RefreshEvent{});
        QCOMPARE(state().columnNameList, QStringList{"only"});
        QVERIFY(!state().loadMsg);
    }

    // A handler that showed the progress overlay closes it however its read ends.
    void failedReadsCloseTheOverlay_data()
    {
        // mySql picks the server or a workbook copy; refresh picks RefreshEvent over choosing
        // sheet 1; notice is the comma-joined keys expected; errorShown says whether errorMsg is
        // expected.
        QTest::addColumn<bool>("mySql");
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("errorShown");
        QTest::newRow("workbook removed, other sheet") << false << false << QString() << true;
        QTest::newRow("workbook removed, refresh") << false << true << QString() << true;
        // A MySQL read that fails is reported as a notice, not as errorMsg, while a workbook that
        // fails sets errorMsg.
        QTest::newRow("table dropped, refresh") << true << true << QStringLiteral("sql_connect_query_fail") << false;
    }
    void failedReadsCloseTheOverlay()
    {
        QFETCH(bool, mySql);
        QFETCH(bool, refresh);
        QFETCH(QString, notice);
        QFETCH(bool, errorShown);
        // A copy is removed instead of the shared workbook, which later tests still read.
        const QString copy = m_books.copyOf(QStringLiteral("basic.xlsx"));
        DataSource source = mySql ? m_db.source() : m_books.source(QStringLiteral("basic.xlsx"));
        if (!mySql) {
            source.excelLocalPath = copy;
        }
        open({source});
        QVERIFY(!state().tableNameList.isEmpty());
        if (mySql) {
            // IF NOT EXISTS makes the DROP succeed even if gone is already missing.
            m_db.run(QStringLiteral("CREATE TABLE IF NOT EXISTS gone (a INT); DROP TABLE gone;"));
        } else {
            QVERIFY(QFile::remove(copy));
        }
        // Choosing sheet 1 of a deleted workbook tests a new read, refresh a repeated one; the
        // MySQL row always refreshes.
        settle(refresh ? SqlEvent(RefreshEvent{}) : SqlEvent(ChangeTableIndexEvent{1}));
        QVERIFY(!state().loadMsg);
        QCOMPARE(state().errorMsg.has_value(), errorShown);
        if (errorShown) {
            QVERIFY2(state().errorMsg->contains(QStringLiteral("Failed to get data from Excel")),
                     qPrintable(*state().errorMsg));
        }
        // With no notice the joined list is an empty string, equal to the empty QString of the
        // workbook rows.
        QCOMPARE(m_notices.join(u','), notice);
        if (mySql) {
            // gone is created again because unseenLabelServer still expects to list it.
            m_db.run(QStringLiteral("CREATE TABLE gone (a INT);"));
        }
    }

    // A workbook that cannot be read is said each time it is chosen or refreshed, also when the
    // text is the one said last: the same workbook again, another one damaged alike, one after a
    // sound one; a workbook whose very sheet list is damaged is said too.
    void unreadableWorkbookSaidEachTime_data()
    {
        QTest::addColumn<QStringList>("books"); // the connections: sound, sheet or list (damaged)
        // The first is the opening's own choice; -1 is a refresh of the chosen one.
        QTest::addColumn<QList<int>>("choices");
        QTest::addColumn<QString>("part"); // the damaged part said
        // In "the same one twice", choice 0 is both the opening's choice and a second explicit
        // choice of the same damaged workbook; each must add one message.
        QTest::newRow("the same one twice") << QStringList{"sheet"} << QList<int>{0, 0} << "xl/worksheets/sheet1.xml";
        QTest::newRow("refreshed") << QStringList{"sheet"} << QList<int>{0, -1, -1} << "xl/worksheets/sheet1.xml";
        // Books 0 sound and 1 damaged: the refreshes of 0 add nothing, and each choice or refresh
        // of 1 adds one message.
        QTest::newRow("refreshed, a sound one between")
            << QStringList{"sound", "sheet"} << QList<int>{0, -1, 1, -1, 0, -1, 1, -1} << "xl/worksheets/sheet1.xml";
        QTest::newRow("two damaged alike") << QStringList{"sheet", "sheet"} << QList<int>{0, 1, 0}
                                           << "xl/worksheets/sheet1.xml";
        QTest::newRow("after a sound one") << QStringList{"sound", "sheet"} << QList<int>{0, 1, 0, 1}
                                           << "xl/worksheets/sheet1.xml";
        // A damaged sheet list names xl/workbook.xml as the damaged part, not the sheet.
        QTest::newRow("sheet list damaged") << QStringList{"sound", "list"} << QList<int>{0, 1, 1}
                                            << "xl/workbook.xml";
        QTest::newRow("sheet list damaged, refreshed") << QStringList{"sound", "list"} << QList<int>{0, 1, -1, -1}
                                                       << "xl/workbook.xml";
    }
    void unreadableWorkbookSaidEachTime()
    {
        QFETCH(QStringList, books);
        QFETCH(QList<int>, choices);
        QFETCH(QString, part);
        QList<DataSource> sources;
        for (const QString &book : books) {
            // A sound entry is a plain copy of fruit.xlsx; the others are copies with either the
            // first sheet or the sheet list damaged.
            const QString copy = book == u"sound" ? m_books.copyOf(QStringLiteral("fruit.xlsx"))
                                                  : m_books.damagedCopyOf(QStringLiteral("fruit.xlsx"),
                                                                          book == u"sheet" ? QStringLiteral("xl/worksheets/sheet1.xml")
                                                                                           : QStringLiteral("xl/workbook.xml"));
            QVERIFY(!copy.isEmpty());
            sources << m_books.source(QFileInfo(copy).fileName());
        }
        QList<QString> said;
        QObject listener;
        // Counts a message only when errorMsg is set and differs from the last state. Since every
        // damaged step must add one even with the same text, the bloc has to clear or change
        // errorMsg between two reports.
        m_bloc->listen(&listener, [&](const SqlState &previous, const SqlState &current) {
            if (current.errorMsg && previous.errorMsg != current.errorMsg) {
                said << *current.errorMsg;
            }
        });
        // The expected text is the localized Excel error, a newline, then the sentence naming the
        // damaged part.
        const QString text = S::current().excel_error()
                             + QStringLiteral("\nFailed to get data from Excel: the workbook part %1 is damaged").arg(part);
        for (int i = 0; i < choices.size(); ++i) {
            // A refresh keeps the connection already chosen, so its expectation is that of the
            // current sqlIndex.
            const int chosen = choices.at(i) < 0 ? state().sqlIndex : choices.at(i);
            const qsizetype before = said.size();
            // Step 0 opens the whole list, whose first connection is chosen, and every row starts
            // with choice 0.
            if (i == 0) {
                open(sources);
            } else if (choices.at(i) < 0) {
                settle(RefreshEvent{});
            } else {
                settle(ChangeSqlIndexEvent{chosen});
            }
            const bool sound = books.at(chosen) == u"sound";
            QCOMPARE(state().sqlIndex, chosen);
            // A sound workbook adds no message, clears the error and lists its sheets; a damaged
            // one adds exactly one message and lists none.
            QCOMPARE(said.size(), before + (sound ? 0 : 1));
            QCOMPARE(state().errorMsg, sound ? std::nullopt : std::optional<QString>(text));
            QCOMPARE(state().tableNameList.isEmpty(), !sound);
            QVERIFY(!state().loadMsg);
        }
    }

    // A damaged workbook mended on disk: a refresh shows its sheets, columns and rows.
    void refreshReadsAMendedWorkbook()
    {
        open({m_books.source(QStringLiteral("fruit.xlsx"))});
        // A copy, since state() is a live reference and the next open replaces it.
        const SqlState sound = state();
        QVERIFY(!sound.tableNameList.isEmpty());
        QVERIFY(!sound.columnNameList.isEmpty());
        // The damaged sheet list makes even the sheet names unreadable.
        const QString copy = m_books.damagedCopyOf(QStringLiteral("fruit.xlsx"), QStringLiteral("xl/workbook.xml"));
        QVERIFY(!copy.isEmpty());
        open({m_books.source(QFileInfo(copy).fileName())});
        QVERIFY(state().errorMsg);
        QVERIFY(state().tableNameList.isEmpty());
        // The damaged copy is replaced in place with the sound bytes, so the same connection now
        // reads.
        QVERIFY(QFile::remove(copy));
        QVERIFY(QFile::copy(m_books.path(QStringLiteral("fruit.xlsx")), copy));
        settle(RefreshEvent{});
        QVERIFY(!state().errorMsg);
        QVERIFY(!state().loadMsg);
        QCOMPARE(state().sqlIndex, 0);
        QCOMPARE(state().tableIndex, 0);
        QCOMPARE(state().tableNameList, sound.tableNameList);
        QCOMPARE(state().columnNameList, sound.columnNameList);
        // The refreshed read must match the earlier read of the sound workbook sheet for sheet,
        // column for column and row for row.
        QCOMPARE(state().dataList, sound.dataList);
    }

    // A refresh while another connection is being read does not lose that choice.
    void refreshDuringAChoice()
    {
        // A server that takes the connection and never greets: the read ends by its time-out.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QObject *> held;
        // Accepted sockets are kept, not closed, so the connection stays open and never answers;
        // they are children of the server and go with it.
        QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] { held.append(silent.nextPendingConnection()); });
        DataSource slow;
        slow.type = zuno::editor::TextDataSourceType::Sql;
        // A timeout of 2 in the connection text keeps the hanging read short.
        slow.connectionStr = QStringLiteral("Data Source=127.0.0.1;Database=d;User id =u;port=%1;Connect Timeout = 2")
                                 .arg(silent.serverPort());
        open({m_books.source(QStringLiteral("basic.xlsx")), slow});
        QCOMPARE(state().sqlIndex, 0);
        // Not settled, because the read hangs; the wait below makes sure the refresh arrives while
        // that read is running.
        m_bloc->add(ChangeSqlIndexEvent{1});
        QTRY_VERIFY(!held.isEmpty());
        settle(RefreshEvent{});
        // Once the read times out the choice of index 1 must stand; it is read with no tables.
        QTRY_COMPARE_WITH_TIMEOUT(state().sqlIndex, 1, 15000);
        QVERIFY(state().tableNameList.isEmpty());
        QVERIFY(!state().loadMsg);
    }

    // Cloud data needs somebody signed in; choosing it again signed out offers the sign-in again.
    void cloudKindSignedOut()
    {
        QList<bool> loginShown;
        QObject listener;
        m_bloc->listen(&listener, [&](const SqlState &previous, const SqlState &current) {
            // Counts each moment the login prompt appears.
            if (current.isShowLogin && !previous.isShowLogin) {
                loginShown.append(true);
            }
        });
        // init signed nobody in, so the cloud kind is refused: the type stays LocalExcel and the
        // login prompt is raised.
        settle(ChangeConnectSqlTypeEvent{ConnectSQLType::CloudExcel});
        QCOMPARE(state().connectType, ConnectSQLType::LocalExcel);
        QVERIFY(state().isShowLogin);
        // The prompt counts twice only if the bloc lowers it between the two choices.
        settle(ChangeConnectSqlTypeEvent{ConnectSQLType::CloudExcel});
        QCOMPARE(loginShown.size(), 2);
        // Signed out, the cloud list is never requested.
        QVERIFY(service().requestsTo(QStringLiteral("api/tem.app_public/getCloudList")).isEmpty());
    }

    // The local spreadsheet: no source before its upload gave an address; a second pick's
    // address wins even when the first upload ends later; a failed upload says so, each time.
    void localSpreadsheetUpload()
    {
        const QString first = m_books.path(QStringLiteral("basic.xlsx"));
        const QString second = m_books.path(QStringLiteral("header_only.xlsx"));
        // Nothing was uploaded yet, so connecting gives no source.
        settle(ConnectLocalExcelEvent{first, QStringLiteral("/copy.xlsx")});
        QVERIFY(!state().addDataSource);

        // Holds the first upload until opened, so it ends after the second.
        auto firstDone = std::make_shared<OneShotGate>();
        // Only the first file waits; any other upload goes straight to the standard put.
        m_put = [firstDone, first](QString file, QString key, QString token) -> QCoro::Task<QString> {
            if (file == first) {
                co_await firstDone->wait();
            }
            auto putting = SqlHooks::standard().putObject(file, key, token);
            const QString stored = co_await putting;
            co_return stored;
        };
        m_bloc->add(events::GetQiNiuTokenEvent{first});
        // Gives the first pick time to reach its held upload before the second pick starts.
        QTest::qWait(300);
        m_bloc->add(events::GetQiNiuTokenEvent{second});
        QTRY_VERIFY_WITH_TIMEOUT(state().cloudExcelPath.endsWith(QStringLiteral("/header_only.xlsx")), 20000);
        const QString address = state().cloudExcelPath;
        QVERIFY2(address.contains(QStringLiteral("qv/excel/")), qPrintable(address));
        // Lets the first upload finish late; the 1.5 s wait gives it time to reach the bloc, and
        // the address must not change.
        firstDone->open();
        QTest::qWait(1500);
        QCOMPARE(state().cloudExcelPath, address);
        settle(ConnectLocalExcelEvent{second, QStringLiteral("/copy.xlsx")});
        QVERIFY(state().addDataSource);
        QCOMPARE(state().addDataSource->connectionStr, address);
        QCOMPARE(state().addDataSource->querySql, second);
        QCOMPARE(state().addDataSource->excelLocalPath, QStringLiteral("/copy.xlsx"));
        QCOMPARE(state().addDataSource->type, zuno::editor::TextDataSourceType::Sql);
        // What was uploaded is the picked file.
        QCOMPARE(sql_test::fetch(address), sql_test::readFile(second));

        // A new pick forgets the address; its upload fails on the storage.
        settle(RemoveAddDataSourceEvent{});
        // Without m_put the standard upload runs and reaches the fake storage, where the queued
        // 500 reply fails it.
        m_put = {};
        service().queueReply(QStringLiteral("storage/upload"), fake::FakeReply::statusOnly(500));
        settle(events::GetQiNiuTokenEvent{first});
        QVERIFY(state().cloudExcelPath.isEmpty());
        QCOMPARE(state().errorMsg, std::optional<QString>(S::current().upload_fail()));
        // After a failed upload there is no address, so connecting again gives no source.
        settle(ConnectLocalExcelEvent{first, QStringLiteral("/copy.xlsx")});
        QVERIFY(!state().addDataSource);
        // Picked again and failing again: said again.
        int said = 0;
        QObject listener;
        // Counts each state whose errorMsg is set and differs from the last; a second failure with
        // the same text counts only if the bloc cleared the error in between.
        m_bloc->listen(&listener, [&said](const SqlState &previous, const SqlState &current) {
            said += current.errorMsg && previous.errorMsg != current.errorMsg ? 1 : 0;
        });
        service().queueReply(QStringLiteral("storage/upload"), fake::FakeReply::statusOnly(500));
        settle(events::GetQiNiuTokenEvent{first});
        QCOMPARE(said, 1);
        QCOMPARE(state().errorMsg, std::optional<QString>(S::current().upload_fail()));
    }

    // A cloud spreadsheet becomes a source once its download is complete, whether or not the
    // server told its length; a failed download closes the overlay with its text.
    void cloudSpreadsheet_data()
    {
        // 0 keeps the sample route's reply, 1 serves the same bytes with no Content-Length, and 2
        // answers 404.
        QTest::addColumn<int>("reply");
        QTest::newRow("with a length") << 0;
        QTest::newRow("without a length") << 1;
        QTest::newRow("not found") << 2;
    }
    void cloudSpreadsheet()
    {
        QFETCH(int, reply);
        // Signing in the sample user allows the cloud kind; the sample routes give three folders
        // and, for the chosen one, two files.
        settle(GetCurrentUserEvent{sql_test::sampleUser()});
        settle(GetCloudDataFolderListEvent{});
        QCOMPARE(state().folderList.size(), 3);
        settle(ChangeConnectSqlTypeEvent{ConnectSQLType::CloudExcel});
        QCOMPARE(state().connectType, ConnectSQLType::CloudExcel);
        QCOMPARE(state().cloudDataList.size(), 2);
        settle(ChangeDataIndexEvent{1});
        const CloudFileData file = state().cloudDataList.at(1);
        // The file's URL is resolved against the fake service and its leading slash dropped,
        // giving the route key the queued reply replaces.
        const QString path = service().baseUrl().resolved(QUrl(file.url)).path().mid(1);
        if (reply > 0) {
            // The bytes come from the sample route before it is overridden, so the reply without a
            // length serves the same workbook.
            const QByteArray bytes = sql_test::fetch(file.url);
            QVERIFY(!bytes.isEmpty());
            fake::FakeReply answer = reply == 1 ? fake::FakeReply::bytes(bytes, "application/octet-stream")
                                                : fake::FakeReply::statusOnly(404);
            answer.withoutContentLength = reply == 1;
            service().queueReply(path, answer);
        }
        QList<std::optional<QString>> loads;
        QObject listener;
        m_bloc->listen(&listener, [&](const SqlState &previous, const SqlState &current) {
            // Records each change of the loading message; the first must be the preparing text.
            if (previous.loadMsg != current.loadMsg) {
                loads.append(current.loadMsg);
            }
        });
        m_bloc->add(ConnectCloudExcelEvent{});
        // Not settled; the download ends either with a source or with an error.
        QTRY_VERIFY_WITH_TIMEOUT(state().addDataSource || state().errorMsg, 20000);
        QVERIFY(!state().loadMsg);
        QCOMPARE(loads.value(0), std::optional<QString>(S::current().preparing()));
        if (reply == 2) {
            QVERIFY(!state().addDataSource);
            // The HTTP status is carried into the error text.
            QVERIFY2(state().errorMsg->contains(QStringLiteral("404")), qPrintable(*state().errorMsg));
            return;
        }
        QVERIFY(!state().errorMsg);
        const DataSource made = *state().addDataSource;
        // A cloud source keeps the file URL as both connection text and query, and a local .xlsx
        // copy whose single sheet is Shelves.
        QCOMPARE(made.connectionStr, file.url);
        QCOMPARE(made.querySql, file.url);
        QVERIFY(made.excelLocalPath.endsWith(QStringLiteral(".xlsx")));
        QCOMPARE(DatabaseExcelUtils::getExcelSheetNameList(made.excelLocalPath), QStringList{"Shelves"});
    }

    // The MySQL connection: the databases of the server, then a source whose text holds no
    // password; the password reads back from the credential store, untrimmed.
    void mySqlConnection()
    {
        settle(GetMySqlDatabaseEvent{m_db.host, m_db.port, m_db.user, m_db.password});
        QVERIFY2(state().databaseList.contains(m_db.database), qPrintable(state().databaseList.join(u',')));
        // -1 means no database chosen yet after listing.
        QCOMPARE(state().databaseIndex, -1);
        settle(ChangeDatabaseIndexEvent{int(state().databaseList.indexOf(m_db.database))});

        // Leading and trailing spaces, ";" and "=" would all be lost or split if the password were
        // written into the connection text.
        const QString password = QStringLiteral(" pa;ss=word ");
        settle(ConnectMySqlEvent{m_db.host, QStringLiteral("3306"), QStringLiteral("reader"), password,
                                 m_db.database});
        QVERIFY(state().addDataSource);
        const QString text = state().addDataSource->connectionStr;
        // The connection text lists host, database, user, port and timeout, and no password field.
        QCOMPARE(text, QStringLiteral("Data Source=%1;Database=%2;User id =reader;port=3306;Connect Timeout = 10")
                           .arg(m_db.host, m_db.database));
        QVERIFY(!text.contains(QStringLiteral("pa;ss")));
        DataBaseModel model = DataBaseModel::fromConnectionString(text);
        QVERIFY(model.password.isEmpty());
        // The parsed model has no password; the store gives it back with its spaces kept.
        QCOMPARE(await(passwordFor(model)), password);

        // A login refused is said each time it is tried.
        m_notices.clear();
        // Each refused login adds one notice: QStringList(attempt, key) holds the key once after
        // attempt 1 and twice after attempt 2.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            settle(GetMySqlDatabaseEvent{m_db.host, m_db.port, m_db.user, QStringLiteral("not the password")});
            QCOMPARE(m_notices, QStringList(attempt, QStringLiteral("sql_connect_fail")));
            QVERIFY(state().databaseList.isEmpty());
            QVERIFY(!state().loadMsg);
        }

        // Saved with the list: the settings hold no password either.
        open({});
        settle(AddSqlConnectEvent{*state().addDataSource});
        QCOMPARE(state().sqlList.size(), 1);
        // Every file beside the settings file is searched, not just the settings file.
        QVERIFY(!LocalStoreFixture::contentsOfFilesUnder(QFileInfo(m_settings->settingsFile()).path())
                     .contains("pa;ss"));
    }

    // A connection only the open label names is not saved: removing it leaves the settings.
    void unsavedLabelConnectionRemoved()
    {
        const DataSource saved = m_books.source(QStringLiteral("basic.xlsx"));
        // Only basic.xlsx is saved; header_only is added to the opened list alone.
        CacheUtil::setCurrentUserConnectSql({saved});
        const QByteArray before = sql_test::readFile(m_settings->settingsFile());
        open({saved, m_books.source(QStringLiteral("header_only.xlsx"))});
        settle(DeleteDatabaseEvent{1});
        QCOMPARE(state().sqlList.size(), 1);
        // Removing the unsaved connection leaves the settings file byte for byte the same.
        QCOMPARE(sql_test::readFile(m_settings->settingsFile()), before);
        settle(DeleteDatabaseEvent{0});
        // Removing the saved one takes it out of the settings.
        QVERIFY(CacheUtil::getCurrentUserConnectSql().isEmpty());
    }

    // A MySQL server named only by the open label is contacted once the user agrees, and is
    // asked about once.
    void unseenLabelServer()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        int contacts = 0;
        // Each connection is counted and closed at once, so a read against this server fails fast.
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            ++contacts;
            delete server.nextPendingConnection();
        });
        DataSource label;
        label.type = zuno::editor::TextDataSourceType::Sql;
        label.connectionStr = QStringLiteral("Data Source=127.0.0.1;Database=shop;User id =x;port=%1;"
                                             "Connect Timeout = 2")
                                  .arg(server.serverPort());
        m_agree = false;
        // Refused, the bloc asks once, names the server as host:port, and never connects.
        open({label});
        QCOMPARE(m_questions.size(), 1);
        QVERIFY(m_questions.first().contains(QStringLiteral("127.0.0.1:%1").arg(server.serverPort())));
        QVERIFY(state().tableNameList.isEmpty());
        QCOMPARE(contacts, 0);

        m_agree = true;
        // Choosing the same connection again asks again, and with agreement the server is
        // contacted.
        settle(ChangeSqlIndexEvent{0});
        QTRY_VERIFY_WITH_TIMEOUT(contacts > 0, 10000);
        QCOMPARE(m_questions.size(), 2);
        // Once agreed, choosing it again asks nothing more.
        settle(ChangeSqlIndexEvent{0});
        QCOMPARE(m_questions.size(), 2);

        // A saved server is not asked about.
        m_questions.clear();
        // Saved in the settings, the fixture server is read without a question; its tables include
        // gone because failedReadsCloseTheOverlay created it again.
        CacheUtil::setCurrentUserConnectSql({m_db.source()});
        open({m_db.source()});
        QCOMPARE(m_questions.size(), 0);
        QCOMPARE(state().tableNameList, (QStringList{QStringLiteral("gone"), QStringLiteral("items")}));
    }
};

QTEST_MAIN(SqlBlocTest)
#include "tst_sql_bloc.moc"
