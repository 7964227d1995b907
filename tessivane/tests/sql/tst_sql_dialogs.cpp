// The data-source dialogs in the running application, driven offscreen with real clicks and key
// presses from the editor's data-source button: the connect dialog's checks, the databases of the
// fixture's MariaDB server, spreadsheets picked on this computer (through the file picker hook)
// and uploaded to the fake service's storage, and the grid, refresh and closing of the
// data-source dialog.
#include "../editor/editor_gallery_page.h"
#include "../portal/portal_app_fixture.h"
#include "sql_test_support.h"

#include <feature/editor/bloc/editor_bloc.h>
#include <widget/editor_element_combo_box_widget.h>
#include <feature/editor/view/editor_element_operate_widget.h>
#include <common/login_gate.h>
#include <feature/sql/sql_bloc.h>
#include <feature/sql/sql_data_dialog.h>
#include <feature/sql/sql_data_table_widget.h>
#include <model/sql/sql_password.h>
#include <feature/sql/sql_row_widget.h>
#include <util/dir_holder.h>
#include <util/file_utils.h>
#include <model/sql/sql_notice.h>
#include <widget/button_base.h>
#include <widget/dialog_message.h>
#include <widget/toast_holder.h>
#include <widget/popup_menu_panel.h>

#include <QDir>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>

using namespace tessivane;
using namespace tessivane::editor;
using namespace tessivane::sql;
using namespace tessivane::sql::events;
using namespace tessivane::test;
using namespace zuno::editor;
using zuno::editor::DataSource;

namespace {

/// The texts of the notices on screen.
QStringList dialogNoticeTexts()
{
    // Label texts are gathered from every floating overlay window, so a check can find a notice
    // whichever dialog shows it.
    QStringList texts;
    for (QWidget *window : OverlayDialog::floatingWindows()) {
        for (const QLabel *label : window->findChildren<QLabel *>()) {
            texts << label->text();
        }
    }
    return texts;
}

QWidget *topNamed(const QString &name)
{
    // The top view is returned only when its objectName matches, otherwise null. Callers poll this
    // inside QTRY loops to wait for a dialog to open or close.
    QWidget *top = widget_test::topView();
    return top != nullptr && top->objectName() == name ? top : nullptr;
}

QLineEdit *editIn(QWidget *view, const char *name)
{
    return widget_test::editorIn(view, name);
}

} // namespace

// init() gives each test function a fresh PortalAppFixture and editor page, and cleanup() drops
// them. The workbooks and the MariaDB fixture are made once, in initTestCase.
class SqlDialogsTest : public QObject
{
    Q_OBJECT

    sql_test::Workbooks m_books;
    sql_test::MariaDb m_db;
    std::unique_ptr<PortalAppFixture> m_app;
    editor::EditorPage *m_page = nullptr;
    // This is the queue of paths the file-picker hook installed in init hands out, one per pick.
    // It must be filled before the select button is clicked.
    QStringList m_picks;

    SqlBloc &bloc() { return read<SqlBloc>(m_page); }
    // This is the editor bloc's list, which is what the data dialog hands back when it closes.
    QList<DataSource> editorList() { return read<EditorBloc>(m_page).state().sqlList; }

    QWidget *openDataDialog()
    {
        widget_test::click(m_page->operateBar()->dataSourceButton());
        QWidget *view = nullptr;
        // The lambda wrapper is needed because QTRY_VERIFY returns from its enclosing function on
        // failure, and that function must return void. On failure view stays null.
        [&] { QTRY_VERIFY((view = topNamed(QStringLiteral("sqlDataDialog"))) != nullptr); }();
        return view;
    }

    QWidget *openConnectDialog(QWidget *dataDialog)
    {
        // The connect dialog is reached only through the data dialog's "reconnect" button, so a
        // data dialog must already be open.
        widget_test::click(dataDialog->findChild<QWidget *>(QStringLiteral("reconnect")));
        QWidget *view = nullptr;
        [&] { QTRY_VERIFY((view = topNamed(QStringLiteral("sqlConnectDialog"))) != nullptr); }();
        return view;
    }

    /// Answers the question shown before a spreadsheet leaves the computer.
    void answerUpload(bool agree)
    {
        QString tag;
        // The wait covers a hint_confirm dialog opening, then checks it is the upload consent
        // question. Waiting for it to close afterwards keeps later clicks from landing on it.
        QTRY_VERIFY(!(tag = widget_test::openTagOf(QStringLiteral("hint_confirm_dialog"))).isEmpty());
        QVERIFY(dialogTexts(OverlayDialog::view(tag)).contains(S::current().sql_upload_consent()));
        widget_test::click(widget_test::inOverlay<QWidget>(tag, agree ? QStringLiteral("action") : QStringLiteral("cancel")));
        QTRY_VERIFY(!OverlayDialog::isShowing(tag));
    }

    static QStringList dialogTexts(QWidget *view)
    {
        QStringList texts;
        for (const QLabel *label : view->findChildren<QLabel *>()) {
            texts << label->text();
        }
        return texts;
    }

    /// The requests that send a file to the cloud store or ask for leave to.
    int uploadRequests() const
    {
        int count = 0;
        for (const fake::RecordedRequest &request : m_app->service().requests()) {
            // Paths are matched by substring and suffix, so any storage endpoint and any getToken
            // call counts. A zero therefore means no upload was even prepared.
            if (request.path.contains(QStringLiteral("storage/")) || request.path.endsWith(QStringLiteral("/getToken"))) {
                ++count;
            }
        }
        return count;
    }

    /// The message of the open tip dialog, "" when none is open.
    static QString tipText()
    {
        const QString tag = widget_test::openTagOf(QStringLiteral("tip_dialog"));
        // Both cases yield "": no open tip tag, and an open tip without a DialogMessage.
        auto *message = tag.isEmpty() ? nullptr : OverlayDialog::view(tag)->findChild<DialogMessage *>();
        return message != nullptr ? message->text() : QString();
    }

    /// Waits for the tip dialog to say `text` with the button "I understand", then closes it as
    /// the user does.
    static void acknowledgeTip(const QString &text)
    {
        // Uses the same 20000 ms limit as this file's other waits on uploads and workbook reads.
        QTRY_COMPARE_WITH_TIMEOUT(tipText(), text, 20000);
        auto *button = widget_test::inOverlay<QAbstractButton>(widget_test::openTagOf(QStringLiteral("tip_dialog")),
                                                               QStringLiteral("operation"));
        QVERIFY(button);
        QCOMPARE(button->text(), S::current().i_got_it());
        widget_test::click(button);
        // Waiting for the text to turn empty confirms the tip closed. Otherwise the next
        // acknowledgeTip call could match this same dialog.
        QTRY_COMPARE(tipText(), QString());
    }

    /// Picks `file` on this computer in the connect dialog and connects it, agreeing to its upload
    /// when asked.
    void connectPicked(QWidget *data, const QString &file, bool asked)
    {
        QWidget *connect = openConnectDialog(data);
        // The pick is queued before the click, since the hook takes from m_picks when the select
        // button runs.
        m_picks = {file};
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("selectFile")));
        // asked is false when the same unchanged file was already uploaded; uploadOnlyAfterConsent
        // shows that no question appears then.
        if (asked) {
            answerUpload(true);
        }
        QTRY_COMPARE(editIn(connect, "filePath")->text(), file);
        // Connect is pressed only once the cloud path is set, so the connection made uses the
        // uploaded copy.
        QTRY_VERIFY_WITH_TIMEOUT(!bloc().state().cloudExcelPath.isEmpty(), 20000);
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("connect")));
        QTRY_VERIFY(topNamed(QStringLiteral("sqlConnectDialog")) == nullptr);
    }

    static QString connectCaption(QWidget *connect)
    {
        return connect->findChild<QAbstractButton *>(QStringLiteral("connect"))->text();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_books.make());
        QVERIFY2(m_db.start(QStringLiteral("sql_dialogs")), "the MariaDB fixture has not started");
        // price is stored as text, so the grid in mySqlRows shows exactly "1.25" and "12".
        m_db.run(QStringLiteral("CREATE TABLE items (name VARCHAR(20), price VARCHAR(10));"
                                "INSERT INTO items VALUES ('tea', '1.25'), ('cup', '12');"));
        // Animations are turned off for the whole run; cleanup does not turn them back on.
        Navigator::setAnimationsEnabled(false);
    }

    void init()
    {
        // A fresh in-memory store per test keeps saved passwords from carrying over. cleanup sets
        // it back to null.
        setPasswordStore(std::make_shared<MemoryCredentialStore>());
        m_picks.clear();
        // The hook ignores its title and filters and returns queued paths in order. An empty queue
        // gives nullopt, as a cancelled picker would.
        FileUtils::setPicker([this](const QString &, const QStringList &) -> std::optional<QString> {
            if (m_picks.isEmpty()) {
                return std::nullopt;
            }
            return m_picks.takeFirst();
        });
        m_app = std::make_unique<PortalAppFixture>();
        m_page = editor_gallery::openNewLabel(*m_app, QStringLiteral("en"));
        QVERIFY(m_page);
    }

    void cleanup()
    {
        // The app is dropped before the picker hook and password store are cleared.
        m_app.reset();
        FileUtils::setPicker({});
        setPasswordStore(nullptr);
    }

    // New contents show from their top left with the first data line selected, wherever the
    // grid had been scrolled to; empty column names show the empty view.
    void gridStartsOverOnNewContents()
    {
        // This grid stands alone, outside the app, so setContents can be driven directly.
        SqlDataTableWidget grid;
        grid.resize(400, 200);
        grid.show();
        QList<QStringList> rows;
        // 300 rows of five columns in a 400x200 widget are enough to scroll both ways.
        for (int i = 0; i < 300; ++i) {
            rows.append({QString::number(i), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                         QStringLiteral("d")});
        }
        const QStringList names{"n", "a", "b", "c", "d"};
        grid.setContents(names, rows);
        grid.view()->verticalScrollBar()->setValue(grid.view()->verticalScrollBar()->maximum());
        grid.view()->horizontalScrollBar()->setValue(grid.view()->horizontalScrollBar()->maximum());
        QVERIFY(grid.view()->verticalScrollBar()->value() > 0);
        QVERIFY(grid.view()->horizontalScrollBar()->value() > 0);
        grid.model()->setSelectedLine(250);
        rows.removeLast();
        grid.setContents(names, rows);
        QCOMPARE(grid.view()->verticalScrollBar()->value(), 0);
        QCOMPARE(grid.view()->horizontalScrollBar()->value(), 0);
        QCOMPARE(grid.selectedLine(), 1);
        // Column 0 is the marker column; data columns start at 1.
        QCOMPARE(grid.view()->columnWidth(0), SqlDataTableWidget::kMarkerWidth);
        QCOMPARE(grid.view()->columnWidth(1), SqlDataTableWidget::kCellWidth);
        // Empty names show the empty view even with rows given, and leave the model with no rows.
        grid.setContents({}, rows);
        QVERIFY(grid.showsEmptyView());
        QCOMPARE(grid.model()->rowCount(), 0);
    }

    // The MySQL panel checks its inputs in order and names the first empty one.
    void mySqlChecks_data()
    {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<int>("missing");
        // The inputs are server, port, user and password in that order. missing is the index of
        // the notice expected, picked from the same-ordered hint list.
        QTest::newRow("all empty") << QStringList{"", "", "", ""} << 0;
        QTest::newRow("no port") << QStringList{"h", "", "u", ""} << 1;
        QTest::newRow("no user") << QStringList{"h", "1", "", "p"} << 2;
        QTest::newRow("no password") << QStringList{"h", "1", "u", ""} << 3;
        // Blank strings count as filled, so only the empty password is named: the check does not
        // trim.
        QTest::newRow("blanks pass the check") << QStringList{" ", " ", " ", ""} << 3;
    }
    void mySqlChecks()
    {
        QFETCH(QStringList, inputs);
        QFETCH(int, missing);
        const S &s = S::current();
        const QString notice = QStringList{s.sql_server_name_hint(), s.sql_port_hint(), s.sql_user_account_hint(),
                                           s.sql_password_hint()}
                                   .at(missing);
        QWidget *connect = openConnectDialog(openDataDialog());
        // kind_2 selects MySQL. The wait for connectType ensures the MySQL fields are the ones
        // typed into.
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("kind_2")));
        QTRY_COMPARE(bloc().state().connectType, ConnectSQLType::MySql);
        const char *names[] = {"serverName", "port", "userAccount", "password"};
        for (int i = 0; i < 4; ++i) {
            QTest::keyClicks(editIn(connect, names[i]), inputs.at(i));
        }
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("connect")));
        QTRY_VERIFY(dialogNoticeTexts().contains(notice));
        // Exactly one notice means the checks stop at the first empty field. The empty
        // databaseList shows no listing was attempted.
        QCOMPARE(dialogNoticeTexts().size(), 1);
        QVERIFY(bloc().state().databaseList.isEmpty());
    }

    // Connect lists the databases and turns the button into Confirm; Confirm without a database
    // says so; the host edited after the listing is the one connected.
    void mySqlDatabases()
    {
        QWidget *data = openDataDialog();
        QWidget *connect = openConnectDialog(data);
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("kind_2")));
        QTRY_VERIFY(connect->findChild<QWidget *>(QStringLiteral("mySqlPanel"))->isVisible());
        QCOMPARE(editIn(connect, "password")->echoMode(), QLineEdit::Password);
        // The host and user are typed with surrounding spaces. The connection string checked below
        // has none, so they are trimmed before use.
        QTest::keyClicks(editIn(connect, "serverName"), QStringLiteral(" ") + m_db.host + QStringLiteral(" "));
        QTest::keyClicks(editIn(connect, "port"), m_db.port);
        QTest::keyClicks(editIn(connect, "userAccount"), m_db.user + QStringLiteral(" "));
        QTest::keyClicks(editIn(connect, "password"), m_db.password);
        // The caption is sql_join before the listing and confirm after, and the database section
        // only appears once databases are listed.
        QCOMPARE(connectCaption(connect), S::current().sql_join());
        QVERIFY(!connect->findChild<QWidget *>(QStringLiteral("databaseSection"))->isVisible());
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("connect")));
        QTRY_VERIFY_WITH_TIMEOUT(bloc().state().databaseList.contains(m_db.database), 20000);
        QTRY_VERIFY(connect->findChild<QWidget *>(QStringLiteral("databaseSection"))->isVisible());
        QCOMPARE(connectCaption(connect), S::current().confirm());

        // Confirm with no database chosen raises sql_select_database instead of connecting.
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("connect")));
        QTRY_VERIFY(dialogNoticeTexts().contains(S::current().sql_select_database()));

        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("databasePicker")));
        PopupMenuPanel *list = nullptr;
        QTRY_VERIFY((list = qobject_cast<PopupMenuPanel *>(widget_test::topView())) != nullptr);
        // The popup rows follow databaseList order, so the fixture database's index in the list is
        // also its row. databaseIndex then follows that index.
        const int position = int(bloc().state().databaseList.indexOf(m_db.database));
        QTest::mouseClick(list->row(position), Qt::LeftButton);
        QTRY_COMPARE(bloc().state().databaseIndex, position);

        // Edited after the listing: no new listing, the edited host goes into the connection.
        QLineEdit *host = editIn(connect, "serverName");
        // selectAll followed by keyClicks replaces the host text entirely.
        host->selectAll();
        QTest::keyClicks(host, QStringLiteral("localhost"));
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("connect")));
        QTRY_VERIFY(topNamed(QStringLiteral("sqlDataDialog")) != nullptr);
        QTRY_COMPARE(bloc().state().sqlList.size(), 1);
        const QString text = bloc().state().sqlList.first().connectionStr;
        // The saved string carries the edited host "localhost" and the trimmed user, but never the
        // password.
        QCOMPARE(text, QStringLiteral("Data Source=localhost;Database=%1;User id =%2;port=%3;Connect Timeout = 10")
                           .arg(m_db.database, m_db.user, m_db.port));
        QVERIFY(!text.contains(m_db.password));
        QCOMPARE(bloc().state().databaseList.size() > 0, true);
    }

    // Cloud data asks for a sign-in first; signed in, a cloud spreadsheet is downloaded and
    // listed with its sheet.
    void cloudSpreadsheet()
    {
        int signIns = 0;
        // The sign-in gate for the current route is replaced by a counter. Choosing cloud while
        // signed out then only counts, and connectType stays LocalExcel.
        LoginGate::provide(m_app->app->navigator()->currentRoute()->scope(), [&signIns](QWidget *) { ++signIns; });
        QWidget *data = openDataDialog();
        QWidget *connect = openConnectDialog(data);
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("kind_1")));
        QTRY_COMPARE(signIns, 1);
        QCOMPARE(bloc().state().connectType, ConnectSQLType::LocalExcel);
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("kind_1")));
        QTRY_COMPARE(signIns, 2);

        // Once signed in, three folders load, and a further cloud click no longer reaches the gate
        // (signIns stays 2).
        m_app->signIn(m_app->sampleUser());
        QTRY_VERIFY_WITH_TIMEOUT(bloc().state().folderList.size() == 3, 20000);
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("kind_1")));
        QTRY_VERIFY_WITH_TIMEOUT(connect->findChild<QWidget *>(QStringLiteral("cloudFile_1")) != nullptr, 20000);
        QCOMPARE(signIns, 2);
        // Folder tab 2 shows the empty view; tab 0 lists cloudFile_1, which sets dataIndex to 1
        // when clicked.
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("folderTab_2")));
        QTRY_VERIFY(connect->findChild<QWidget *>(QStringLiteral("cloudEmpty"))->isVisible());
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("folderTab_0")));
        QTRY_VERIFY_WITH_TIMEOUT(connect->findChild<QWidget *>(QStringLiteral("cloudFile_1")) != nullptr, 20000);
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("cloudFile_1")));
        QTRY_COMPARE(bloc().state().dataIndex, 1);
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("connect")));
        QTRY_VERIFY_WITH_TIMEOUT(topNamed(QStringLiteral("sqlDataDialog")) != nullptr, 20000);
        // The downloaded workbook has the single sheet Shelves, and the connection string ends
        // with its file name.
        QTRY_COMPARE(bloc().state().tableNameList, QStringList{QStringLiteral("Shelves")});
        QVERIFY(bloc().state().sqlList.first().connectionStr.endsWith(QStringLiteral("/shelf_labels.xlsx")));
    }

    // A failed upload is said once: the message left in the state is not shown again when the
    // dialogs open anew.
    void failedUploadIsSaidOnce()
    {
        QWidget *connect = openConnectDialog(openDataDialog());
        // The next storage/upload reply is a bare 500, so the pick that follows fails at upload.
        m_app->service().queueReply(QStringLiteral("storage/upload"), fake::FakeReply::statusOnly(500));
        m_picks = {m_books.path(QStringLiteral("header_only.xlsx"))};
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("selectFile")));
        answerUpload(true);
        QTRY_COMPARE_WITH_TIMEOUT(bloc().state().errorMsg, std::optional<QString>(S::current().upload_fail()), 20000);
        // The failure leaves upload_fail in errorMsg and closes the connect dialog.
        QTRY_VERIFY(topNamed(QStringLiteral("sqlConnectDialog")) == nullptr);
        const int open = int(OverlayDialog::openTags().size());
        // Three overlays are open after the failure; all are closed before the dialogs are
        // reopened.
        QCOMPARE(open, 3);
        widget_test::closeAllOverlays();
        QWidget *data = openDataDialog();
        // A fixed qWait is used instead of QTRY because the claim is that nothing extra appears.
        // One overlay with the data dialog and two with the connect dialog mean the stale errorMsg
        // is not shown again.
        QTest::qWait(200);
        QCOMPARE(OverlayDialog::openTags().size(), 1);
        openConnectDialog(data);
        QTest::qWait(200);
        QCOMPARE(OverlayDialog::openTags().size(), 2);
    }

    // In either language a damaged workbook is said each time it is chosen: picked and
    // connected, picked again, chosen in the list after a sound one, and each time "refresh" is
    // pressed over it; a MySQL login refused twice is said twice.
    void failuresSaidEachTime_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("zh") << "zh_Hans";
    }
    void failuresSaidEachTime()
    {
        QFETCH(QString, language);
        // The page belongs to the app, so it is nulled before the app is reset. The app is then
        // rebuilt in the row's language instead of init's English one.
        m_page = nullptr;
        m_app.reset();
        m_app = std::make_unique<PortalAppFixture>();
        m_page = editor_gallery::openNewLabel(*m_app, language);
        QVERIFY(m_page);
        int refused = 0;
        // The handler counts ConnectFail notices and still shows each as a toast. The scope guard
        // restores the previous handler on any exit, including a failed QTRY returning early.
        const SqlNoticeHandler notices = setSqlNoticeHandler([&refused](SqlNotice notice) {
            refused += notice == SqlNotice::ConnectFail ? 1 : 0;
            ToastHolder::error(sqlNoticeText(notice));
        });
        const auto restore = qScopeGuard([&notices] { setSqlNoticeHandler(notices); });

        const DataSource sound = m_books.source(QStringLiteral("basic.xlsx"));
        // The sound workbook is listed first, so it becomes connection_0 and the damaged one added
        // later becomes connection_1.
        read<EditorBloc>(m_page).add(editor::UpdateAllSqlListEvent{{sound}});
        QTRY_COMPARE(editorList().size(), 1);
        QWidget *data = openDataDialog();
        QTRY_VERIFY_WITH_TIMEOUT(!bloc().state().tableNameList.isEmpty(), 20000);
        QCOMPARE(tipText(), QString());

        const QString damaged = m_books.damagedCopyOf(QStringLiteral("fruit.xlsx"), QStringLiteral("xl/worksheets/sheet1.xml"));
        // In the user's language first; the reader's cause is in English only.
        const QString said = S::current().excel_error()
                             + QStringLiteral("\nFailed to get data from Excel: the workbook part xl/worksheets/sheet1.xml is damaged");
        connectPicked(data, damaged, true);
        acknowledgeTip(said);
        // The list holds the sound and the damaged connections. Picking the damaged file again
        // keeps the count at 2 while still raising the tip.
        QTRY_COMPARE(bloc().state().sqlList.size(), 2);
        // The same file again: listed already, chosen and said again.
        connectPicked(data, damaged, false);
        acknowledgeTip(said);
        QCOMPARE(bloc().state().sqlList.size(), 2);
        // Through the list: the sound one says nothing, the damaged one after it is said.
        widget_test::click(data->findChild<QWidget *>(QStringLiteral("connection_0")));
        QTRY_VERIFY_WITH_TIMEOUT(!bloc().state().tableNameList.isEmpty(), 20000);
        QCOMPARE(tipText(), QString());
        widget_test::click(data->findChild<QWidget *>(QStringLiteral("connection_1")));
        acknowledgeTip(said);
        QVERIFY(bloc().state().tableNameList.isEmpty());
        auto *refresh = data->findChild<QAbstractButton *>(QStringLiteral("refresh"));
        QCOMPARE(refresh->text(), S::current().sql_refresh());
        // Two presses each raise the tip again and clear loadMsg. sqlIndex stays on the damaged
        // entry (1) with no tables and an empty grid.
        for (int press = 1; press <= 2; ++press) {
            widget_test::click(refresh);
            acknowledgeTip(said);
            QTRY_VERIFY(!bloc().state().loadMsg);
            QCOMPARE(bloc().state().sqlIndex, 1);
            QVERIFY(bloc().state().tableNameList.isEmpty());
            QVERIFY(data->findChild<SqlDataTableWidget *>()->showsEmptyView());
        }

        // A login refused twice: each try has its notice.
        QWidget *connect = openConnectDialog(data);
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("kind_2")));
        QTRY_VERIFY(connect->findChild<QWidget *>(QStringLiteral("mySqlPanel"))->isVisible());
        QTest::keyClicks(editIn(connect, "serverName"), m_db.host);
        QTest::keyClicks(editIn(connect, "port"), m_db.port);
        QTest::keyClicks(editIn(connect, "userAccount"), m_db.user);
        // A wrong password makes each connect fail. refused, counted by the handler above, reaches
        // 1 then 2, and the caption stays sql_join because nothing was listed.
        QTest::keyClicks(editIn(connect, "password"), QStringLiteral("not the password"));
        for (int attempt = 1; attempt <= 2; ++attempt) {
            widget_test::click(connect->findChild<QWidget *>(QStringLiteral("connect")));
            QTRY_COMPARE_WITH_TIMEOUT(refused, attempt, 20000);
            QTRY_VERIFY(dialogNoticeTexts().contains(S::current().sql_connect_fail()));
            QTRY_VERIFY(!bloc().state().loadMsg);
            QCOMPARE(connectCaption(connect), S::current().sql_join());
        }
    }

    // A MySQL connection in the data-source dialog: its tables and rows in the grid.
    void mySqlRows()
    {
        // The cache, saved password and editor list are all set before the dialog opens, so it
        // loads this connection straight away.
        CacheUtil::setCurrentUserConnectSql({m_db.source()});
        tessivane::test::await(savePassword(m_db.model()));
        read<EditorBloc>(m_page).add(editor::UpdateAllSqlListEvent{{m_db.source()}});
        QTRY_COMPARE(editorList().size(), 1);
        QWidget *data = openDataDialog();
        QTRY_COMPARE(bloc().state().tableNameList, QStringList{QStringLiteral("items")});
        auto *grid = data->findChild<SqlDataTableWidget *>();
        QTRY_VERIFY(!grid->showsEmptyView());
        // Three rows means the names row plus two data rows. (2,2) is cup's price "12", with
        // column 0 being the marker.
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("name"));
        QCOMPARE(grid->model()->index(2, 2).data().toString(), QStringLiteral("12"));
        QCOMPARE(grid->selectedLine(), 1);
    }

    // Nobody signed in: a spreadsheet leaves the computer only once the user agreed. A cancel
    // sends nothing, copies nothing and connects nothing (an earlier pick stays the one used);
    // an agreement uploads it once: picked again unchanged, it is neither asked about nor sent
    // again.
    void uploadOnlyAfterConsent()
    {
        // The fixture starts signed out, which is the case where consent is asked.
        QVERIFY(!m_app->appBloc().state().currentUser);
        QWidget *connect = openConnectDialog(openDataDialog());
        const QString book = m_books.path(QStringLiteral("basic.xlsx"));
        const QDir copies(DirHolder::getSqlExcelDir());
        // The baseline copy count and a cleared request log make the counts below refer to this
        // test only.
        const qsizetype copied = copies.entryList(QDir::Files).size();
        m_app->service().clearRequests();

        m_picks = {book};
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("selectFile")));
        // Declining sends nothing, leaves the field and cloud path empty and makes no copy.
        // Connect then reports the missing file and the dialog stays open.
        answerUpload(false);
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("connect")));
        QTRY_VERIFY(dialogNoticeTexts().contains(S::current().sql_select_file_hint()));
        QCOMPARE(uploadRequests(), 0);
        QCOMPARE(editIn(connect, "filePath")->text(), QString());
        QCOMPARE(bloc().state().cloudExcelPath, QString());
        QCOMPARE(copies.entryList(QDir::Files).size(), copied);
        QVERIFY(bloc().state().sqlList.isEmpty());
        QVERIFY(topNamed(QStringLiteral("sqlConnectDialog")) != nullptr);

        m_picks = {book};
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("selectFile")));
        answerUpload(true);
        QTRY_VERIFY_WITH_TIMEOUT(bloc().state().cloudExcelPath.endsWith(QStringLiteral("/basic.xlsx")), 20000);
        const QString address = bloc().state().cloudExcelPath;
        QVERIFY2(address.contains(QStringLiteral("qv/excel/")), qPrintable(address));
        // Agreeing makes exactly one getToken request, and the file fetched from the cloud address
        // matches the local bytes.
        QCOMPARE(m_app->service().requestsTo(QStringLiteral("api/tem.app_shared/getToken")).size(), 1);
        QCOMPARE(sql_test::fetch(address), sql_test::readFile(book));
        const int sent = uploadRequests();

        // The same file again: copied anew, its address taken without a question or a request.
        m_picks = {book};
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("selectFile")));
        // The count is two above baseline because each accepted pick makes a local copy, this one
        // and the agreed one; the declined pick made none.
        QTRY_COMPARE(copies.entryList(QDir::Files).size(), copied + 2);
        QVERIFY(widget_test::openTagOf(QStringLiteral("hint_confirm_dialog")).isEmpty());
        QTRY_COMPARE(bloc().state().cloudExcelPath, address);
        QCOMPARE(uploadRequests(), sent);

        // Another file asked about and declined: the earlier pick stays and is what connects.
        m_picks = {m_books.path(QStringLiteral("header_only.xlsx"))};
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("selectFile")));
        answerUpload(false);
        // The declined second file leaves the earlier path in place. The connection then uses its
        // cloud address, with the local path as querySql.
        QCOMPARE(editIn(connect, "filePath")->text(), book);
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("connect")));
        QTRY_VERIFY(topNamed(QStringLiteral("sqlDataDialog")) != nullptr);
        QTRY_COMPARE(bloc().state().sqlList.size(), 1);
        QCOMPARE(bloc().state().sqlList.first().connectionStr, address);
        QCOMPARE(bloc().state().sqlList.first().querySql, book);
        QCOMPARE(uploadRequests(), sent);
    }

    // A spreadsheet picked on this computer, picked again, uploaded and connected; the grid, the
    // refresh and both ways of closing.
    void localSpreadsheet()
    {
        QWidget *data = openDataDialog();
        auto *grid = data->findChild<SqlDataTableWidget *>();
        // On a fresh page the grid shows its empty view and the table picker its empty text.
        QVERIFY(grid->showsEmptyView());
        QCOMPARE(data->findChild<EditorElementComboBoxWidget *>(QStringLiteral("tablePicker"))->text(),
                 S::current().sql_data_table_empty());

        QWidget *connect = openConnectDialog(data);
        QCOMPARE(bloc().state().connectType, ConnectSQLType::LocalExcel);
        // Nothing picked: the connect button names the missing file.
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("connect")));
        QTRY_VERIFY(dialogNoticeTexts().contains(S::current().sql_select_file_hint()));

        // Two picks are queued; each select press takes the next one and asks for consent again
        // because the file differs.
        m_picks = {m_books.path(QStringLiteral("header_only.xlsx")), m_books.path(QStringLiteral("basic.xlsx"))};
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("selectFile")));
        answerUpload(true);
        QTRY_COMPARE(editIn(connect, "filePath")->text(), m_books.path(QStringLiteral("header_only.xlsx")));
        QTRY_VERIFY_WITH_TIMEOUT(bloc().state().cloudExcelPath.endsWith(QStringLiteral("/header_only.xlsx")), 20000);
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("selectFile")));
        answerUpload(true);
        QTRY_COMPARE(editIn(connect, "filePath")->text(), m_books.path(QStringLiteral("basic.xlsx")));
        QTRY_VERIFY_WITH_TIMEOUT(bloc().state().cloudExcelPath.endsWith(QStringLiteral("/basic.xlsx")), 20000);
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("connect")));
        QTRY_VERIFY(topNamed(QStringLiteral("sqlDataDialog")) != nullptr);
        QTRY_COMPARE(bloc().state().sqlList.size(), 1);
        const DataSource made = bloc().state().sqlList.first();
        QCOMPARE(made.querySql, m_books.path(QStringLiteral("basic.xlsx")));
        QVERIFY(made.connectionStr.endsWith(QStringLiteral("/basic.xlsx")));
        // excelLocalPath holds a copy with the same bytes as the picked workbook.
        QCOMPARE(sql_test::readFile(made.excelLocalPath), sql_test::readFile(m_books.path(QStringLiteral("basic.xlsx"))));

        // A header with a blank cell: fewer names than cells, every cell shown.
        QTRY_VERIFY(!grid->showsEmptyView());
        // basic.xlsx has a blank header cell, so there are 7 names but 8 data columns, plus the
        // marker column.
        QCOMPARE(bloc().state().columnNameList.size(), 7);
        QCOMPARE(grid->model()->columnCount(), 1 + 8);
        QCOMPARE(grid->model()->index(0, 2).data().toString(), QStringLiteral("price"));
        // In the first data line column 2 is blank and "1.25" sits in column 3.
        QCOMPARE(grid->model()->index(1, 2).data().toString(), QString());
        QCOMPARE(grid->model()->index(1, 3).data().toString(), QStringLiteral("1.25"));
        QCOMPARE(grid->selectedLine(), 1);
        QTableView *view = grid->view();
        // Clicking a data row selects it, while clicking the names row (0) leaves the selection at
        // 2.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(grid->model()->index(2, 1)).center());
        QCOMPARE(grid->selectedLine(), 2);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(grid->model()->index(0, 1)).center());
        QCOMPARE(grid->selectedLine(), 2);

        // Another sheet through the picker, then refresh: the rows again, the names kept.
        widget_test::click(data->findChild<QWidget *>(QStringLiteral("tablePicker")));
        PopupMenuPanel *sheets = nullptr;
        QTRY_VERIFY((sheets = qobject_cast<PopupMenuPanel *>(widget_test::topView())) != nullptr);
        // The workbook has three sheets; the second has the single column "only".
        QCOMPARE(sheets->rowCount(), 3);
        QTest::mouseClick(sheets->row(1), Qt::LeftButton);
        QTRY_COMPARE(bloc().state().columnNameList, QStringList{QStringLiteral("only")});
        QTRY_VERIFY(!bloc().state().loadMsg);
        const QStringList names = bloc().state().columnNameList;
        // A refresh reloads the rows but keeps the same column names.
        widget_test::click(data->findChild<QWidget *>(QStringLiteral("refresh")));
        QTRY_VERIFY(!bloc().state().loadMsg);
        QCOMPARE(bloc().state().columnNameList, names);

        // The close button and the close icon hand back the same list.
        widget_test::click(data->findChild<QWidget *>(QStringLiteral("closeButton")));
        QTRY_VERIFY(topNamed(QStringLiteral("sqlDataDialog")) == nullptr);
        QTRY_COMPARE(editorList().size(), 1);
        const QList<DataSource> byButton = editorList();
        data = openDataDialog();
        QTRY_COMPARE(bloc().state().sqlList.size(), 1);
        widget_test::click(data->findChild<QWidget *>(QStringLiteral("close")));
        QTRY_VERIFY(topNamed(QStringLiteral("sqlDataDialog")) == nullptr);
        QCOMPARE(editorList(), byButton);
        QCOMPARE(CacheUtil::getCurrentUserConnectSql(), byButton);

        // Removing the chosen (only) connection empties everything.
        data = openDataDialog();
        QTRY_COMPARE(bloc().state().sqlList.size(), 1);
        // Removing the only connection empties the list, the grid and the cached list; the grid is
        // looked up again before the check.
        widget_test::click(data->findChild<QWidget *>(QStringLiteral("remove")));
        QTRY_VERIFY(bloc().state().sqlList.isEmpty());
        QTRY_VERIFY(grid = data->findChild<SqlDataTableWidget *>());
        QTRY_VERIFY(grid->showsEmptyView());
        QVERIFY(CacheUtil::getCurrentUserConnectSql().isEmpty());
    }
};

QTEST_MAIN(SqlDialogsTest)
#include "tst_sql_dialogs.moc"
