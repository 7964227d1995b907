/*
 * Tests drive the portal main window through a `PortalAppFixture` that talks to a fake web
 * service. Each slot gets a fresh fixture and fixed shop and website addresses in `init`, and
 * drops the fixture in `cleanup`. A test presses navigation rows, the user box or pop-up rows,
 * then reads the `PortalBloc` state, the content widget, the open overlay dialogs, the navigator's
 * top route and the links the fixture recorded in `opened`. The anonymous-namespace helpers build
 * fake replies and find open dialogs by object name. The last test builds routes directly through
 * `RouterHolder`, inside a local host widget with its own `ProviderScope`.
 */
#include "portal_test_util.h"
#include "portal_app_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include <feature/document/pdf/document_pdf_page.h>
#include <feature/home/home_page.h>
#include <common/navigator.h>
#include <feature/cloud/data/cloud_data_page.h>
#include <common/login_gate.h>
#include <feature/app/app_bloc.h>
#include <feature/cloud/template/cloud_template_main_page.h>
#include <feature/local/local_template_page.h>
#include <feature/share/share_page.h>
#include <feature/portal/portal_bloc.h>
#include <feature/portal/portal_menu_panel.h>
#include <feature/portal/portal_select_item_widget.h>
#include <feature/portal/portal_user_box.h>
#include <feature/portal/update/introduce_dialog.h>
#include <generated/l10n.h>
#include <model/entity/template_data.h>
#include <model/local/cache_util.h>
#include <model/repository/resource_repository.h>
#include <model/remote/service_settings.h>
#include <common/router_extension.h>
#include <router_holder.h>

using namespace portal_test;
using namespace tessivane;
using namespace tessivane::test;
using namespace widget_test;
using fake::FakeReply;

// `QTest::addColumn<PortalType>` and `QFETCH` in `navigationRows` need `PortalType` registered as
// a metatype.
Q_DECLARE_METATYPE(tessivane::PortalType)

namespace {

// Builds a code-200 envelope whose user-info object differs only in `nickname`. The tests route or
// queue it for "qvUserInfo", then wait for the user box to show that nickname as proof that the
// sign-in reached the page.
FakeReply profile(const QString &nickname)
{
    return FakeReply::envelope(200,
                               "ok",
                               QJsonObject{{"username", "u"},
                                           {"head_pic", ""},
                                           {"birthday", 0},
                                           {"nickname", nickname},
                                           {"sex", 0},
                                           {"autograph", ""},
                                           {"trade", 0},
                                           {"custom_trade", ""}});
}

// Builds a plain JSON reply, not an envelope, that offers version 9.0.0. `is_force` is passed as
// the string "true" or "false": the forced offer opens the update dialog by itself, while the
// unforced one is only stored in `upgradeAppData`.
FakeReply updateOffer(const QString &isForce)
{
    return FakeReply::json(QJsonObject{{"code", 200},
                                       {"msg", "ok"},
                                       {"data",
                                        QJsonObject{{"version", "9.0.0"},
                                                    {"refresh_point_msg", "Everything is new"},
                                                    {"file_url", "https://dl.example/p.dmg"},
                                                    {"is_force", isForce},
                                                    {"md5", "00"}}}});
}

/// The views of the open overlay entries, oldest first.
QList<QWidget *> openViews()
{
    QList<QWidget *> views;
    for (const QString &tag : OverlayDialog::openTags()) {
        // Views are appended as `view()` returns them, and the helpers below skip null entries.
        views.append(OverlayDialog::view(tag));
    }
    return views;
}

/// The titles of the open sign-in dialogs (the title of their password tab).
QStringList openSignInDialogs()
{
    QStringList titles;
    for (QWidget *view : openViews()) {
        if (view != nullptr && view->objectName() == QLatin1String("account_login_dialog")) {
            // If the dialog has no "tab_password" label, an empty title is still appended, so the
            // list length stays the number of open sign-in dialogs.
            auto *tab = view->findChild<QLabel *>(QStringLiteral("tab_password"));
            titles.append(tab != nullptr ? tab->text() : QString());
        }
    }
    return titles;
}

bool updateDialogOpen()
{
    for (QWidget *view : openViews()) {
        if (view != nullptr && view->objectName() == QLatin1String(IntroduceDialog::kObjectName)) {
            return true;
        }
    }
    return false;
}

void pressRow(PortalPage *page, int row)
{
    // Presses the centre of the row widget, as a mouse would, rather than setting the selection
    // directly.
    QWidget *widget = page->navigation()->row(row);
    QTest::mousePress(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

class PortalPageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PortalAppFixture> m_fixture;

    // Dereferences without a check, so it is only valid between `init` and `cleanup`.
    PortalAppFixture &f() { return *m_fixture; }

private Q_SLOTS:
    void initTestCase() { Navigator::setAnimationsEnabled(false); }

    void init()
    {
        // A new fixture per slot keeps one test's window, fake service and recorded links out of
        // the next one.
        m_fixture = std::make_unique<PortalAppFixture>();
        ServiceSettings settings = ServiceSettings::current();
        settings.shopUrl = QStringLiteral("https://shop.maker.example/");
        settings.websiteUrl = QStringLiteral("https://www.maker.example");
        ServiceSettings::setCurrent(settings);
    }

    void cleanup() { m_fixture.reset(); }

    void opensOnTheHomePageWithNobodySignedIn()
    {
        f().start();
        PortalPage *page = f().page();
        QVERIFY(page);
        QVERIFY(qobject_cast<HomePage *>(page->content()));
        QCOMPARE(page->navigation()->selectedIndex(), 0);
        QCOMPARE(page->userBox()->name(), QStringLiteral("tourist"));
        QVERIFY(!page->userBox()->showsPicture());
        // Nine rows, indexed 0 to 8; the other tests press rows by these indices, for example 7
        // for help and 8 for settings.
        QCOMPARE(page->navigation()->itemList().size(), 9);
        // Opening fetches the fonts and checks for a new version.
        QTRY_COMPARE(f().service().requestsTo("api/tem.app_shared/getNewFontList").size(), 1);
        // Both requests are sent asynchronously after start, hence `QTRY_COMPARE`. The default
        // update reply must not open a dialog.
        QTRY_COMPARE(f().service().requestsTo(updatePath).size(), 1);
        QVERIFY(!updateDialogOpen());
    }

    // Columns: `row` is the pressed navigation index; `shown` is the portal type expected
    // afterwards; `dialog` is the title of the one sign-in dialog expected, or empty for none;
    // `menuRows` is the row count of the single pop-up, or 0 for no pop-up; `route` is the
    // expected top route, with empty meaning "/portal"; `link` is the one address expected to be
    // opened. For example, rows 3 and 4 without a sign-in keep Home and open "Account login".
    void navigationRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<PortalType>("shown");
        QTest::addColumn<QString>("pageTitle");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("menuRows");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("link");
        const QString none;
        QTest::newRow("home") << 0 << false << PortalType::Home << none << none << 0 << none << none;
        QTest::newRow("industry templates") << 1 << false << PortalType::Shared << none << none << 0 << none
                                            << none;
        QTest::newRow("local templates") << 2 << false << PortalType::Local << none << none << 0 << none << none;
        QTest::newRow("cloud templates ask for sign-in")
            << 3 << false << PortalType::Home << none << "Account login" << 0 << none << none;
        QTest::newRow("cloud templates") << 3 << true << PortalType::Cloud << none << none << 0 << none
                                         << none;
        QTest::newRow("cloud data ask for sign-in")
            << 4 << false << PortalType::Home << none << "Account login" << 0 << none << none;
        QTest::newRow("cloud data") << 4 << true << PortalType::CloudData << "Cloud data" << none << 0 << none
                                    << none;
        QTest::newRow("document printing") << 5 << false << PortalType::Home << none << none << 0 << "/pdf"
                                           << none;
        QTest::newRow("shop") << 6 << false << PortalType::Home << none << none << 0 << none
                              << "https://shop.maker.example/";
        QTest::newRow("help") << 7 << false << PortalType::Home << none << none << 3 << none << none;
        QTest::newRow("settings") << 8 << false << PortalType::Home << none << none << 2 << none << none;
    }
    void navigationRows()
    {
        QFETCH(int, row);
        QFETCH(bool, signedIn);
        QFETCH(PortalType, shown);
        QFETCH(QString, pageTitle);
        QFETCH(QString, dialog);
        QFETCH(int, menuRows);
        QFETCH(QString, route);
        QFETCH(QString, link);
        // The route is set before start so that the signed-in rows load the nickname "Ann".
        f().service().accountRoute("qvUserInfo", [](const fake::RecordedRequest &) { return profile("Ann"); });
        f().start();
        if (signedIn) {
            f().signIn(PortalAppFixture::user());
            // Waiting for the name ensures the signed-in user reached the page before the row is
            // pressed.
            QTRY_COMPARE(f().page()->userBox()->name(), QStringLiteral("Ann"));
        }
        PortalPage *page = f().page();
        pressRow(page, row);
        // Lets the press's queued handling finish before the state, content, dialogs and route are
        // read.
        QApplication::processEvents();

        QCOMPARE(toString(read<PortalBloc>(page).state().portalType), toString(shown));
        // The selection must follow the shown type. A refused row, such as 3 without a sign-in,
        // leaves the Home row selected.
        QCOMPARE(page->navigation()->selectedIndex(), portalTypeIndex(shown));
        if (shown == PortalType::Local) {
            QVERIFY(qobject_cast<LocalTemplatePage *>(page->content()));
        } else if (shown == PortalType::Shared) {
            QVERIFY(qobject_cast<SharePage *>(page->content()));
        } else if (shown == PortalType::Cloud) {
            QVERIFY(qobject_cast<CloudTemplateMainPage *>(page->content()));
        } else if (shown == PortalType::CloudData) {
            QVERIFY(qobject_cast<CloudDataPage *>(page->content()));
        } else {
            // Only the cases that stay on Home reach this branch, and their data rows leave
            // `pageTitle` empty.
            QVERIFY(pageTitle.isEmpty());
            QVERIFY(qobject_cast<HomePage *>(page->content()));
        }
        QCOMPARE(openSignInDialogs(), dialog.isEmpty() ? QStringList{} : QStringList{dialog});
        const QList<PortalMenuPanel *> menus = openMenus();
        QCOMPARE(menus.size(), menuRows > 0 ? 1 : 0);
        if (menuRows > 0) {
            // A pop-up is 30 high per row, beside the navigation column, centred on the press.
            PortalMenuPanel *menu = menus.first();
            // Worked example: help has 3 rows, so the box is 3 × `kRowHeight` high, which is 90
            // with the 30 per row stated above.
            QCOMPARE(menu->box().height(), menuRows * PortalMenuPanel::kRowHeight);
            const QPoint boxInWindow = menu->mapTo(menu->window(), menu->box().topLeft());
            // The panel may sit in a window of its own, so its box corner is mapped through global
            // coordinates back into the main window before it is compared.
            const QPoint topLeft = f().app->mapFromGlobal(menu->window()->mapToGlobal(boxInWindow));
            QCOMPARE(topLeft.x(), PortalPage::kNavigationWidth);
            const int pressY = page->navigation()->row(row)->mapTo(f().app.get(), page->navigation()->row(row)->rect().center()).y();
            // Allows 1 pixel for rounding. With a 90-high box, its top must lie 45 above the press
            // point's y.
            QVERIFY(std::abs(topLeft.y() + menu->box().height() / 2 - pressY) <= 1);
        }
        const QString top = f().app->navigator()->currentRoute()->name();
        // An empty `route` means the press pushed nothing and "/portal" is still on top.
        QCOMPARE(top, route.isEmpty() ? QStringLiteral("/portal") : route);
        // `f().opened` records every link the app asked to open. Only the shop row may add one,
        // and only once.
        QCOMPARE(f().opened, link.isEmpty() ? QStringList{} : QStringList{link});
    }

    void helpRows()
    {
        f().start();
        pressRow(f().page(), 7);
        // Help pop-up rows: 0 opens the download page, 1 opens the help detail page and 2 is
        // feedback.
        tapMenuRow(openMenus().first(), 1);
        QCOMPARE(f().opened, QStringList{"https://www.maker.example/helpDetail?"});
        // Tapping a row also closes its pop-up, so the help row must be pressed again before each
        // further tap.
        QVERIFY(openMenus().isEmpty());
        pressRow(f().page(), 7);
        tapMenuRow(openMenus().first(), 0);
        QCOMPARE(f().opened.last(), QStringLiteral("https://www.maker.example/download?"));
        // Feedback asks nobody signed in to sign in first.
        pressRow(f().page(), 7);
        tapMenuRow(openMenus().first(), 2);
        QCOMPARE(openSignInDialogs(), QStringList{"Account login"});
    }

    void languageSwitchRebuildsTheMainWindow()
    {
        f().start();
        PortalPage *first = f().page();
        pressRow(first, 8);
        // Settings row 0 is the language choice, and row 1 is "Version update", as used in the
        // update tests.
        tapMenuRow(openMenus().first(), 0);
        // The settings pop-up stays; the language choices open further right.
        QList<PortalMenuPanel *> menus = openMenus();
        QCOMPARE(menus.size(), 2);
        const QPoint subMenu = f().app->mapFromGlobal(menus[1]->mapToGlobal(menus[1]->box().topLeft()));
        // 265 is the expected left edge of the language panel in main-window coordinates, to the
        // right of the still-open settings panel.
        QCOMPARE(subMenu.x(), 265);
        // `accessibleName` lists the panel's row captions, each followed by ';'. The gallery test
        // splits it the same way to check each row's fit.
        QCOMPARE(menus[1]->accessibleName(), QStringLiteral("Simplified Chinese;English;"));
        tapMenuRow(menus[1], 0);
        QVERIFY(openMenus().isEmpty());
        // Choosing a language replaces the main window, so the test waits for a different
        // `PortalPage` object instead of reusing `first`.
        QTRY_VERIFY(f().page() != nullptr && f().page() != first);
        QCOMPARE(f().appBloc().state().locale, std::optional(intl::Locale("zh")));
        QCOMPARE(CacheUtil::getSelectLocale(), std::optional(intl::Locale("zh")));
        QCOMPARE(f().page()->navigation()->itemList().first().title, S::current().portal_home());
        QCOMPARE(f().page()->userBox()->name(), S::current().login_tourist());
        // Guards against the earlier comparisons passing only because the strings were still in
        // English.
        QVERIFY(S::current().portal_home() != QStringLiteral("Home"));
    }

    void userBoxAndSignOut()
    {
        f().service().queueAccountReply("qvUserInfo", profile("Annie"));
        // A client id is stored before start so that `CacheUtil::getLoginClientId()` can show that
        // signing out clears it.
        f().settings().setRawSetting("login_client_id", 5);
        f().start();
        PortalPage *page = f().page();
        // Nobody signed in: the box opens the sign-in dialog.
        QTest::mousePress(page->userBox(), Qt::LeftButton, {}, page->userBox()->rect().center());
        QCOMPARE(openSignInDialogs(), QStringList{"Account login"});
        widget_test::closeAllOverlays();

        f().signIn(PortalAppFixture::user());
        QTRY_COMPARE(page->userBox()->name(), QStringLiteral("Annie"));
        // Moves away from Home first, so that "Personal Center" switching to `User`, and signing
        // out returning to `Home`, are both visible changes.
        pressRow(page, 1);
        QTest::mousePress(page->userBox(), Qt::LeftButton, {}, page->userBox()->rect().center());
        PortalMenuPanel *menu = openMenus().value(0);
        QVERIFY(menu);
        QCOMPARE(menu->accessibleName(), QStringLiteral("Personal Center;Log out;"));
        tapMenuRow(menu, 0);
        QCOMPARE(toString(read<PortalBloc>(page).state().portalType), toString(PortalType::User));

        QTest::mousePress(page->userBox(), Qt::LeftButton, {}, page->userBox()->rect().center());
        tapMenuRow(openMenus().value(0), 1);
        QTRY_VERIFY(f().page() != nullptr && f().page() != page);
        QVERIFY(!f().appBloc().state().currentUser);
        QVERIFY(!CacheUtil::getLoginClientId());
        QCOMPARE(f().page()->userBox()->name(), QStringLiteral("tourist"));
        QCOMPARE(toString(read<PortalBloc>(f().page()).state().portalType), toString(PortalType::Home));
        QVERIFY(qobject_cast<HomePage *>(f().page()->content()));
        // After signing out, a rebuilt main window is the only route, with nothing left on the
        // stack.
        QCOMPARE(f().app->navigator()->routes().size(), 1);
    }

    void forcedUpdateIsAnnouncedOncePerDay()
    {
        f().service().route(updatePath, [](const fake::RecordedRequest &) { return updateOffer("true"); });
        f().start();
        QTRY_VERIFY(updateDialogOpen());
        const QString tag = OverlayDialog::openTags().last();
        widget_test::click(widget_test::inOverlay(tag, "ignore"));
        // "ignore" closes the forced offer and records that it was announced.
        QVERIFY(!updateDialogOpen());
        // A new main window the same day stays quiet ...
        RouterExtension::pushReplacement(f().page());
        QTRY_COMPARE(f().service().requestsTo(updatePath).size(), 2);
        // Gives a dialog time to appear if one would, because `QTRY` cannot wait for something to
        // stay absent.
        QTest::qWait(200);
        QVERIFY(!updateDialogOpen());
        // ... but "Version update" always shows it.
        pressRow(f().page(), 8);
        tapMenuRow(openMenus().first(), 1);
        QTRY_VERIFY(updateDialogOpen());
    }

    void unforcedUpdateWaitsForTheUser()
    {
        f().service().route(updatePath, [](const fake::RecordedRequest &) { return updateOffer("false"); });
        f().start();
        QTRY_COMPARE(f().service().requestsTo(updatePath).size(), 1);
        // The offer is kept in the bloc state, ready for the user to ask for it later.
        QTRY_VERIFY(read<PortalBloc>(f().page()).state().upgradeAppData);
        QVERIFY(!updateDialogOpen());
    }

    void aRepeatedErrorTextIsNotShownAgain()
    {
        f().service().accountRoute("qvUserInfo", [](const fake::RecordedRequest &) {
            return FakeReply::envelope(500, "Profile unavailable");
        });
        f().start();
        // Two sign-ins with different users, 5 and 6, fail with the same text. The first failure's
        // box tag is kept so the test can check that the second failure does not show it again.
        f().signIn(PortalAppFixture::user(5));
        QTRY_COMPARE(OverlayDialog::openTags().size(), 1);
        const QString tag = OverlayDialog::openTags().first();
        widget_test::closeAllOverlays();
        f().signIn(PortalAppFixture::user(6));
        // Waits until the second profile request has been answered, then leaves 300 ms for any box
        // to appear.
        QTRY_COMPARE(f().service().requestsTo(fake::FakeService::accountPath).size(), 2);
        QTest::qWait(300);
        QVERIFY(!OverlayDialog::isShowing(tag));
    }

    void anErrorPutAwayStaysAwayWhenAnUpdateIsFound()
    {
        f().service().accountRoute("qvUserInfo", [](const fake::RecordedRequest &) {
            return FakeReply::envelope(500, "Profile unavailable");
        });
        f().service().route(updatePath, [](const fake::RecordedRequest &) { return updateOffer("false"); });
        // The home page asks for the user's recent labels half a second after the sign-in, a
        // failure of its own it would show over the update on a slow run: it gets its list.
        f().service().route(QStringLiteral("api/tem.app_public/getUserRecentTem"), [](const fake::RecordedRequest &) {
            return FakeReply::envelope(200, "success", QJsonArray{}, 0);
        });
        f().start();
        f().signIn(PortalAppFixture::user());
        QTRY_COMPARE(openViews().size(), 1);
        // The profile failure appears as a "tip_dialog", and its "operation" button puts it away.
        QCOMPARE(openViews().first()->objectName(), QStringLiteral("tip_dialog"));
        widget_test::click(openViews().first()->findChild<QWidget *>(QStringLiteral("operation")));
        QVERIFY(openViews().isEmpty());
        // "Version update" finds the update: its dialog, and nothing else, opens.
        pressRow(f().page(), 8);
        tapMenuRow(openMenus().first(), 1);
        QTRY_VERIFY(updateDialogOpen());
        // A count of exactly 1 proves that the error put away earlier did not come back alongside
        // the update dialog.
        QCOMPARE(openViews().size(), 1);
    }

    void aProvidedSignInDialogIsTheOneThatOpens()
    {
        QList<QWidget *> asked;
        f().start();
        // Registers a sign-in handler on the current route's scope. The cloud templates row must
        // call it once with a non-null context widget instead of opening the built-in dialog, and
        // the page must stay on Home.
        LoginGate::provide(f().app->navigator()->currentRoute()->scope(), [&asked](QWidget *context) { asked.append(context); });
        pressRow(f().page(), 3);
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked.first() != nullptr);
        QCOMPARE(openSignInDialogs(), QStringList{});
        QCOMPARE(toString(read<PortalBloc>(f().page()).state().portalType), toString(PortalType::Home));
    }

    // Each route checks its argument as its screen needs it. An empty title: no such route; "refused": the
    // argument is wrong (or, for feedback, nobody is signed in) and no route is made; "document
    // page": the route has its real screen.
    void standInRoutes_data()
    {
        // The `argument` column selects the value passed as the route argument: "pages" gives a
        // list of one byte array, "template" gives a `TemplateData`, and anything else leaves the
        // `std::any` empty.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("title");
        QTest::newRow("feedback, nobody signed in") << "/feedBackPage" << "" << "refused";
        QTest::newRow("cloud templates") << "/cloud/template/main" << "" << "cloud template page";
        QTest::newRow("document printing") << "/pdf" << "" << "document page";
        // "/pdfEditor" with pages is a real screen now, opened in the document page tests.
        QTest::newRow("page editor without pages") << "/pdfEditor" << "" << "refused";
        QTest::newRow("page editor given a template") << "/pdfEditor" << "template" << "refused";
        QTest::newRow("editor without a template") << "/editor" << "" << "refused";
        QTest::newRow("editor given pages") << "/editor" << "pages" << "refused";
        // Route names are matched with their letter case, so these two rows expect a null route
        // rather than an exception.
        QTest::newRow("other letter case") << "/feedbackPage" << "" << "";
        QTest::newRow("capital P") << "/Portal" << "" << "";
    }
    void standInRoutes()
    {
        QFETCH(QString, name);
        QFETCH(QString, argument);
        QFETCH(QString, title);
        std::any given;
        if (argument == QLatin1String("pages")) {
            given = QList<QByteArray>{QByteArray("\x89PNG")};
        } else if (argument == QLatin1String("template")) {
            TemplateData templateData;
            templateData.name = QStringLiteral("Shelf tag");
            given = templateData;
        }
        QWidget host;
        // Routes are built without the fixture's window. The local host is their context, and the
        // scope attached to it holds a `ResourceRepository` and an `AppBloc` for them.
        ProviderScope *scope = ProviderScope::attach(&host);
        scope->provideValue(std::make_shared<ResourceRepository>(std::make_shared<BusinessService>()));
        scope->provide<AppBloc>([] { return makeBloc<AppBloc>(std::nullopt, std::nullopt, PackageInfo{}); });
        if (title == QLatin1String("refused")) {
            // A refused argument throws `RouteException`, and no `PageRoute` child may be left
            // behind on the host.
            QVERIFY_THROWS_EXCEPTION(RouteException, RouterHolder::generateRoutes(name, given, {}, &host));
            QVERIFY(host.findChildren<PageRoute *>().isEmpty());
            return;
        }
        PageRoute *route = RouterHolder::generateRoutes(name, given, {}, &host);
        // An unknown name returns `nullptr` without throwing.
        if (title.isEmpty()) {
            QVERIFY(route == nullptr);
            return;
        }
        QVERIFY(route != nullptr);
        if (title == QLatin1String("cloud template page")) {
            QVERIFY(qobject_cast<CloudTemplateMainPage *>(route->page()) != nullptr);
            return;
        }
        if (title == QLatin1String("document page")) {
            QVERIFY(qobject_cast<document::DocumentPdfPage *>(route->page()) != nullptr);
            return;
        }
        // A data row with a title that none of the branches checks fails here, so it cannot pass
        // unchecked.
        QFAIL(qPrintable(QStringLiteral("no screen is checked for ") + title));
    }
};

QTEST_MAIN(PortalPageTest)
#include "tst_portal_page.moc"
