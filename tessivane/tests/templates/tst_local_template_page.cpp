// The local templates page in the running main window, against the fake web service: what it
// shows for its records, what its cards and menus open, and what reaches its state machine.
#include "../portal/portal_app_fixture.h"
#include "templates_fixture.h"

#include <QLineEdit>
#include <QTest>

#include <common/navigator.h>
#include <feature/editor/view/editor_page.h>
#include <feature/local/local_template_bloc.h>
#include <feature/local/local_template_page.h>
#include <feature/portal/portal_select_item_widget.h>
#include <generated/l10n.h>
#include <common/router_extension.h>
#include <widget/formatted_line_edit.h>
#include <widget/search_input_widget.h>
#include <widget/table_pager_indicator.h>
#include <widget/template_list_widget.h>

using namespace tessivane;
using namespace tessivane::cloud_template;
using namespace tessivane::create;
using namespace tessivane::local;
using namespace tessivane::share;

class LocalTemplatePageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PortalAppFixture> m_fixture;
    PortalAppFixture &f() { return *m_fixture; }

    LocalTemplatePage *page() { return qobject_cast<LocalTemplatePage *>(f().page()->content()); }
    LocalTemplateBloc &bloc()
    {
        return read<LocalTemplateBloc>(f().app.get()->navigator()->currentRoute());
    }
    QString routeName() { return f().app->navigator()->currentRoute()->name(); }

    /// Stores `count` records named "label 1" (oldest) up to "label <count>" in the
    /// application's store, with their files.
    void addRecords(int count, const QString &prefix = QStringLiteral("label"), int firstSecond = 0)
    {
        if (!f().app) {
            f().start();
        }
        auto &repository = read<LocalTemplateRepository>(f().page());
        for (int i = 1; i <= count; ++i) {
            TemplateData data;
            data.name = QStringLiteral("%1 %2").arg(prefix).arg(i);
            data.width = QStringLiteral("40.000");
            data.height = QStringLiteral("30.000");
            data.updateTime = QStringLiteral("2024-05-01 10:00:%1")
                                  .arg(firstSecond + i, 2, 10, QLatin1Char('0'));
            data.localTemplateId = 1000 + firstSecond + i;
            data.localTemplatePath = StringUtil::getTemplatePath(true);
            data.localImagePath = StringUtil::getImagePath();
            LocalTemplatesFixture::writeFile(data.localTemplatePath,
                                             LocalTemplatesFixture::plainTemplate());
            QImage preview(40, 30, QImage::Format_RGB32);
            preview.fill(Qt::white);
            preview.save(data.localImagePath, "PNG");
            test::await(repository.saveTemplateIfNotExist(data));
        }
    }

    /// The main window on the local templates page, its first load shown.
    void openPage()
    {
        if (!f().app) {
            f().start();
        }
        QWidget *row = f().page()->navigation()->row(2);
        QTest::mousePress(row, Qt::LeftButton, {}, row->rect().center());
        QTRY_VERIFY(page());
        QTRY_VERIFY(bloc().state().loadCount > 0);
    }

    /// Chooses row `row` of the menu of card `index`.
    void cardMenu(int index, int row)
    {
        widget_test::pressCard(page()->grid(), index, Qt::RightButton);
        const QString menu = widget_test::openTagOf("action_dialog");
        QVERIFY(!menu.isEmpty());
        widget_test::click(widget_test::inOverlay(menu, QStringLiteral("row%1").arg(row)));
    }

private Q_SLOTS:
    void initTestCase() { Navigator::setAnimationsEnabled(false); }
    void init()
    {
        m_fixture = std::make_unique<PortalAppFixture>();
        f().service().addSampleRoutes();
    }
    void cleanup() { m_fixture.reset(); }

    // Without records: the create view and no pager; "New label" opens the dialog, whose
    // Confirm opens the editor on a new 100 × 80 mm label.
    void newLabelFromAnEmptyPage()
    {
        openPage();
        QVERIFY(page()->emptyView());
        QCOMPARE(page()->emptyView()->objectName(), QStringLiteral("emptyView"));
        QVERIFY(!page()->grid());
        QVERIFY(!page()->pager());
        widget_test::click(page()->findChild<QWidget *>(QStringLiteral("createLabel")));
        const QString dialog = widget_test::openTagOf("createPage");
        QVERIFY(!dialog.isEmpty());
        widget_test::click(widget_test::inOverlay(dialog, "confirm"));
        QTRY_COMPARE(routeName(), QStringLiteral("/editor"));
        auto *editor = qobject_cast<editor::EditorPage *>(
            f().app->navigator()->currentRoute()->page());
        QVERIFY(editor);
        QCOMPARE(editor->routeRecord().name, S::current().home_create_label());
        QCOMPARE(editor->routeRecord().width, QStringLiteral("100.000"));
        QCOMPARE(editor->routeRecord().height, QStringLiteral("80.000"));
        QCOMPARE(editor->routeRecord().id, TemplateData::autoIncrement);
        QVERIFY(!OverlayDialog::isShowing(dialog));
    }

    // The grid shows the newest ten with the pager; during a search a card opens the search
    // result it shows; a route closing above the page loads the page again.
    void searchAndOpen()
    {
        addRecords(12);
        addRecords(3, QStringLiteral("box"), 20);
        openPage();
        QCOMPARE(page()->grid()->templates().size(), 10);
        QVERIFY(page()->pager());
        QCOMPARE(page()->pager()->totalPages(), 2);
        QWidget *search = page()->searchInput()->editor();
        QTest::keyClicks(search, QStringLiteral("box"));
        QTRY_COMPARE(bloc().state().keyword, QStringLiteral("box"));
        // Typing alone changes nothing shown.
        QTest::qWait(50);
        QCOMPARE(page()->grid()->templates().first().name, QStringLiteral("box 3"));
        QCOMPARE(page()->grid()->templates().size(), 10);
        QTest::keyClick(search, Qt::Key_Return);
        QTRY_COMPARE(page()->grid()->templates().size(), 3);
        QCOMPARE(page()->pager()->totalPages(), 1);
        const int loads = bloc().state().loadCount;
        widget_test::pressCard(page()->grid(), 1);
        QTRY_COMPARE(routeName(), QStringLiteral("/editor"));
        auto *editor = qobject_cast<editor::EditorPage *>(
            f().app->navigator()->currentRoute()->page());
        QCOMPARE(editor->routeRecord().name, QStringLiteral("box 2"));
        RouterHolder::pop(editor);
        QTRY_COMPARE(routeName(), QStringLiteral("/portal"));
        QTRY_VERIFY(bloc().state().loadCount > loads);

        // A search without hits says so; clearing the box shows everything again.
        QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(search, QStringLiteral("zzz"));
        QTest::keyClick(search, Qt::Key_Return);
        QTRY_VERIFY(page()->emptyView());
        QCOMPARE(page()->emptyView()->objectName(), QStringLiteral("noResult"));
        QVERIFY(!page()->pager());
        widget_test::click(page()->searchInput()->clearButton());
        QTRY_VERIFY(page()->grid());
        QCOMPARE(bloc().state().totalCount, 15);
    }

    // Deleting on the last page reloads that page; the new pager marks it (and does not load
    // another page by doing so).
    void deleteOnTheLastPage()
    {
        addRecords(23);
        openPage();
        page()->pager()->pageItem(PagerItem{PagerItemTypes::Number, 2, false});
        QTRY_COMPARE(page()->grid()->templates().size(), 3);
        cardMenu(0, 5);
        const QString confirm = widget_test::openTagOf("label_delete_dialog");
        QVERIFY(!confirm.isEmpty());
        widget_test::click(widget_test::inOverlay(confirm, "action"));
        QTRY_COMPARE(bloc().state().totalCount, 22);
        QTRY_COMPARE(page()->grid()->templates().size(), 2);
        QCOMPARE(page()->pager()->currentPage(), 2);
        QTest::qWait(100);
        QCOMPARE(bloc().state().page, 3);
    }

    // The copy entry asks for a name (the record's with "_1"); a taken name brings the
    // overwrite question, whose yes replaces the record of that name.
    void copyFromTheMenu()
    {
        addRecords(2);
        openPage();
        cardMenu(0, 3);
        QString dialog = widget_test::openTagOf("input_text_dialog");
        QVERIFY(!dialog.isEmpty());
        QCOMPARE(widget_test::editorIn(OverlayDialog::view(dialog), "field")->text(),
                 QStringLiteral("label 2_1"));
        widget_test::click(widget_test::inOverlay(dialog, "save"));
        QTRY_COMPARE(bloc().state().totalCount, 3);
        QCOMPARE(page()->grid()->templates().first().name, QStringLiteral("label 2_1"));

        cardMenu(1, 3);
        dialog = widget_test::openTagOf("input_text_dialog");
        widget_test::click(widget_test::inOverlay(dialog, "save"));
        QString question;
        QTRY_VERIFY(!(question = widget_test::openTagOf("hint_confirm_dialog")).isEmpty());
        widget_test::click(widget_test::inOverlay(question, "action"));
        QTRY_VERIFY(!bloc().state().isShowCoverDialog);
        QTRY_COMPARE(page()->grid()->templates().first().name, QStringLiteral("label 2_1"));
        QCOMPARE(bloc().state().totalCount, 3);
    }

    // Upload while nobody is signed in opens the sign-in dialog and sends nothing; a sign-in
    // then loads the user's cloud folders.
    void uploadSignedOut()
    {
        addRecords(1);
        openPage();
        cardMenu(0, 2);
        QTRY_VERIFY(!widget_test::openTagOf("account_login_dialog").isEmpty());
        QTest::qWait(100);
        QVERIFY(f().service().requestsTo("api/tem.app_shared/getToken").isEmpty());
        widget_test::closeAllOverlays();
        f().signIn(f().sampleUser());
        QTRY_VERIFY(!bloc().state().folderDataList.isEmpty());
    }
};

QTEST_MAIN(LocalTemplatePageTest)
#include "tst_local_template_page.moc"
