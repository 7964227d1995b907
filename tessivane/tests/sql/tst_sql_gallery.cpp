// Renders the data-source dialogs in Chinese and in English to PNG files under
// <build>/tessivane/tests/sql/gallery/ for looking at: the connect dialog's three kinds (the
// question before a picked spreadsheet is uploaded, a picked spreadsheet, the cloud
// spreadsheets of the sample user and an empty folder, the MySQL form before and after its
// databases are listed, with the database list open, a refused login) and the data-source dialog
// empty, on a sheet, on a damaged workbook and on a MySQL table of the fixture's server.
#include "../editor/editor_gallery_page.h"
#include "../portal/portal_app_fixture.h"
#include "sql_test_support.h"

#include <caption_fit.h>
#include <feature/editor/bloc/editor_bloc.h>
#include <feature/editor/view/editor_element_operate_widget.h>
#include <feature/sql/sql_bloc.h>
#include <feature/sql/sql_data_dialog.h>
#include <model/sql/sql_notice.h>
#include <model/sql/sql_password.h>
#include <overlay_capture.h>
#include <util/file_utils.h>
#include <widget/popup_menu_panel.h>
#include <widget/toast_holder.h>

#include <QDir>

using namespace tessivane;
using namespace tessivane::editor;
using namespace tessivane::sql;
using namespace tessivane::sql::events;
using namespace tessivane::test;
using namespace zuno::editor;

namespace {

// Builds the folder under the build directory given by TEST_BUILD_DIR and creates it on every
// call, so a scene can be saved whether or not an earlier one made it.
QString sqlGalleryDir()
{
    const QString dir = QStringLiteral(TEST_BUILD_DIR "/gallery");
    QDir().mkpath(dir);
    return dir;
}

// Returns the top view only when its object name matches, otherwise null, so a QTRY loop around it
// keeps waiting until that very dialog is on top and not just any overlay.
QWidget *topSqlView(const QString &name)
{
    QWidget *top = widget_test::topView();
    return top != nullptr && top->objectName() == name ? top : nullptr;
}

} // namespace

// Each data row runs the whole scene sequence in one language, and every scene is saved as one PNG
// per language.
class SqlGalleryTest : public QObject
{
    Q_OBJECT

    sql_test::Workbooks m_books;
    sql_test::MariaDb m_db;
    // The path the replaced file picker hands back; while it is empty the picker answers as if the
    // choice was cancelled.
    QString m_pick;

    // The 250 ms wait and the event pass let the scene lay itself out before the captions are
    // checked. The file is named scene_xx.png, where xx is the first two letters of the language,
    // so "zh_Hans" gives "data_dialog_empty_zh.png".
    static void saveScene(PortalAppFixture &app, const QString &scene, const QString &language)
    {
        QTest::qWait(250);
        QApplication::processEvents();
        VERIFY_CAPTIONS_ON_ONE_LINE(app.app.get());
        QVERIFY(test::captureWithOverlays(app.app.get())
                    .save(sqlGalleryDir() + QStringLiteral("/%1_%2.png").arg(scene, language.left(2))));
    }

    // QTRY_VERIFY returns from the function it is in when it fails, so it sits in a void lambda
    // here; on a timeout the failure is recorded and null is returned.
    static QWidget *openData(editor::EditorPage *page)
    {
        widget_test::click(page->operateBar()->dataSourceButton());
        QWidget *view = nullptr;
        [&] { QTRY_VERIFY((view = topSqlView(QStringLiteral("sqlDataDialog"))) != nullptr); }();
        return view;
    }

    // Opens the connect dialog through the data dialog's "reconnect" child and waits for it the
    // same way openData does.
    static QWidget *openConnect(QWidget *data)
    {
        widget_test::click(data->findChild<QWidget *>(QStringLiteral("reconnect")));
        QWidget *view = nullptr;
        [&] { QTRY_VERIFY((view = topSqlView(QStringLiteral("sqlConnectDialog"))) != nullptr); }();
        return view;
    }

private Q_SLOTS:
    // The fixture database gets one table of five products and one empty table; the MySQL scene
    // later waits for exactly these two table names.
    void initTestCase()
    {
        QVERIFY(m_books.make());
        QVERIFY2(m_db.start(QStringLiteral("sql_gallery")), "the MariaDB fixture has not started");
        m_db.run(QStringLiteral("CREATE TABLE products (sku VARCHAR(12), name VARCHAR(40), price VARCHAR(10), "
                                "shelf VARCHAR(8), stock INT);"
                                "INSERT INTO products VALUES ('A-001', 'Green tea 250 g', '4.50', 'S01', 24),"
                                "('A-002', 'Oolong 100 g', '6.20', 'S01', 12), ('A-003', 'Jasmine tea', '3.80', 'S02', 40),"
                                "('B-001', 'Tea cup, white porcelain', '2.10', 'S03', 96),"
                                "('B-002', 'Teapot 600 ml', '18.00', 'S03', 7);"
                                "CREATE TABLE suppliers (id INT, name VARCHAR(20));"));
        Navigator::setAnimationsEnabled(false);
        // Refused logins and failed statements show as the application shows them.
        setSqlNoticeHandler([](SqlNotice notice) { ToastHolder::error(sqlNoticeText(notice)); });
        // The picker ignores its title and filters and returns m_pick, or nullopt when m_pick is
        // empty.
        FileUtils::setPicker([this](const QString &, const QStringList &) -> std::optional<QString> {
            return m_pick.isEmpty() ? std::nullopt : std::optional<QString>(m_pick);
        });
    }
    // Removes the replaced picker and notice handler and loads the zh_Hans locale again after the
    // last test.
    void cleanupTestCase()
    {
        FileUtils::setPicker({});
        setSqlNoticeHandler({});
        S::load(intl::Locale(QStringLiteral("zh_Hans")));
    }

    // Two rows, one per language, each passed to openNewLabel.
    void connectDialog_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "zh_Hans";
        QTest::newRow("en") << "en";
    }
    void connectDialog()
    {
        QFETCH(QString, language);
        // A memory store keeps saved passwords away from the real store; it is cleared again at
        // the end of the test.
        setPasswordStore(std::make_shared<MemoryCredentialStore>());
        PortalAppFixture app;
        editor::EditorPage *page = editor_gallery::openNewLabel(app, language);
        QVERIFY(page);
        auto &bloc = read<SqlBloc>(page);

        QWidget *data = openData(page);
        saveScene(app, QStringLiteral("data_dialog_empty"), language);

        QWidget *connect = openConnect(data);
        // Set before the click, so the picker that the selectFile button calls returns basic.xlsx.
        m_pick = m_books.path(QStringLiteral("basic.xlsx"));
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("selectFile")));
        // The question before the file leaves the computer.
        QString consent;
        // Loops until the consent overlay is open and keeps its tag, which is then used to find
        // that overlay's "action" button.
        QTRY_VERIFY(!(consent = widget_test::openTagOf(QStringLiteral("hint_confirm_dialog"))).isEmpty());
        saveScene(app, QStringLiteral("connect_upload_consent"), language);
        widget_test::click(widget_test::inOverlay<QWidget>(consent, QStringLiteral("action")));
        // A non-empty cloud path shows that the accepted upload has finished.
        QTRY_VERIFY_WITH_TIMEOUT(!bloc.state().cloudExcelPath.isEmpty(), 20000);
        saveScene(app, QStringLiteral("connect_local"), language);

        // Cloud data of the signed-in sample user.
        app.signIn(app.sampleUser());
        // Three folders are expected once the sample user is signed in.
        QTRY_VERIFY_WITH_TIMEOUT(bloc.state().folderList.size() == 3, 20000);
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("kind_1")));
        // Waits for two cloud entries with no loading message, so the capture does not show a
        // spinner.
        QTRY_VERIFY_WITH_TIMEOUT(bloc.state().cloudDataList.size() == 2 && !bloc.state().loadMsg, 20000);
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("cloudFile_1")));
        QTRY_COMPARE(bloc.state().dataIndex, 1);
        // Hovering cloudFile_0 while cloudFile_1 is selected puts both looks into one capture.
        widget_test::hover(connect->findChild<QWidget *>(QStringLiteral("cloudFile_0")));
        saveScene(app, QStringLiteral("connect_cloud"), language);
        // The third folder tab holds no files and gives the empty-folder scene.
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("folderTab_2")));
        QTRY_VERIFY_WITH_TIMEOUT(bloc.state().cloudDataList.isEmpty() && !bloc.state().loadMsg, 20000);
        saveScene(app, QStringLiteral("connect_cloud_empty"), language);

        // MySQL: the form filled in, then the databases of the server with their list open.
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("kind_2")));
        // Types the fixture server's host, port, user and password into the named editors of the
        // MySQL form.
        QTest::keyClicks(widget_test::editorIn(connect, "serverName"), m_db.host);
        QTest::keyClicks(widget_test::editorIn(connect, "port"), m_db.port);
        QTest::keyClicks(widget_test::editorIn(connect, "userAccount"), m_db.user);
        QTest::keyClicks(widget_test::editorIn(connect, "password"), m_db.password);
        saveScene(app, QStringLiteral("connect_mysql"), language);
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("connect")));
        QTRY_VERIFY_WITH_TIMEOUT(!bloc.state().databaseList.isEmpty() && !bloc.state().loadMsg, 20000);
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("databasePicker")));
        PopupMenuPanel *list = nullptr;
        QTRY_VERIFY((list = qobject_cast<PopupMenuPanel *>(widget_test::topView())) != nullptr);
        saveScene(app, QStringLiteral("connect_mysql_databases"), language);
        // The row is picked by the fixture database's position in the bloc's database list, which
        // is the order the popup shows.
        QTest::mouseClick(list->row(int(bloc.state().databaseList.indexOf(m_db.database))), Qt::LeftButton);
        // Connecting a second time, now with a database chosen, leads to the data dialog with that
        // database's two tables.
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("connect")));
        QTRY_VERIFY(topSqlView(QStringLiteral("sqlDataDialog")) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(bloc.state().tableNameList.size() == 2 && !bloc.state().loadMsg, 20000);
        saveScene(app, QStringLiteral("data_dialog_mysql"), language);
        // Overlays are closed while the application fixture is still alive.
        widget_test::closeAllOverlays();
        setPasswordStore(nullptr);
    }
    // Reuses the same two language rows.
    void dataDialog_data() { connectDialog_data(); }
    void dataDialog()
    {
        QFETCH(QString, language);
        PortalAppFixture app;
        editor::EditorPage *page = editor_gallery::openNewLabel(app, language);
        QVERIFY(page);
        auto &bloc = read<SqlBloc>(page);
        // Two spreadsheets of the label and a damaged one; the first is shown with its sheet and
        // rows.
        const QString damaged = m_books.damagedCopyOf(QStringLiteral("fruit.xlsx"), QStringLiteral("xl/worksheets/sheet1.xml"));
        // Gives the label three sources, the last one damaged, and waits until the editor bloc
        // lists all three before the dialog is opened.
        read<EditorBloc>(page).add(editor::UpdateAllSqlListEvent{
            {m_books.source(QStringLiteral("basic.xlsx")), m_books.source(QStringLiteral("dates_1904.xlsx")),
             m_books.source(QFileInfo(damaged).fileName())}});
        QTRY_COMPARE(read<EditorBloc>(page).state().sqlList.size(), 3);
        QWidget *data = openData(page);
        // Four entries in the SQL bloc's data list show that the first spreadsheet's rows have
        // been loaded.
        QTRY_VERIFY_WITH_TIMEOUT(bloc.state().dataList.size() == 4, 20000);
        auto *grid = data->findChild<QWidget *>(QStringLiteral("grid"));
        QVERIFY(grid);
        widget_test::hover(data->findChild<QWidget *>(QStringLiteral("connection_1")));
        saveScene(app, QStringLiteral("data_dialog_sheet"), language);

        // The damaged workbook chosen: what went wrong, over the emptied sheet.
        widget_test::click(data->findChild<QWidget *>(QStringLiteral("connection_2")));
        QTRY_VERIFY_WITH_TIMEOUT(!widget_test::openTagOf(QStringLiteral("tip_dialog")).isEmpty(), 20000);
        saveScene(app, QStringLiteral("data_dialog_unreadable"), language);
        widget_test::click(widget_test::inOverlay(widget_test::openTagOf(QStringLiteral("tip_dialog")),
                                                  QStringLiteral("operation")));
        // Waits for the tip to close so that the connect dialog, not the tip, is the top view that
        // openConnect waits for.
        QTRY_VERIFY(widget_test::openTagOf(QStringLiteral("tip_dialog")).isEmpty());

        // A MySQL login refused: its notice over the connect dialog.
        QWidget *connect = openConnect(data);
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("kind_2")));
        QTest::keyClicks(widget_test::editorIn(connect, "serverName"), m_db.host);
        QTest::keyClicks(widget_test::editorIn(connect, "port"), m_db.port);
        QTest::keyClicks(widget_test::editorIn(connect, "userAccount"), m_db.user);
        // A wrong password makes the login fail; the notice handler set in initTestCase shows it
        // as a toast, which is the floating window waited for below.
        QTest::keyClicks(widget_test::editorIn(connect, "password"), QStringLiteral("not the password"));
        widget_test::click(connect->findChild<QWidget *>(QStringLiteral("connect")));
        QTRY_VERIFY_WITH_TIMEOUT(!OverlayDialog::floatingWindows().isEmpty() && !bloc.state().loadMsg, 20000);
        saveScene(app, QStringLiteral("connect_mysql_refused"), language);
        widget_test::closeAllOverlays();
    }
};

QTEST_MAIN(SqlGalleryTest)
#include "tst_sql_gallery.moc"
