// The trial run the README describes: the program tessivane-fake-service started on a free
// port, its printed export lines taken as the application's settings, then a person signing in
// through the real dialog and meeting the main window, and updating the application.

#include "portal_test_util.h"
#include "../widget/widget_test_util.h"
#include "local_store_fixture.h"
#include "portal_menu_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <common/navigator.h>
#include <common/provider.h>
#include <feature/account/login/account_login_dialog.h>
#include <feature/account/third/third_party_settings.h>
#include <feature/app/app_bloc.h>
#include <feature/cloud/data/cloud_data_page.h>
#include <feature/cloud/data/cloud_file_list_model.h>
#include <feature/home/banner_widget.h>
#include <feature/home/home_page.h>
#include <feature/portal/portal_bloc.h>
#include <feature/portal/portal_menu_panel.h>
#include <feature/portal/portal_page.h>
#include <feature/portal/portal_select_item_widget.h>
#include <feature/portal/portal_user_box.h>
#include <feature/portal/update/introduce_dialog.h>
#include <feature/portal/update/software_update_util.h>
#include <generated/l10n.h>
#include <model/bean/icon_class_data.h>
#include <model/local/credential_store.h>
#include <model/repository/resource_repository.h>
#include <model/remote/service_settings.h>
#include <tessivane_app.h>
#include <util/launch_url_util.h>
#include <widget/template_list_widget.h>

#include <zuno_editor/public/image_utils.h>

#include <await_task.h>

using namespace portal_test;
using namespace tessivane;
using namespace tessivane::test;
using namespace widget_test;

namespace {

/// A port nobody listens on now.
quint16 freePort()
{
    // Listening on port 0 lets the system pick an unused port. The probe is destroyed on return,
    // which releases the port so the program started next can bind it.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        // Zero means no port could be found; initTestCase checks for it before starting the
        // program.
        return 0;
    }
    return probe.serverPort();
}

/// The views open now, by name.
QStringList openViewNames()
{
    QStringList names;
    // Every open overlay is included, not only dialogs, so comparing the result with an empty list
    // checks that nothing at all is showing.
    for (const QString &tag : OverlayDialog::openTags()) {
        names.append(OverlayDialog::view(tag)->objectName());
    }
    return names;
}

// Finds the named child of view. If that child is itself a QLineEdit it is used; otherwise the
// first QLineEdit inside it is used, so fields wrapped in a container still receive the
// keystrokes. A failing QVERIFY2 returns only from this helper, but the test is still marked
// failed.
void typeInto(QWidget *view, const char *field, const QString &text)
{
    auto *box = view->findChild<QWidget *>(QString::fromLatin1(field));
    QVERIFY2(box != nullptr, field);
    auto *edit = qobject_cast<QLineEdit *>(box) != nullptr ? qobject_cast<QLineEdit *>(box) : box->findChild<QLineEdit *>();
    QVERIFY2(edit != nullptr, field);
    QTest::keyClicks(edit, text);
}

} // namespace

// One fake service process and one application live through the whole run, and the slots run in
// declaration order, building on each other. The sign-in in the first test leaves the user signed
// in for the rest, and the package fetched by the failed-update test is the file the package test
// then inspects.
class FakeServiceProgramTest : public QObject
{
    Q_OBJECT

    QProcess m_program;
    // XDG_DATA_HOME and XDG_CACHE_HOME are pointed here, so the application's data and cache live
    // in a folder that is removed along with this object.
    QTemporaryDir m_data;
    // Opens the local store handed to the application in initTestCase.
    std::unique_ptr<LocalStoreFixture> m_settings;
    // Declared after m_data and m_settings, so it is destroyed before them. cleanupTestCase also
    // resets it explicitly before detaching the overlay host window.
    std::unique_ptr<TessivaneApp> m_app;
    // Codes handed to SoftwareUpdateUtil's exit callback. The list stays empty while an update
    // fails to open, and holds {0} once one opens.
    QList<int> m_exits;

    // The page of the current route cast to PortalPage. It is null if another route is on top, so
    // every caller assumes the portal is showing.
    PortalPage *page() const { return qobject_cast<PortalPage *>(m_app->navigator()->currentRoute()->page()); }

    /// Signs the sample user in as a person does: the user box, the account and password, the
    /// policy box, the button.
    void signIn()
    {
        // Only a press is sent. The wait that follows expects it alone to bring the sign-in dialog
        // to the top.
        QTest::mousePress(page()->userBox(), Qt::LeftButton, {}, page()->userBox()->rect().center());
        QTRY_VERIFY(topView() != nullptr && topView()->objectName() == QStringLiteral("account_login_dialog"));
        QWidget *login = topView();
        typeInto(login, "account", QStringLiteral("13800000000"));
        typeInto(login, "secret", QStringLiteral("Sample-2024"));
        click(login->findChild<QWidget *>(QStringLiteral("policy_box")));
        click(login->findChild<QWidget *>(QStringLiteral("login")));
        // Waits until AppBloc holds a user. The later tests depend on this signed-in state.
        QTRY_VERIFY(read<AppBloc>(m_app.get()).state().currentUser != nullptr);
    }

    /// "Version update", then "Update now" in the dialog it opens.
    void updateNow()
    {
        // The test expects a press on navigation row 8 to open a pop-up menu at once, since it is
        // checked without waiting. The menu's second row (index 1) opens the introduce dialog,
        // whose update button fetches the package and hands it to the opener.
        QWidget *row = page()->navigation()->row(8);
        QTest::mousePress(row, Qt::LeftButton, {}, row->rect().center());
        auto *menu = qobject_cast<PortalMenuPanel *>(topView());
        QVERIFY(menu != nullptr);
        tapMenuRow(menu, 1);
        QTRY_VERIFY(topView() != nullptr && topView()->objectName() == QLatin1String(IntroduceDialog::kObjectName));
        click(topView()->findChild<QWidget *>(QStringLiteral("update")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // With animations off, routes and overlays settle without waiting on transitions.
        Navigator::setAnimationsEnabled(false);
        QVERIFY(m_data.isValid());
        // Both variables must be set before the application is created, because it reads them.
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        qputenv("XDG_CACHE_HOME", m_data.filePath("cache").toUtf8());
        // As the README says: the program on a port, then its export lines in the shell that
        // starts the application.
        const quint16 port = freePort();
        QVERIFY(port != 0);
        // FAKE_SERVICE_PROGRAM is a compile-time definition holding the program's path. The --port
        // argument passes on the port found above.
        m_program.start(QStringLiteral(FAKE_SERVICE_PROGRAM), {QStringLiteral("--port"), QString::number(port)});
        QVERIFY(m_program.waitForStarted());
        QStringList exports;
        QByteArray printed;
        // Standard output is read again on each retry of the macro, and the += inside the
        // condition keeps what earlier retries read. Waits up to 60 s for the policy export line.
        QTRY_VERIFY_WITH_TIMEOUT((printed += m_program.readAllStandardOutput()).contains("export TESSIVANE_POLICY_URL="), 60000);
        // Export lines printed after the awaited one may come in a later write, so a short pause
        // and a final read gather them.
        QTest::qWait(200);
        printed += m_program.readAllStandardOutput();
        for (const QByteArray &line : printed.split('\n')) {
            if (!line.startsWith("export ")) {
                continue;
            }
            // "export " is seven characters long, so mid(7) leaves "NAME=value". The text before
            // the first '=' becomes the variable name and the rest its value.
            const QByteArray assignment = line.mid(7).trimmed();
            const qsizetype equals = assignment.indexOf('=');
            qputenv(assignment.left(equals).constData(), assignment.mid(equals + 1));
            exports.append(QString::fromUtf8(assignment.left(equals)));
        }
        QVERIFY(exports.contains("TESSIVANE_SERVICE_URL"));
        // The service address must name the chosen port, which shows the program listened where
        // --port told it to.
        QVERIFY(qEnvironmentVariable("TESSIVANE_SERVICE_URL").contains(QStringLiteral(":%1/").arg(port)));
        // Both settings objects are rebuilt from build defaults with environment overrides. This
        // has to come after the loop so the overrides see the exported variables.
        ServiceSettings::setCurrent(ServiceSettings::overriddenByEnvironment(ServiceSettings::fromBuild()));
        ThirdPartySettings::setCurrent(ThirdPartySettings::overriddenByEnvironment(ThirdPartySettings::fromBuild()));
        // The URL opener is stubbed to report success without opening anything.
        LaunchUrlUtil::setOpenerForTesting([](const QString &) { return true; });
        // The command list here stands as the package opener. The false command exits with
        // failure, so updates fail to open until anOpenedUpdateEndsTheProgram switches to true.
        // Exit requests are recorded instead of ending the process.
        SoftwareUpdateUtil::setForTesting({QStringLiteral("false")}, [this](int code) { m_exits.append(code); });

        m_settings = std::make_unique<LocalStoreFixture>();
        TessivaneApp::Options options;
        options.startTime = QDateTime::currentDateTime();
        options.store = m_settings->openStore();
        // Credentials are kept in memory only, so nothing is written outside the temporary
        // folders.
        options.credentials = std::make_shared<MemoryCredentialStore>();
        options.savedLocale = intl::Locale(QStringLiteral("en"));
        options.initialRoute = QStringLiteral("/portal");
        m_app = std::make_unique<TessivaneApp>(options);
        m_app->resize(PortalPage::kWindowSize);
        m_app->show();
        // Overlays open over the application window; openTags and topView report views hosted
        // here.
        OverlayDialog::setHostWindow(m_app.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_app.get()));
    }

    void cleanupTestCase()
    {
        // Overlays are closed before the application is destroyed, so none outlives its host
        // window.
        closeAllOverlays();
        m_app.reset();
        OverlayDialog::setHostWindow(nullptr);
        LaunchUrlUtil::setOpenerForTesting({});
        SoftwareUpdateUtil::setForTesting({}, {});
        // Killing the program and waiting for it ensures the process and its port do not outlive
        // the test.
        m_program.kill();
        m_program.waitForFinished();
    }

    void aSignedInPersonMeetsTheirMainWindow()
    {
        // "tourist" is the name the user box shows before anyone signs in.
        QCOMPARE(page()->userBox()->name(), QStringLiteral("tourist"));
        signIn();
        QTRY_COMPARE(page()->userBox()->name(), QStringLiteral("Label Fan"));
        QTRY_VERIFY(page()->userBox()->showsPicture());
        auto *home = qobject_cast<HomePage *>(page()->content());
        QVERIFY(home != nullptr);
        QTRY_VERIFY(home->grid() != nullptr);
        // Five recent templates and three ads are the counts the fake program's sample data
        // yields.
        QCOMPARE(home->grid()->templates().size(), 5);
        QTRY_VERIFY(home->banner() != nullptr);
        QVERIFY(home->banner()->hasPicture());
        QCOMPARE(home->banner()->data().advertise.size(), 3);
        // Nothing went wrong on the way: no tip over the window, the sign-in dialog closed.
        QTest::qWait(500);
        // An empty list means no tip appeared and the sign-in dialog closed.
        QCOMPARE(openViewNames(), QStringList{});
    }

    // The files the sample data hands out are served by the program itself: the icon library's
    // addresses name the port it listens on, and their pictures load.
    void handedOutFilesAreServedByTheProgram()
    {
        ResourceRepository &resources = read<ResourceRepository>(m_app.get());
        const QString base = qEnvironmentVariable("TESSIVANE_SERVICE_URL");
        // test::await blocks until the repository's icon list for class "11" arrives.
        const QList<IconListData> icons = test::await(resources.getLogList(QStringLiteral("11")));
        QVERIFY(!icons.isEmpty());
        for (const IconListData &icon : icons) {
            // Each icon address must begin with the service URL, and so name the program's port.
            QVERIFY2(icon.url.startsWith(base), qPrintable(icon.url));
        }
        // The first icon is loaded through the editor's image loader. One finished, non-null
        // result shows the program served the picture.
        const QFuture<QImage> picture =
            zuno::editor::ImageUtils::loader().networkImageToUIImage(QUrl(icons.first().url));
        QTRY_VERIFY_WITH_TIMEOUT(picture.isFinished(), 10000);
        QVERIFY(!picture.isCanceled() && picture.resultCount() == 1 && !picture.result().isNull());
    }

    // The program's sample data files carry addresses on the port it listens on: the cloud
    // data page shows the sample pictures.
    void cloudDataPicturesComeFromTheProgram()
    {
        // The cast check below expects navigation row 4 to show the cloud data page.
        QWidget *row = page()->navigation()->row(4);
        QTest::mousePress(row, Qt::LeftButton, {}, row->rect().center());
        CloudDataPage *cloud = nullptr;
        QTRY_VERIFY((cloud = qobject_cast<CloudDataPage *>(page()->content())) != nullptr);
        CloudFileListModel *model = cloud->fileModel();
        // The sample data holds four files, and the test expects row 2 to be the shop logo.
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 4, 10000);
        const CloudFileData logo = model->file(2);
        QCOMPARE(logo.name, QStringLiteral("Shop logo.png"));
        QVERIFY2(logo.url.startsWith(qEnvironmentVariable("TESSIVANE_SERVICE_URL")), qPrintable(logo.url));
        // pictureDone is keyed by the file's address. Once it is true, the model draws a non-null
        // 25 by 25 picture for that row.
        QTRY_VERIFY_WITH_TIMEOUT(model->pictureDone(logo.url), 10000);
        QVERIFY(!model->picture(2, QSize(25, 25)).isNull());
        // Returns to the home page at row 0, so the update tests start from there.
        QWidget *home = page()->navigation()->row(0);
        QTest::mousePress(home, Qt::LeftButton, {}, home->rect().center());
        QTRY_VERIFY(qobject_cast<HomePage *>(page()->content()) != nullptr);
    }

    void anUpdateThatCannotBeOpenedLeavesTheWindowUsable()
    {
        // The opener here ends with an error, as one without a program for the package does.
        updateNow();
        // The tip dialog must be the only open view. Its message names the package folder in
        // native separators, and the package file exists, so only the opening step failed.
        QTRY_VERIFY_WITH_TIMEOUT(openViewNames() == QStringList{QStringLiteral("tip_dialog")}, 10000);
        const QString folder = QFileInfo(PortalBloc::packagePath()).absolutePath();
        auto *message = topView()->findChild<QWidget *>(QStringLiteral("message"))->findChild<QLabel *>();
        QVERIFY(message != nullptr);
        QVERIFY2(message->text().contains(QDir::toNativeSeparators(folder)), qPrintable(message->text()));
        QVERIFY(QFile::exists(PortalBloc::packagePath()));
        // The 1.3 s wait shows that no exit request arrives late after the failure.
        QTest::qWait(1300);
        QVERIFY(m_exits.isEmpty());
        // Put away, the window takes input again.
        click(topView()->findChild<QWidget *>(QStringLiteral("operation")));
        QCOMPARE(openViewNames(), QStringList{});
        // Selecting row 1 after a single press shows the window takes input again.
        QWidget *row = page()->navigation()->row(1);
        QTest::mousePress(row, Qt::LeftButton, {}, row->rect().center());
        QCOMPARE(page()->navigation()->selectedIndex(), 1);
    }

    void theOfferedPackageIsOneThisSystemOpens()
    {
        // The package the program offers opens with this system's package tools.
        const QString dpkgDeb = QStandardPaths::findExecutable(QStringLiteral("dpkg-deb"));
        // Machines without dpkg-deb skip this test rather than fail it.
        if (dpkgDeb.isEmpty()) {
            QSKIP("no dpkg-deb on this system");
        }
        QVERIFY(PortalBloc::packagePath().endsWith(QStringLiteral(".deb")));
        QProcess info;
        // dpkg-deb --field prints each requested control field on its own line as "Field: value",
        // which is the text compared below.
        info.start(dpkgDeb, {QStringLiteral("--field"), PortalBloc::packagePath(), QStringLiteral("Package"),
                             QStringLiteral("Version")});
        QVERIFY(info.waitForFinished());
        QCOMPARE(info.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(info.readAllStandardOutput()).trimmed(),
                 QStringLiteral("Package: tessivane-fake-update\nVersion: 9.9.0"));
    }

    void anOpenedUpdateEndsTheProgram()
    {
        // Switching the opener to the true command makes opening succeed. The same exit callback
        // is kept so the exit request is recorded.
        SoftwareUpdateUtil::setForTesting({QStringLiteral("true")}, [this](int code) { m_exits.append(code); });
        updateNow();
        // A single exit code of 0 is expected, and no tip may appear.
        QTRY_COMPARE_WITH_TIMEOUT(m_exits, QList<int>{0}, 10000);
        QVERIFY(!openViewNames().contains(QStringLiteral("tip_dialog")));
    }
};

QTEST_MAIN(FakeServiceProgramTest)
#include "tst_fake_service_program.moc"
