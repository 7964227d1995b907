// The copy dialog over the main window, against the fake web service: the name it starts with,
// the folders it loads for the signed-in user and what it hands to its caller.
#include "../portal/portal_app_fixture.h"
#include "templates_fixture.h"

#include <QJsonObject>
#include <QTest>

#include <common/navigator.h>
#include <fake_service/editor_samples.h>
#include <feature/copy/copy_bloc.h>
#include <feature/home/home_page.h>
#include <feature/portal/portal_pages.h>
#include <generated/l10n.h>
#include <widget/template_list_widget.h>

using namespace tessivane;
using namespace tessivane::cloud_template;
using namespace tessivane::create;
using namespace tessivane::local;
using namespace tessivane::share;

namespace {

// Shared between the test and the Save callback: the lambda holds its own reference, so the record
// lives as long as either side keeps it.
struct Saved
{
    // How many times Save handed a result back; each test expects either 0 or 1.
    int calls = 0;
    QString name;
    FolderData folder;
};

} // namespace

// Each test opens the copy dialog over a freshly started main window and checks what reaches the
// callback, the CopyBloc state and the fake service.
class CopyPageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PortalAppFixture> m_fixture;
    PortalAppFixture &f() { return *m_fixture; }
    // The CopyBloc is looked up from the page, so its state can be checked after the dialog is
    // open.
    CopyBloc &bloc() { return read<CopyBloc>(f().page()); }
    // The folder-list route; counting requests to it shows how many folder loads the dialog made.
    const QString folderPath = QStringLiteral("api/tem.app_public/getUserTemList");

    /// Opens the dialog for a template named `name`; what Save hands back goes to `saved`.
    QString open(const QString &name, std::shared_ptr<Saved> saved)
    {
        // The callback records the name and folder from every call, so a second call would raise
        // `calls` above 1.
        PortalPages::openCopy(f().page(),
                              name,
                              [saved](const QString &text, const FolderData &folder) {
                                  ++saved->calls;
                                  saved->name = text;
                                  saved->folder = folder;
                              });
        // The tests treat an empty tag as no dialog being open.
        return widget_test::openTagOf(QStringLiteral("copyPage"));
    }

private Q_SLOTS:
    void initTestCase() { Navigator::setAnimationsEnabled(false); }
    // A new fixture for each test, so request counts and the signed-in user start over.
    void init()
    {
        m_fixture = std::make_unique<PortalAppFixture>();
        f().service().addSampleRoutes();
        // Adds a third folder (id 3, "Stores") after the samples' folders, so the list has three
        // rows and row 2 maps to id 3.
        fake::EditorSamples::of(f().service())->folders.append({3, QStringLiteral("Stores")});
        f().start();
        // Closes whatever the start left open, so the only overlay is the one the test opens.
        widget_test::closeAllOverlays();
    }
    void cleanup() { m_fixture.reset(); }

    // The name starts as given and the first folder is chosen; the third folder's row hands
    // that folder over with the typed name, after the dialog closed.
    void saveHandsNameAndFolder_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        // Row -1 clicks no folder and an empty text types nothing, so the expected values are the
        // opening ones: "Shelf" and the first folder (id 1, "My labels").
        QTest::newRow("as opened") << -1 << QString();
        QTest::newRow("third folder, new name") << 2 << QStringLiteral("Shelf copy");
    }
    void saveHandsNameAndFolder()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        f().signIn(f().sampleUser());
        auto saved = std::make_shared<Saved>();
        const QString tag = open(QStringLiteral("Shelf"), saved);
        QVERIFY(!tag.isEmpty());
        QCOMPARE(widget_test::editorIn(OverlayDialog::view(tag), "name")->text(),
                 QStringLiteral("Shelf"));
        // Folders arrive after the dialog opens; waiting for the state and for row folder2 keeps
        // the click from landing on a list that is not ready.
        QTRY_COMPARE(bloc().state().folderDataList.size(), 3);
        QTRY_VERIFY(widget_test::inOverlay(tag, "folder2"));
        if (row >= 0) {
            widget_test::click(widget_test::inOverlay(tag, QStringLiteral("folder%1").arg(row)));
        }
        if (!typed.isEmpty()) {
            widget_test::typeText(OverlayDialog::view(tag), "name", typed);
        }
        widget_test::click(widget_test::inOverlay(tag, "save"));
        // The dialog is already gone right after the click, checked before the callback's result.
        QVERIFY(!OverlayDialog::isShowing(tag));
        QCOMPARE(saved->calls, 1);
        QCOMPARE(saved->name, typed.isEmpty() ? QStringLiteral("Shelf") : typed);
        QCOMPARE(saved->folder.folderId, row < 0 ? QStringLiteral("1") : QStringLiteral("3"));
        QCOMPARE(saved->folder.name,
                 row < 0 ? QStringLiteral("My labels") : QStringLiteral("Stores"));
        // One opening loads the folders once.
        QCOMPARE(f().service().requestsTo(folderPath).size(), 1);
    }

    // An emptied name only warns; the dialog stays.
    void emptyNameWarns()
    {
        f().signIn(f().sampleUser());
        auto saved = std::make_shared<Saved>();
        const QString tag = open(QStringLiteral("Shelf"), saved);
        QTRY_VERIFY(widget_test::inOverlay(tag, "folder0"));
        // Clearing the field is enough; the warning is counted as one more floating window.
        widget_test::typeText(OverlayDialog::view(tag), "name", QString());
        const int notices = int(OverlayDialog::floatingWindows().size());
        widget_test::click(widget_test::inOverlay(tag, "save"));
        QVERIFY(OverlayDialog::isShowing(tag));
        QCOMPARE(int(OverlayDialog::floatingWindows().size()), notices + 1);
        QCOMPARE(saved->calls, 0);
    }

    // A click beside the dialog closes it without a call; nobody signed in loads no folders, and
    // Save over no folders closes without a call.
    void closingWithoutACall()
    {
        auto saved = std::make_shared<Saved>();
        QString tag = open(QStringLiteral("Shelf"), saved);
        // Leaves time for a request to go out; with nobody signed in none is sent.
        QTest::qWait(100);
        QVERIFY(f().service().requestsTo(folderPath).isEmpty());
        QVERIFY(bloc().state().folderDataList.isEmpty());
        // With no folders loaded, Save still closes the dialog, but the callback stays at zero
        // calls.
        widget_test::click(widget_test::inOverlay(tag, "save"));
        QVERIFY(!OverlayDialog::isShowing(tag));
        f().signIn(f().sampleUser());
        tag = open(QStringLiteral("Shelf"), saved);
        QTRY_VERIFY(widget_test::inOverlay(tag, "folder0"));
        // A click on the mask beside the dialog closes it.
        widget_test::clickMask(tag);
        QTRY_VERIFY(!OverlayDialog::isShowing(tag));
        QCOMPARE(saved->calls, 0);
    }

    // A folder load that fails shows its text and keeps the list shown.
    void failedLoadShowsItsText()
    {
        f().signIn(f().sampleUser());
        auto saved = std::make_shared<Saved>();
        QString tag = open(QStringLiteral("Shelf"), saved);
        QTRY_COMPARE(bloc().state().folderDataList.size(), 3);
        widget_test::closeAllOverlays();
        // The next folder request gets a 500 envelope whose text becomes the bloc's errorMsg.
        f().service().queueReply(folderPath, fake::FakeReply::envelope(500, "folders are away"));
        tag = open(QStringLiteral("Shelf"), saved);
        QTRY_COMPARE(bloc().state().errorMsg,
                     std::optional<QString>(QStringLiteral("folders are away")));
        // The three folders loaded at the first opening stay in the state after the failed load.
        QCOMPARE(bloc().state().folderDataList.size(), 3);
        // The error text is shown in a tip_dialog overlay, and the copy dialog stays open.
        QTRY_VERIFY(!widget_test::openTagOf(QStringLiteral("tip_dialog")).isEmpty());
        QVERIFY(OverlayDialog::isShowing(tag));
        QVERIFY(widget_test::inOverlay(tag, "folder2"));
    }

    // The home page's card menu copies through the dialog into the folder chosen there.
    void homeCardCopy()
    {
        f().signIn(f().sampleUser());
        // Once signed in, the page's content is the home page, with its own template grid.
        auto *home = qobject_cast<HomePage *>(f().page()->content());
        QVERIFY(home);
        QTRY_VERIFY(home->grid());
        QTRY_VERIFY(!home->grid()->templates().isEmpty());
        const QString name = home->grid()->templates().first().name;
        widget_test::pressCard(home->grid(), 0, Qt::RightButton);
        // Row 2 of the card's action menu opens the copy dialog, prefilled with the card's name.
        widget_test::click(widget_test::inOverlay(widget_test::openTagOf("action_dialog"), "row2"));
        const QString tag = widget_test::openTagOf(QStringLiteral("copyPage"));
        QVERIFY(!tag.isEmpty());
        QCOMPARE(widget_test::editorIn(OverlayDialog::view(tag), "name")->text(), name);
        QTRY_VERIFY(widget_test::inOverlay(tag, "folder1"));
        widget_test::click(widget_test::inOverlay(tag, "folder1"));
        widget_test::click(widget_test::inOverlay(tag, "save"));
        const QString copyPath = QStringLiteral("api/tem.app_public/saveToPrivate");
        QTRY_COMPARE(f().service().requestsTo(copyPath).size(), 1);
        const QJsonObject fields = f().service().requestsTo(copyPath).first().json;
        // Folder row 1 is the folder with id 2; its id is sent as parent_id for the new copy.
        QCOMPARE(fields.value("parent_id").toVariant().toString(), QStringLiteral("2"));
        QCOMPARE(fields.value("name").toString(), name);
    }
};

// Builds the application and runs each private slot, with init and cleanup around every test and
// every data row.
QTEST_MAIN(CopyPageTest)
#include "tst_copy_page.moc"
