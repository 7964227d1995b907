// The cloud template page and the shared library page in the running main window, against the
// fake web service: what the grids show, what cards, chips and menus open, and what reaches
// their state machines.
#include "../portal/portal_app_fixture.h"
#include "cloud_fixture.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <common/navigator.h>
#include <feature/cloud/template/cloud_template_main_page.h>
#include <feature/editor/view/editor_page.h>
#include <common/login_gate.h>
#include <feature/portal/portal_select_item_widget.h>
#include <feature/share/share_page.h>
#include <generated/l10n.h>
#include <common/router_extension.h>
#include <widget/elided_text.h>
#include <widget/formatted_line_edit.h>
#include <widget/search_input_widget.h>
#include <widget/table_pager_indicator.h>
#include <widget/template_list_widget.h>

using namespace tessivane;
using namespace tessivane::cloud_template;
using namespace tessivane::create;
using namespace tessivane::local;
using namespace tessivane::share;

namespace {

QString openViewNamed(const QString &name)
{
    for (const QString &tag : OverlayDialog::openTags()) {
        if (OverlayDialog::view(tag) && OverlayDialog::view(tag)->objectName() == name) {
            return tag;
        }
    }
    return QString();
}

/// Calls `then` whenever `watched` gets an event of `type`.
class EventHook final : public QObject
{
public:
    EventHook(QObject *watched, QEvent::Type type, std::function<void()> then)
        : m_type(type)
        , m_then(std::move(then))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type) {
            m_then();
        }
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_then;
};

} // namespace

class CloudTemplatePageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PortalAppFixture> m_fixture;
    PortalAppFixture &f() { return *m_fixture; }

    CloudTemplateMainDesktopWidget *cloud()
    {
        auto *page = qobject_cast<CloudTemplateMainPage *>(f().page()->content());
        return page ? page->desktop() : nullptr;
    }
    SharePage *share() { return qobject_cast<SharePage *>(f().page()->content()); }
    CloudTemplateMainBloc &cloudBloc() { return read<CloudTemplateMainBloc>(f().page()); }
    ShareBloc &shareBloc() { return read<ShareBloc>(f().page()); }
    QString routeName() { return f().app->navigator()->currentRoute()->name(); }
    int pageCalls()
    {
        return int(f().service().requestsTo("api/tem.app_public/getUserTemplateList").size());
    }

    /// The main window, signed in, on the cloud templates page with its first page shown.
    void openCloud()
    {
        f().start();
        f().signIn(f().sampleUser());
        QTRY_VERIFY(f().appBloc().state().currentUser);
        QWidget *row = f().page()->navigation()->row(3);
        QTest::mousePress(row, Qt::LeftButton, {}, row->rect().center());
        QTRY_VERIFY(cloud());
        QTRY_VERIFY(cloud()->grid());
        QTRY_VERIFY(!cloudBloc().state().loadMsg);
    }
    void openShare(bool signedIn = false)
    {
        f().start();
        if (signedIn) {
            f().signIn(f().sampleUser());
        }
        QWidget *row = f().page()->navigation()->row(1);
        QTest::mousePress(row, Qt::LeftButton, {}, row->rect().center());
        QTRY_VERIFY(share());
        QTRY_VERIFY(share()->classGrid());
        QTRY_COMPARE(share()->classGrid()->cards().size(), 6);
    }
    void searchFor(QWidget *field, const QString &text)
    {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    void cardMenu(TemplateListWidget *grid, int index, int row)
    {
        widget_test::pressCard(grid, index, Qt::RightButton);
        const QString menu = openViewNamed("action_dialog");
        QVERIFY(!menu.isEmpty());
        widget_test::click(widget_test::inOverlay(menu, QStringLiteral("row%1").arg(row)));
    }

private Q_SLOTS:
    void initTestCase() { Navigator::setAnimationsEnabled(false); }
    void init()
    {
        m_fixture = std::make_unique<PortalAppFixture>();
        f().service().addSampleRoutes();
        fake::EditorSamples::of(f().service())->addShowcase();
    }
    void cleanup() { m_fixture.reset(); }

    // The page's opening: the chips of the folders, the first selected, its first page with the
    // pager; during a search the third result card opens that result and the pager hides; the
    // editor's return loads again.
    void searchOpensTheResultShown()
    {
        openCloud();
        QCOMPARE(cloud()->folderChips().size(), 4);
        QCOMPARE(cloud()->folderChips().first()->property("selected").toBool(), true);
        QCOMPARE(cloud()->grid()->templates().size(), 10);
        QVERIFY(cloud()->pager() && cloud()->pager()->isVisible());
        QCOMPARE(cloud()->pager()->totalPages(), 2);
        searchFor(cloud()->searchInput()->editor(), QStringLiteral("label"));
        QTRY_COMPARE(cloud()->grid()->templates().size(), 3);
        QVERIFY(!cloud()->pager());
        widget_test::pressCard(cloud()->grid(), 2);
        QTRY_COMPARE(routeName(), QStringLiteral("/editor"));
        auto *editor = qobject_cast<editor::EditorPage *>(
            f().app->navigator()->currentRoute()->page());
        QCOMPARE(editor->routeRecord().name, QStringLiteral("Shipping label"));
        const int searches = int(
            f().service().requestsTo("api/tem.app_public/searchPrivateList").size());
        RouterHolder::pop(editor);
        QTRY_COMPARE(routeName(), QStringLiteral("/portal"));
        // Still searching: the return runs the search again.
        QTRY_COMPARE(f().service().requestsTo("api/tem.app_public/searchPrivateList").size(),
                     searches + 1);
        QCOMPARE(cloudBloc().state().errorMsg, std::optional<QString>());
    }

    // The empty views: a search without hits, an empty folder; a typed text not searched yet
    // leaves the chosen folder's page in view.
    void emptyViewsAndUnsearchedText()
    {
        openCloud();
        searchFor(cloud()->searchInput()->editor(), QStringLiteral("zzz"));
        QTRY_VERIFY(cloud()->emptyView());
        QCOMPARE(cloud()->emptyView()->objectName(), QStringLiteral("noResult"));
        widget_test::click(cloud()->searchInput()->clearButton());
        QTRY_VERIFY(cloud()->grid());
        QTest::keyClicks(cloud()->searchInput()->editor(), QStringLiteral("typed"));
        widget_test::click(cloud()->folderChips().at(2));
        QTRY_VERIFY(cloud()->emptyView());
        QCOMPARE(cloud()->emptyView()->objectName(), QStringLiteral("createEmpty"));
        widget_test::click(cloud()->folderChips().at(1));
        QTRY_VERIFY(cloud()->grid());
        QCOMPARE(cloud()->grid()->templates().size(), 2);
        QCOMPARE(cloud()->grid()->templates().first().name, QStringLiteral("Shipping label"));
    }

    // The options mark of a folder that is not selected selects it, loads its page and opens
    // the folder menu at once; its rename goes to the service and the chip shows the new name.
    void folderMenu()
    {
        openCloud();
        const int calls = pageCalls();
        QWidget *more = cloud()->folderChips().at(1)->findChild<QWidget *>(
            QStringLiteral("folderMore"));
        widget_test::click(more);
        QTRY_VERIFY(!openViewNamed("action_dialog").isEmpty());
        QCOMPARE(cloudBloc().state().selectFolderId, std::optional<QString>("2"));
        QTRY_COMPARE(pageCalls(), calls + 1);
        widget_test::click(
            widget_test::inOverlay(openViewNamed("action_dialog"), QStringLiteral("row0")));
        QString dialog;
        QTRY_VERIFY(!(dialog = openViewNamed("input_text_dialog")).isEmpty());
        QLineEdit *edit = widget_test::editorIn(OverlayDialog::view(dialog), "field");
        QVERIFY(edit);
        QCOMPARE(edit->text(), QStringLiteral("Shipping"));
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Parcels"));
        widget_test::click(widget_test::inOverlay(dialog, "save"));
        QTRY_COMPARE(cloudBloc().state().folderList.at(1).name, QStringLiteral("Parcels"));
        QTRY_COMPARE(cloud()->folderChips().at(1)->findChild<ElidedText *>("folderName")->text(),
                     QStringLiteral("Parcels"));
        QCOMPARE(cloudBloc().state().selectFolderId, std::optional<QString>("2"));
    }

    // A sort chosen on page 2 reloads page 2 in the new order; the new pager marks page 2.
    void sortKeepsThePageMarked()
    {
        openCloud();
        cloud()->pager()->pageItem(PagerItem{PagerItemTypes::Number, 1, false});
        QTRY_COMPARE(cloud()->grid()->templates().size(), 4);
        cloud()->openSort();
        QString popup;
        QTRY_VERIFY(!(popup = openViewNamed("sort_dialog")).isEmpty());
        widget_test::click(widget_test::inOverlay(popup, "row1"));
        QTRY_VERIFY(cloudBloc().state().sortModel.value_or(SortModel{}).sortType
                    == SortType::NameAsc);
        QTRY_COMPARE(cloud()->grid()->templates().first().name, QStringLiteral("Price 40x30"));
        QCOMPARE(f().service()
                     .requestsTo("api/tem.app_public/getUserTemplateList")
                     .last()
                     .json.value("page")
                     .toVariant()
                     .toInt(),
                 2);
        QCOMPARE(cloud()->findChild<QLabel *>("sortName")->text(), S::current().sort_name_az());
        QVERIFY(cloud()->pager());
        QCOMPARE(cloud()->pager()->currentPage(), 1);
    }

    // The library: classes in columns of the window's width / 180; a class's page with the
    // breadcrumb and the sort; a card opens a new design from the template (isShareTemplate).
    void libraryEditsACopy()
    {
        openShare();
        QCOMPARE(share()->classGrid()->columnCount(), f().app->width() / 180);
        widget_test::click(share()->classGrid()->cards().first());
        QTRY_VERIFY(share()->grid());
        QCOMPARE(share()->breadcrumb()->text(),
                 S::current().template_type() + QStringLiteral(" > Retail"));
        QVERIFY(share()->sortControl()->isVisible());
        QVERIFY(share()->pager());
        QCOMPARE(share()->pager()->totalPages(), 3);
        widget_test::pressCard(share()->grid(), 1);
        QTRY_COMPARE(routeName(), QStringLiteral("/editor"));
        auto *editor = qobject_cast<editor::EditorPage *>(
            f().app->navigator()->currentRoute()->page());
        QCOMPARE(editor->routeRecord().name, QStringLiteral("Promotion"));
        QVERIFY(editor->routeRecord().isShareTemplate);
        RouterHolder::pop(editor);
        QTRY_COMPARE(routeName(), QStringLiteral("/portal"));
        // The breadcrumb goes back to the classes.
        widget_test::click(share()->breadcrumb());
        QTRY_VERIFY(share()->classGrid());
        QVERIFY(!share()->sortControl()->isVisible());
    }

    // With a real mouse the pointer rests on a class card's name (raising the card's shadow)
    // before the click. The click replaces the classes by the class's templates; as the name
    // under the pointer is hidden, the window system's pointer is found over the card and the
    // card gets its hover events in the middle of Qt hiding the card's children (the offscreen
    // platform has no pointer of its own, so the test sends what Qt sends there).
    void hoveredClassCardOpensItsClass()
    {
        openShare();
        QWidget *card = share()->classGrid()->cards().first();
        auto *name = card->findChild<QWidget *>(QStringLiteral("className"));
        QVERIFY(name);
        const QPoint at = name->rect().center();
        const QPointF inWindow = name->mapTo(name->window(), QPointF(at));
        QEnterEvent enter(inWindow, inWindow, name->mapToGlobal(QPointF(at)));
        QCoreApplication::sendEvent(name->window()->windowHandle(), &enter);
        QTest::mouseMove(name, at);
        QTRY_VERIFY(card->graphicsEffect() != nullptr && card->graphicsEffect()->isEnabled());
        EventHook hook(name, QEvent::Hide, [card] {
            QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(4, 4));
            QCoreApplication::sendEvent(card, &leave);
            QHoverEvent again(QEvent::HoverEnter, QPointF(4, 4), QPointF(4, 4), QPointF(-1, -1));
            QCoreApplication::sendEvent(card, &again);
        });
        QTest::mouseClick(name, Qt::LeftButton, {}, at);
        QTRY_VERIFY(share()->grid());
        QCOMPARE(share()->breadcrumb()->text(),
                 S::current().template_type() + QStringLiteral(" > Retail"));
    }

    // Search results on screen with the text still in the field: a chip shows its folder's
    // page (with its pager), not the old results; the text stays where the user typed it.
    void chipDuringASearchShowsItsFolder()
    {
        openCloud();
        searchFor(cloud()->searchInput()->editor(), QStringLiteral("label"));
        QTRY_COMPARE(cloud()->grid()->templates().size(), 3);
        widget_test::click(cloud()->folderChips().at(1));
        QTRY_COMPARE(cloud()->folderChips().at(1)->property("selected").toBool(), true);
        QTRY_COMPARE(cloud()->grid()->templates().size(), 2);
        QCOMPARE(cloud()->grid()->templates().first().name, QStringLiteral("Shipping label"));
        QCOMPARE(cloud()->searchInput()->editor()->text(), QStringLiteral("label"));
        widget_test::click(cloud()->folderChips().at(0));
        QTRY_COMPARE(cloud()->grid()->templates().size(), 10);
        QTRY_VERIFY(cloud()->pager() && cloud()->pager()->isVisible());
        // What is on screen comes again after an operation: the folder's page, not a search.
        const int searches = int(f().service().requestsTo("api/tem.app_public/searchPrivateList").size());
        const int pages = pageCalls();
        cloudBloc().add(CloudTemplateMainEvent::templateDelete(cloud()->grid()->templates().at(9)));
        QTRY_COMPARE(pageCalls(), pages + 1);
        QTRY_VERIFY(!cloudBloc().state().loadMsg);
        QCOMPARE(f().service().requestsTo("api/tem.app_public/searchPrivateList").size(), searches);
        QCOMPARE(cloud()->grid()->templates().size(), 10);
    }

    // Download in a card's menu: the real save dialog opens in the downloads folder with the
    // template's own name made safe and the extension of its file; saving there writes the
    // file as the store holds it.
    void downloadProposesTheTemplatesName()
    {
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Downloads")));
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        const auto restore = qScopeGuard([oldHome] { qputenv("HOME", oldHome); });
        fake::EditorSamples &samples = *fake::EditorSamples::of(f().service());
        const QString key = QStringLiteral("samples/shelf_label.tkvq");
        QVERIFY(!samples.objects.value(key).isEmpty());
        for (fake::EditorSamples::Template &t : samples.templates) {
            if (t.parentId == 1) {
                t.name = QStringLiteral("Shelf/label: 1?");
                t.url = key;
                break;
            }
        }
        openCloud();
        QCOMPARE(cloud()->grid()->templates().first().name, QStringLiteral("Shelf/label: 1?"));
        // The dialog runs its own event loop inside the click: what it shows is read, and it is
        // answered (Save, as the user presses Return), from a timer inside that loop.
        struct Seen
        {
            bool shown = false;
            QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
            QString title;
            QString directory;
            QString name;
        } seen;
        QTimer poll;
        poll.setInterval(50);
        connect(&poll, &QTimer::timeout, this, [&seen, &poll] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QFileDialog *>(window);
                if (dialog == nullptr || !dialog->isVisible()) {
                    continue;
                }
                poll.stop();
                seen.shown = true;
                seen.mode = dialog->acceptMode();
                seen.title = dialog->windowTitle();
                seen.directory = dialog->directory().canonicalPath();
                auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                if (name != nullptr) {
                    seen.name = name->text();
                    QTest::keyClick(name, Qt::Key_Return);
                } else {
                    dialog->reject();
                }
                return;
            }
        });
        poll.start();
        cardMenu(cloud()->grid(), 0, 4);
        QTRY_VERIFY_WITH_TIMEOUT(seen.shown, 30000);
        QCOMPARE(seen.mode, QFileDialog::AcceptSave);
        QCOMPARE(seen.title, S::current().select_output_file());
        const QString downloads = QDir(home.filePath(QStringLiteral("Downloads"))).canonicalPath();
        QCOMPARE(seen.directory, downloads);
        QCOMPARE(seen.name, QStringLiteral("Shelf_label_ 1_.tkvq"));
        const QString saved = QDir(downloads).filePath(QStringLiteral("Shelf_label_ 1_.tkvq"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(saved) && !cloudBloc().state().loadMsg, 20000);
        QCOMPARE(cloudBloc().state().errorMsg, std::optional<QString>());
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), samples.objects.value(key));
    }

    // Save to cloud: signed out it opens the sign-in dialog and sends nothing; signed in it
    // goes through the copy dialog into the chosen folder.
    void saveToCloud()
    {
        int gateCalls = 0;
        openShare();
        LoginGate::provide(f().app->navigator()->currentRoute()->scope(), [&gateCalls](QWidget *) { ++gateCalls; });
        widget_test::click(share()->classGrid()->cards().first());
        QTRY_VERIFY(share()->grid());
        cardMenu(share()->grid(), 0, 2);
        QTRY_COMPARE(gateCalls, 1);
        QTest::qWait(100);
        QVERIFY(openViewNamed("copyPage").isEmpty());
        widget_test::closeAllOverlays();
        f().signIn(f().sampleUser());
        QTRY_VERIFY(shareBloc().state().clientEntity || f().appBloc().state().currentUser);
        cardMenu(share()->grid(), 0, 2);
        QString copy;
        QTRY_VERIFY(!(copy = openViewNamed("copyPage")).isEmpty());
        QTRY_VERIFY(widget_test::inOverlay(copy, "save"));
        // Save before the folders have come closes the dialog and saves nothing (there is no
        // folder to save into): on a busy machine they come later than any fixed wait.
        QTRY_VERIFY(widget_test::inOverlay(copy, "folder0"));
        widget_test::click(widget_test::inOverlay(copy, "save"));
        QTRY_COMPARE(f().service().requestsTo("api/tem.app_public/saveToLocal").size(), 1);
        QCOMPARE(f().service()
                     .requestsTo("api/tem.app_public/saveToLocal")
                     .first()
                     .json.value("name")
                     .toString(),
                 QStringLiteral("Shelf price"));
    }
};

QTEST_MAIN(CloudTemplatePageTest)
#include "tst_cloud_template_page.moc"
