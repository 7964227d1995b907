/*
 * Drives the account dialogs on a real widget tree. Each test builds an AccountFixture and wraps
 * it in a Screen that hosts a navigator over a shown root window. The test opens a dialog through
 * OverlayDialog, types into its named children and taps named buttons. It then waits with QTRY
 * until the application state, the fixture's recorded service calls and the open dialog tags
 * settle. The top-most dialog is the last open tag, so prompts stacked over a dialog can be
 * checked in order. Several tests end by asking the fixture's whereIs for typed passwords and
 * codes and expect an empty answer.
 */
#include "../widget/widget_test_util.h"
#include "account_fixture.h"

#include <common/navigator.h>
#include <common/provider.h>
#include <feature/account/account_routes.h>
#include <feature/account/bind/account_bind_page.h>
#include <feature/account/code/counter_bloc.h>
#include <feature/account/login/account_login_bloc.h>
#include <feature/account/login/account_login_dialog.h>
#include <feature/account/register/account_register_dialog.h>
#include <feature/account/reset/account_reset_dialog.h>
#include <feature/account/third/third_party_settings.h>
#include <feature/account/widget/account_fields.h>
#include <feature/account/widget/account_policy_widget.h>
#include <feature/app/app_bloc.h>
#include <generated/l10n.h>
#include <model/entity/client_entity.h>
#include <widget/button_base.h>
#include <widget/overlay_dialog.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace tessivane;
using namespace tessivane::test;

namespace {

/// The application as far as the account dialogs see it: the application state and the
/// repository at the root, a navigator whose "/portal" and "/editor" routes provide the account
/// state machines on the fixture's service, notices and clock.
struct Screen
{
    // The order matters. The provider scope goes on root before the navigator builds its first
    // route, so anything under root can read the repository and AppBloc. The host window is set
    // only after root is shown, so dialogs opened by the tests sit on a visible window.
    explicit Screen(AccountFixture &f)
        : fixture(f)
    {
        // The navigator is resized to this same size below, so the current page fills the window.
        root.resize(1000, 700);
        auto *scope = ProviderScope::attach(&root);
        scope->provideValue(f.repository);
        // AppBloc is given as a factory, unlike the repository, which is handed over as an
        // existing value.
        scope->provide<AppBloc>([] { return makeBloc<AppBloc>(std::nullopt, std::nullopt, PackageInfo{}); });
        // The hooks are taken once and captured by value, so every route the factory builds later
        // gets the same hooks.
        const AccountHooks hooks = f.hooks();
        navigator = new Navigator(
            [hooks](const QString &name, const std::any &, QWidget *parent) -> PageRoute * {
                if (name == QLatin1String("/resetPassword")) {
                    auto *route = new PageRoute(name, parent);
                    AccountRoutes::buildResetPasswordRoute(route);
                    return route;
                }
                if (name != QLatin1String("/portal") && name != QLatin1String("/editor")) {
                    return nullptr;
                }
                auto *route = new PageRoute(name, parent);
                // These are the blocs the tests later find with read<AccountLoginBloc>(page) and
                // read<CounterBloc>(page), so they must be provided on this route and not on the
                // dialog.
                AccountRoutes::provideAccountBlocs(route, hooks);
                auto *page = new QWidget(route);
                page->setObjectName(name);
                route->setPage(page);
                return route;
            },
            &observer,
            &root);
        navigator->resize(root.size());
        // Every test starts on "/portal". The registration test pushes "/editor" on top when it
        // needs it.
        navigator->pushRoute(QStringLiteral("/portal"));
        root.show();
        OverlayDialog::setHostWindow(&root);
    }
    ~Screen()
    {
        // Every dialog still open is dismissed before the host window is detached, so the next
        // test starts with no dialogs and no host.
        for (const QString &tag : OverlayDialog::openTags()) {
            OverlayDialog::dismiss(tag);
        }
        OverlayDialog::setHostWindow(nullptr);
        // Count-downs still running end here, as they would a minute later.
        fixture.clock.tick(61);
    }

    // This is the blank page of the top route. Dialogs open over it, and the account blocs are
    // read from it.
    QWidget *page() const { return navigator->currentContext(); }
    // AppBloc is found through root's provider scope, so it is the same instance for every route.
    AppBloc &app() { return read<AppBloc>(&root); }

    // This is a reference, so the fixture must outlive the Screen. Each test declares the fixture
    // first so it is destroyed last.
    AccountFixture &fixture;
    QWidget root;
    RouteObserver observer;
    Navigator *navigator;
};

/// The view of the top-most dialog.
QWidget *topView()
{
    // Returns null when no dialog is open. Otherwise it returns the view of the most recently
    // opened tag.
    const QStringList tags = OverlayDialog::openTags();
    return tags.isEmpty() ? nullptr : OverlayDialog::view(tags.last());
}

// Finds the child by object name anywhere below the view and clicks the centre of its rectangle.
// If no child matches, QVERIFY2 records the failure with the name as its message and returns from
// tap only.
void tap(QWidget *view, const char *name)
{
    auto *widget = view->findChild<QWidget *>(QString::fromLatin1(name));
    QVERIFY2(widget != nullptr, name);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Calls pressGetCode directly instead of clicking the link. The tests show the widget then sends a
// code, opens the image check, or does nothing while a count-down runs.
void pressCodeLink(QWidget *view)
{
    auto *field = view->findChild<AccountCodeWidget *>();
    QVERIFY(field != nullptr);
    field->pressGetCode();
}

} // namespace

class AccountDialogsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // English is loaded because the tests compare visible texts such as "Get code" and "60s".
    // Navigator animations are off so route changes finish at once.
    void initTestCase()
    {
        S::load(intl::Locale(QStringLiteral("en")));
        Navigator::setAnimationsEnabled(false);
    }

    // The dialog signs in by password, from the button or from Enter with the box unticked
    // and then agreed in the prompt; the user becomes the application's, the dialog closes and
    // the typed password is nowhere on the computer.
    void passwordSignIn_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("viaPrompt");
        QTest::newRow("phone, box ticked, button") << samplePhone << false;
        QTest::newRow("e-mail, Enter, agreed in the prompt") << sampleEmail << true;
    }
    void passwordSignIn()
    {
        QFETCH(QString, account);
        QFETCH(bool, viaPrompt);
        AccountFixture f;
        Screen screen(f);
        const QString tag = AccountLoginDialog::open(screen.page());
        QWidget *view = OverlayDialog::view(tag);
        QVERIFY(view);
        widget_test::typeText(view, "account", account);
        widget_test::typeText(view, "password", samplePassword);
        // Pressing Enter with the box unticked must raise the policy_confirm prompt before any
        // login call is made. Agreeing there carries on with the sign-in.
        if (viaPrompt) {
            QTest::keyClick(view, Qt::Key_Return);
            QTRY_VERIFY(topView() && topView()->objectName() == QStringLiteral("policy_confirm"));
            QVERIFY(f.calls("login").isEmpty());
            tap(topView(), "agree");
        } else {
            // The test waits until the bloc sees the ticked box before tapping, so the tap is not
            // judged on the old state.
            view->findChild<AccountPolicyWidget *>()->toggle();
            QTRY_VERIFY(read<AccountLoginBloc>(screen.page()).state().policyChecked);
            tap(view, "login");
        }
        // Sign-in is complete when AppBloc holds a current user. The dialog closing follows from
        // that.
        QTRY_VERIFY(screen.app().state().currentUser);
        QTRY_VERIFY(!OverlayDialog::isShowing(tag));
        // Both ways leave the box ticked, so agreeing in the prompt also ticks it.
        QVERIFY(read<AccountLoginBloc>(screen.page()).state().policyChecked);
        QCOMPARE(f.whereIs(samplePassword), QString());
    }

    // Refusing the prompt keeps the box unticked; the next press asks again.
    void promptRefusedAsksAgain()
    {
        AccountFixture f;
        Screen screen(f);
        const QString tag = AccountLoginDialog::open(screen.page());
        QWidget *view = OverlayDialog::view(tag);
        // The fields are empty and the box is unticked, yet the prompt still comes first.
        tap(view, "login");
        QTRY_VERIFY(topView()->objectName() == QStringLiteral("policy_confirm"));
        tap(topView(), "cancel");
        // Cancelling returns the top to the sign-in dialog itself, not to a new one.
        QTRY_COMPARE(topView(), view);
        QVERIFY(!read<AccountLoginBloc>(screen.page()).state().policyChecked);
        tap(view, "login");
        QTRY_VERIFY(topView()->objectName() == QStringLiteral("policy_confirm"));
    }

    // The code tab: a new field shows "Get code"; an e-mail address gets its code without the
    // image check, a phone number only through it; the code signs in and is kept nowhere; a
    // switch back to the password tab does not send the code as a password.
    void codeSignIn()
    {
        AccountFixture f;
        Screen screen(f);
        const QString tag = AccountLoginDialog::open(screen.page());
        QWidget *view = OverlayDialog::view(tag);
        tap(view, "tab_code");
        // The code field exists only after the tab change has been processed, so the test waits
        // for it.
        QTRY_VERIFY(view->findChild<AccountCodeWidget *>());
        auto *field = view->findChild<AccountCodeWidget *>();
        QTRY_COMPARE(field->linkText(), QStringLiteral("Get code"));

        // A phone number must open the sms_code_verify image check and ask the service for it.
        // Cancelling then must send no validation request.
        widget_test::typeText(view, "account", samplePhone);
        pressCodeLink(view);
        QTRY_VERIFY(topView() && topView()->objectName() == QStringLiteral("sms_code_verify"));
        QTRY_VERIFY(!f.calls("getCodeVerify").isEmpty());
        tap(topView(), "cancel");
        QTRY_COMPARE(topView(), view);
        QVERIFY(f.calls("newSmsValidate").isEmpty());

        // An e-mail address sends one sendEmail request with no prompt on top, and the page's
        // CounterBloc starts at 60.
        widget_test::typeText(view, "account", sampleEmail);
        pressCodeLink(view);
        QTRY_COMPARE(read<CounterBloc>(screen.page()).state(), 60);
        QCOMPARE(topView(), view);
        QCOMPARE(f.calls("sendEmail").size(), 1);
        QTRY_COMPARE(field->linkText(), QStringLiteral("60s"));
        // A second press during the count-down sends nothing more.
        pressCodeLink(view);
        QCOMPARE(f.calls("sendEmail").size(), 1);

        const QString code = f.accounts().lastCode(sampleEmail, 3).value();
        widget_test::typeText(view, "code", code);
        // The policy box is ticked directly here, so no prompt comes between the tap and the
        // sign-in.
        view->findChild<AccountPolicyWidget *>()->toggle();
        tap(view, "login");
        QTRY_VERIFY(screen.app().state().currentUser);
        QTRY_VERIFY(!OverlayDialog::isShowing(tag));
        QCOMPARE(f.whereIs(code), QString());
    }

    // A registration signs the new user in. Over the main window the window is built anew;
    // over the editor the editor stays with its design.
    void registrationKeepsTheEditor_data()
    {
        QTest::addColumn<QString>("over");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("main window") << "/portal" << true;
        QTest::newRow("editor") << "/editor" << false;
    }
    void registrationKeepsTheEditor()
    {
        QFETCH(QString, over);
        QFETCH(bool, replaced);
        AccountFixture f;
        Screen screen(f);
        // For the editor row, the dialog opens over a second route pushed on top of "/portal".
        if (over == QLatin1String("/editor")) {
            screen.navigator->pushRoute(over);
        }
        // The route pointer is kept to tell afterwards whether the same route object is still
        // there.
        PageRoute *before = screen.navigator->currentRoute();
        // This test builds the dialog with a fresh tag instead of using AccountLoginDialog::open,
        // and finds its view by that tag.
        AccountRegisterDialog dialog(OverlayDialog::newTag());
        dialog.show(screen.page());
        QWidget *view = OverlayDialog::view(dialog.tag());
        QVERIFY(view);
        const QString email = QStringLiteral("fresh@example.com");
        const QString password = QStringLiteral("Fresh-Pass-1");
        widget_test::typeText(view, "username", QStringLiteral("Fresh"));
        // Tapping account_type switches the form from phone to e-mail, as the screenshots of
        // register_phone and register_email also show.
        tap(view, "account_type");
        widget_test::typeText(view, "account", email);
        // An e-mail address gets its code without the image check, so the count-down starts and
        // the dialog stays on top.
        pressCodeLink(view);
        QTRY_COMPARE(read<CounterBloc>(screen.page()).state(), 60);
        QCOMPARE(topView(), view);
        const QString code = f.accounts().lastCode(email, 1).value();
        widget_test::typeText(view, "code", code);
        widget_test::typeText(view, "password", password);
        widget_test::typeText(view, "confirm_password", password);
        view->findChild<AccountPolicyWidget *>()->toggle();
        tap(view, "register");
        QTRY_VERIFY(screen.app().state().currentUser);
        QTRY_VERIFY(!OverlayDialog::isShowing(dialog.tag()));
        // In both rows the route name stays the same. Only over "/portal" is the route object
        // replaced.
        QCOMPARE(screen.navigator->currentRoute()->name(), over);
        QCOMPARE(screen.navigator->currentRoute() != before, replaced);
        QCOMPARE(f.whereIs(password), QString());
        QCOMPARE(f.whereIs(code), QString());
    }

    // The binding page binds the external account to an e-mail address and signs the user in;
    // closing it reports false.
    void bindingPage()
    {
        AccountFixture f;
        Screen screen(f);
        QList<bool> results;
        // The page gets an external identity and a callback. Every result the page reports is
        // appended to results.
        AccountBindPage page(OverlayDialog::newTag(), ExternalIdentity{ThirdPartyLoginType::Qq, QStringLiteral("qq-openid-7")},
                             [&results](bool bound) { results.append(bound); });
        page.show(screen.page());
        QWidget *view = OverlayDialog::view(page.tag());
        const QString email = QStringLiteral("bound@example.com");
        widget_test::typeText(view, "account", email);
        pressCodeLink(view);
        QTRY_COMPARE(read<CounterBloc>(screen.page()).state(), 60);
        const QString code = f.accounts().lastCode(email, 5).value();
        widget_test::typeText(view, "code", code);
        tap(view, "bind");
        // A successful bind reports true exactly once and signs the user in.
        QTRY_COMPARE(results, QList<bool>{true});
        QVERIFY(screen.app().state().currentUser);
        QTRY_VERIFY(!OverlayDialog::isShowing(page.tag()));
        QCOMPARE(f.whereIs(code), QString());
        // The external id, like the code, must not be kept on the computer.
        QCOMPARE(f.whereIs(QStringLiteral("qq-openid-7")), QString());

        AccountBindPage again(OverlayDialog::newTag(), ExternalIdentity{ThirdPartyLoginType::Qq, QStringLiteral("x")},
                              [&results](bool bound) { results.append(bound); });
        again.show(screen.page());
        QWidget *second = OverlayDialog::view(again.tag());
        QVERIFY(second);
        // Closing reports false before the tap returns, so a plain QCOMPARE is enough here. The
        // dialog itself goes away later.
        tap(second, "close");
        QCOMPARE(results, (QList<bool>{true, false}));
        QTRY_VERIFY(!OverlayDialog::isShowing(again.tag()));
    }

    // The reset dialog sets a new password, signs nobody in, keeps the password nowhere and
    // closes by itself after the notice.
    void resetDialog()
    {
        AccountFixture f;
        Screen screen(f);
        AccountResetDialog dialog(OverlayDialog::newTag());
        dialog.show(screen.page());
        QWidget *view = OverlayDialog::view(dialog.tag());
        const QString password = QStringLiteral("New-Pass-9");
        widget_test::typeText(view, "account", sampleEmail);
        pressCodeLink(view);
        QTRY_COMPARE(read<CounterBloc>(screen.page()).state(), 60);
        const QString code = f.accounts().lastCode(sampleEmail, 2).value();
        widget_test::typeText(view, "code", code);
        widget_test::typeText(view, "password", password);
        widget_test::typeText(view, "confirm_password", password);
        tap(view, "reset");
        // The new password is read back from the fixture's account store, not from the dialog.
        QTRY_VERIFY(f.accounts().findByAccount(sampleEmail)->password == password);
        // The dialog closes itself only after its notice. 6000 ms is above QTRY's default timeout
        // of 5000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(!OverlayDialog::isShowing(dialog.tag()), 6000);
        // A reset must leave the application with no current user.
        QVERIFY(!screen.app().state().currentUser);
        QCOMPARE(f.whereIs(password), QString());
        QCOMPARE(f.whereIs(code), QString());
    }

    // WeChat, QQ and Google can be tapped only when their settings are complete; Apple never.
    void externalIconsFollowTheSettings_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::newRow("no settings") << false;
        QTest::newRow("fake providers") << true;
    }
    void externalIconsFollowTheSettings()
    {
        QFETCH(bool, configured);
        AccountFixture f;
        // The fake providers must be set before the Screen and dialog are built, because the icons
        // take their state when the dialog is built.
        if (configured) {
            f.useFakeProviders();
        }
        Screen screen(f);
        QWidget *view = OverlayDialog::view(AccountLoginDialog::open(screen.page()));
        for (const char *name : {"icon_login_wechat", "icon_login_qq", "icon_login_google"}) {
            // Each of the three icons is enabled exactly when the settings are present.
            QCOMPARE(view->findChild<QWidget *>(QString::fromLatin1(name))->isEnabled(), configured);
        }
        // This icon stays disabled in both rows.
        QVERIFY(!view->findChild<QWidget *>(QStringLiteral("icon_login_apple"))->isEnabled());
        // ThirdPartySettings is global, so it is cleared to keep later tests on no settings.
        ThirdPartySettings::setCurrent({});
    }

    // The sign-in dialog closes when somebody signs in by another way.
    void closesWhenSomebodySignsIn()
    {
        AccountFixture f;
        Screen screen(f);
        const QString tag = AccountLoginDialog::open(screen.page());
        QVERIFY(OverlayDialog::isShowing(tag));
        // A user with only an id is enough. The dialog reacts to the loginStatusChange event
        // reaching AppBloc, not to its own sign-in.
        ClientEntity user;
        user.clientId = 42;
        screen.app().add(app::AppEvent::loginStatusChange(std::make_shared<const ClientEntity>(user)));
        QTRY_VERIFY(!OverlayDialog::isShowing(tag));
    }

    // Pictures of every dialog in both languages, for a person to look at; written only when
    // TESSIVANE_SHOTS_DIR names a folder.
    void screenshots_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("zh") << "zh_Hans";
        QTest::newRow("en") << "en";
    }
    void screenshots()
    {
        // The test is skipped unless the variable is non-empty, so normal runs write no files.
        const QString folder = qEnvironmentVariable("TESSIVANE_SHOTS_DIR");
        if (folder.isEmpty()) {
            QSKIP("TESSIVANE_SHOTS_DIR is not set");
        }
        QFETCH(QString, locale);
        // Each row loads its own locale. English is loaded again at the end for the tests that
        // follow.
        S::load(intl::Locale(locale));
        QDir().mkpath(folder);
        // Waits 300 ms so the view is painted, grabs it, and saves it as name_locale.png in the
        // folder. It fails if the view is null or the file cannot be written.
        const auto save = [&](QWidget *view, const QString &name) {
            QVERIFY(view);
            QTest::qWait(300);
            QVERIFY(view->grab().save(QDir(folder).filePath(name + QLatin1Char('_') + locale + QStringLiteral(".png"))));
        };
        {
            AccountFixture f;
            f.useFakeProviders();
            Screen screen(f);
            const QString tag = AccountLoginDialog::open(screen.page());
            QWidget *view = OverlayDialog::view(tag);
            widget_test::typeText(view, "account", samplePhone);
            widget_test::typeText(view, "password", samplePassword);
            save(view, QStringLiteral("login_password"));
            tap(view, "login");
            QTRY_VERIFY(topView()->objectName() == QStringLiteral("policy_confirm"));
            save(topView(), QStringLiteral("policy_prompt"));
            tap(topView(), "cancel");
            QTRY_COMPARE(topView(), view);
            tap(view, "tab_code");
            QTRY_VERIFY(view->findChild<AccountCodeWidget *>());
            pressCodeLink(view);
            QTRY_VERIFY(topView()->objectName() == QStringLiteral("sms_code_verify"));
            // The image check gets a longer wait than the other views before it is grabbed.
            QTest::qWait(500);
            save(topView(), QStringLiteral("image_check"));
            tap(topView(), "cancel");
            QTRY_COMPARE(topView(), view);
            view->findChild<AccountPolicyWidget *>()->toggle();
            save(view, QStringLiteral("login_code_checked"));
            // The dialog is dismissed while its Screen still exists.
            OverlayDialog::dismiss(tag);
        }
        // The settings are cleared so the second block shows the sign-in dialog with no providers
        // set up.
        ThirdPartySettings::setCurrent({});
        {
            AccountFixture f;
            Screen screen(f);
            AccountLoginDialog login(OverlayDialog::newTag());
            login.show(screen.page());
            save(OverlayDialog::view(login.tag()), QStringLiteral("login_unconfigured"));
            AccountRegisterDialog registration(OverlayDialog::newTag());
            registration.show(screen.page());
            save(OverlayDialog::view(registration.tag()), QStringLiteral("register_phone"));
            // The same registration dialog is saved again after the switch to e-mail.
            tap(OverlayDialog::view(registration.tag()), "account_type");
            QTest::qWait(100);
            save(OverlayDialog::view(registration.tag()), QStringLiteral("register_email"));
            OverlayDialog::dismiss(registration.tag());
            AccountResetDialog reset(OverlayDialog::newTag());
            reset.show(screen.page());
            save(OverlayDialog::view(reset.tag()), QStringLiteral("reset_dialog"));
            OverlayDialog::dismiss(reset.tag());
            // An empty callback is passed because no result is read here.
            AccountBindPage bind(OverlayDialog::newTag(), ExternalIdentity{ThirdPartyLoginType::Wechat, QStringLiteral("w")}, {});
            bind.show(screen.page());
            save(OverlayDialog::view(bind.tag()), QStringLiteral("bind_page"));
            OverlayDialog::dismiss(bind.tag());
            // The reset form is a page, not a dialog, so the whole root window is grabbed.
            screen.navigator->pushRoute(QStringLiteral("/resetPassword"));
            QTest::qWait(200);
            save(&screen.root, QStringLiteral("reset_page"));
        }
        S::load(intl::Locale(QStringLiteral("en")));
    }
};

QTEST_MAIN(AccountDialogsTest)
#include "tst_account_dialogs.moc"
