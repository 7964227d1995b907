// The account page and its dialogs in the running application against the fake web service:
// the cancellation that leaves nothing of the account behind, the dialogs that start empty,
// the code link by account kind, the industry list and the nickname.

#include "../portal/portal_app_fixture.h"
#include "account_fixture.h"
#include "await_task.h"

#include <feature/account/code/account_sms_code_verify_page.h>
#include <feature/account/user/account_logout_dialog.h>
#include <feature/account/user/account_user_bloc.h>
#include <feature/account/user/account_user_page.h>
#include <feature/account/widget/account_dialog_kit.h>
#include <feature/account/widget/account_fields.h>
#include <feature/portal/portal_bloc.h>
#include <feature/portal/portal_user_box.h>
#include <model/sql/sql_password.h>
#include <generated/l10n.h>
#include <model/local/cache_util.h>
#include <model/local/local_client_store.h>
#include <model/repository/client_repository.h>
#include <widget/dialog_panel.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace tessivane;
using namespace tessivane::test;
using fake::FakeReply;

namespace {


void tapChild(QWidget *view, const char *name)
{
    QVERIFY(view != nullptr);
    widget_test::click(view->findChild<QWidget *>(QString::fromLatin1(name)));
}

zuno::editor::DataSource mysqlConnection(const QString &host)
{
    zuno::editor::DataSource source;
    source.type = zuno::editor::TextDataSourceType::Sql;
    source.tableName = QStringLiteral("items");
    source.connectionStr = QStringLiteral("Data Source=%1;Database=shop;User id=reader;port=3306;Connect Timeout=10").arg(host);
    return source;
}

} // namespace

class AccountUserDialogsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PortalAppFixture> m_fixture;
    QStringList m_notices;
    PortalAppFixture &f() { return *m_fixture; }

    QList<fake::RecordedRequest> calls(const QString &fun)
    {
        QList<fake::RecordedRequest> out;
        for (const fake::RecordedRequest &r : f().service().requests()) {
            if (r.fun == fun) {
                out.append(r);
            }
        }
        return out;
    }

    /// The application signed in as the sample user, on the account page once it has loaded.
    AccountUserPage *openPage()
    {
        f().start();
        f().signIn(f().sampleUser());
        portal::PortalEvent::changePortalType(PortalType::User).send(f().page());
        auto *page = qobject_cast<AccountUserPage *>(f().page()->content());
        if (page == nullptr) {
            return nullptr;
        }
        const AccountUserBloc &bloc = read<AccountUserBloc>(page);
        (void)QTest::qWaitFor([&bloc] { return bloc.state().tradeName == QLatin1String("Retail") && !bloc.state().loadingMsg; }, 5000);
        return page;
    }

    AccountUserBloc &bloc() { return read<AccountUserBloc>(f().page()); }

private Q_SLOTS:
    void initTestCase()
    {
        S::load(intl::Locale(QStringLiteral("en")));
        Navigator::setAnimationsEnabled(false);
    }
    void init()
    {
        m_notices.clear();
        AccountHooks hooks;
        hooks.notice = [this](NoticeKind kind, const QString &text) {
            m_notices.append((kind == NoticeKind::Warn ? QStringLiteral("warn: ") : QStringLiteral("notice: ")) + text);
        };
        hooks.pickImage = [] { return std::optional<QString>(); };
        setApplicationAccountHooksForTesting(hooks);
        m_fixture = std::make_unique<PortalAppFixture>();
        f().service().addSampleRoutes();
    }
    void cleanup()
    {
        m_fixture.reset();
        setApplicationAccountHooksForTesting(std::nullopt);
        sql::setPasswordStore(nullptr);
    }

    // Cancelling the account through the page: the question, the dialog, a code by e-mail,
    // Confirm. Nobody is signed in afterwards, the main window is a new one, and nothing of the
    // account stays on this computer: its record and token, the saved sign-in, its saved
    // database connections and their passwords. Another user's connections stay.
    void cancellationLeavesNothing()
    {
        const fake::AccountSamples::User &sample = fake::AccountSamples::of(f().service())->users().first();
        const qint64 id = sample.id;
        sql::setPasswordStore(f().credentials);
        CacheUtil::setLoginClientId(77);
        CacheUtil::setCurrentUserConnectSql({mysqlConnection("other.example")});
        CacheUtil::setLoginClientId(id);
        CacheUtil::setCurrentUserConnectSql({mysqlConnection("db.example")});
        sql::DataBaseModel saved = sql::DataBaseModel::fromConnectionString(mysqlConnection("db.example").connectionStr);
        saved.password = QStringLiteral("mysql-secret");
        test::await(sql::savePassword(saved));

        AccountUserPage *page = openPage();
        QVERIFY(page);
        auto user = std::make_shared<ClientEntity>(*f().sampleUser());
        test::await(read<ClientRepository>(page).saveClient(*user));
        QCOMPARE(test::await(read<ClientRepository>(page).getLocalClientList()).size(), 1);
        PortalPage *portal = f().page();

        tapChild(page, "cancel_account");
        QTRY_COMPARE(widget_test::topView()->objectName(), QStringLiteral("hint_confirm_dialog"));
        tapChild(widget_test::topView(), "action");
        QTRY_COMPARE(widget_test::topView()->objectName(), QStringLiteral("account_logout_dialog"));
        QVERIFY(!bloc().state().isShowLogoutDialog);
        QWidget *dialog = widget_test::topView();
        QCOMPARE(widget_test::editorIn(dialog, "account")->text(), QStringLiteral("13800000000"));
        widget_test::typeText(dialog, "account", sampleEmail);
        dialog->findChild<AccountCodeWidget *>()->pressGetCode();
        auto *samples = fake::AccountSamples::of(f().service());
        QTRY_VERIFY(samples->lastCode(sampleEmail, 4).has_value());
        widget_test::typeText(dialog, "code", *samples->lastCode(sampleEmail, 4));
        tapChild(dialog, "confirm");

        QTRY_VERIFY(f().page() != nullptr && f().page() != portal);
        QVERIFY(!f().appBloc().state().currentUser);
        QCOMPARE(f().app->navigator()->routes().size(), 1);
        QVERIFY(OverlayDialog::openTags().isEmpty());
        QVERIFY(m_notices.contains("notice: Logout successful"));
        QCOMPARE(CacheUtil::getLoginClientId(), std::nullopt);
        QVERIFY(test::await(read<ClientRepository>(f().page()).getLocalClientList()).isEmpty());
        QCOMPARE(test::await(f().credentials->readSecret(LocalClientStore::tokenService(), QString::number(id))), std::nullopt);
        QCOMPARE(test::await(sql::passwordFor(sql::DataBaseModel::fromConnectionString(mysqlConnection("db.example").connectionStr))),
                 QString());
        QCOMPARE(CacheUtil::getCurrentUserConnectSql(), QList<zuno::editor::DataSource>());
        CacheUtil::setLoginClientId(77);
        QCOMPARE(CacheUtil::getCurrentUserConnectSql().size(), 1);
        QCOMPARE(samples->findByAccount(sampleEmail), nullptr);
    }

    // A refused cancellation keeps the dialog open and cancels nothing.
    void refusedCancellationKeepsTheDialog()
    {
        AccountUserPage *page = openPage();
        QVERIFY(page);
        AccountLogoutDialog dialog(OverlayDialog::newTag());
        dialog.show(page);
        QWidget *view = OverlayDialog::view(dialog.tag());
        widget_test::typeText(view, "code", "000000");
        tapChild(view, "confirm");
        QTRY_COMPARE(calls("accountLogout").size(), 1);
        QTRY_VERIFY(m_notices.contains("warn: Wrong or expired verification code"));
        QVERIFY(OverlayDialog::isShowing(dialog.tag()));
        QVERIFY(f().appBloc().state().currentUser);
    }

    // A dialog opened again starts with an empty code and empty passwords, whatever the last
    // one held: Save with only a new code asks for the password, Confirm without a code asks
    // for the code, and neither sends anything.
    void dialogsStartEmpty_data()
    {
        QTest::addColumn<QString>("modify");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("fun");
        QTest::newRow("password") << "modify_password" << "account_password_dialog" << "save"
                                  << "warn: Please set a new password" << "newEditUserPwd";
        QTest::newRow("cancellation") << "" << "account_logout_dialog" << "confirm"
                                      << "warn: Please enter the verification code" << "accountLogout";
    }
    void dialogsStartEmpty()
    {
        QFETCH(QString, modify);
        QFETCH(QString, dialog);
        QFETCH(QString, action);
        QFETCH(QString, warning);
        QFETCH(QString, fun);
        AccountUserPage *page = openPage();
        QVERIFY(page);
        // The dialog on top once it has opened (the caller compares its name).
        const auto open = [&]() -> QWidget * {
            if (modify.isEmpty()) {
                AccountLogoutDialog(OverlayDialog::newTag()).show(page);
            } else {
                widget_test::click(page->findChild<QWidget *>(modify));
            }
            (void)QTest::qWaitFor([&] { return widget_test::topView() && widget_test::topView()->objectName() == dialog; });
            return widget_test::topView();
        };
        QWidget *first = open();
        QVERIFY(first && first->objectName() == dialog);
        widget_test::typeText(first, "code", "123456");
        if (modify == QLatin1String("modify_password")) {
            widget_test::typeText(first, "new_password", "Secret-1");
            widget_test::typeText(first, "confirm_password", "Secret-1");
        }
        tapChild(first, "cancel");
        QTRY_VERIFY(widget_test::topView() == nullptr);
        QWidget *second = open();
        QVERIFY(second && second->objectName() == dialog);
        QCOMPARE(widget_test::editorIn(second, "code")->text(), QString());
        if (modify == QLatin1String("modify_password")) {
            widget_test::typeText(second, "code", "654321");
        }
        m_notices.clear();
        tapChild(second, qPrintable(action));
        QTRY_VERIFY2(m_notices.contains(warning), qPrintable(m_notices.join(" | ")));
        QTest::qWait(100);
        QVERIFY(calls(fun).isEmpty());
        QCOMPARE(bloc().state().newPassword, QString());
    }

    // The code link: an empty account warns, an e-mail address gets its code at once, a phone
    // number first passes the image check, and a cancelled check sends nothing.
    void codeLink_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("fun");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("e-mail") << sampleEmail << "sendEmail";
        QTest::newRow("phone, check cancelled") << "13800000000" << "check";
    }
    void codeLink()
    {
        QFETCH(QString, account);
        QFETCH(QString, fun);
        AccountUserPage *page = openPage();
        QVERIFY(page);
        tapChild(page, "modify_password");
        QWidget *dialog = widget_test::topView();
        widget_test::typeText(dialog, "account", account);
        QCOMPARE(bloc().state().account, account);
        dialog->findChild<AccountCodeWidget *>()->pressGetCode();
        if (fun.isEmpty()) {
            QTest::qWait(100);
            QCOMPARE(widget_test::topView(), dialog);
            QVERIFY(calls("sendEmail").isEmpty() && calls("newSmsValidate").isEmpty());
            return;
        }
        if (fun == QLatin1String("sendEmail")) {
            QTRY_COMPARE(calls("sendEmail").size(), 1);
            QCOMPARE(widget_test::topView(), dialog);
            QVERIFY(calls("getCodeVerify").isEmpty());
            QTRY_VERIFY(m_notices.contains("notice: Send the verification code successfully"));
            return;
        }
        QTRY_COMPARE(widget_test::topView()->objectName(), QStringLiteral("sms_code_verify"));
        tapChild(widget_test::topView(), "cancel");
        QTRY_COMPARE(widget_test::topView(), dialog);
        QTest::qWait(100);
        QVERIFY(calls("newSmsValidate").isEmpty());
    }

    // The industry dialog: the list opens from the box; a click beside the dialog closes only
    // the list; the entry that takes an own text shows its field, which must be filled to save.
    void industryDialog()
    {
        AccountUserPage *page = openPage();
        QVERIFY(page);
        // The page opens with no shown value selected in a focus frame.
        const auto *focused = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(!focused || !focused->isReadOnly());
        tapChild(page, "modify_trade");
        QWidget *dialog = widget_test::topView();
        const QString tag = OverlayDialog::openTags().last();
        QWidget *list = dialog->findChild<QWidget *>("trade_list");
        QVERIFY(!list->isVisible());
        QVERIFY(!dialog->findChild<QWidget *>("own_trade")->isVisible());
        QTest::mousePress(dialog->findChild<QWidget *>("trade_select"), Qt::LeftButton);
        QTRY_VERIFY(list->isVisible());
        // The open list lies whole inside the dialog, not cut at its lower edge.
        QVERIFY(list->geometry().bottom() < dialog->height() - DialogPanel::kShadow);
        widget_test::clickMask(tag);
        QTRY_VERIFY(!list->isVisible());
        QVERIFY(OverlayDialog::isShowing(tag));

        QTest::mousePress(dialog->findChild<QWidget *>("trade_select"), Qt::LeftButton);
        QTRY_VERIFY(list->isVisible());
        auto *rows = list->findChild<QWidget *>("trade_rows");
        const int other = int(bloc().state().tradeDataList.size()) - 1;
        QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(20, other * 25 + 12));
        QTRY_COMPARE(bloc().state().selectTradeIndex, other);
        QTRY_VERIFY(!list->isVisible());
        QVERIFY(dialog->findChild<QWidget *>("own_trade")->isVisible());
        // A background call of the signed-in window may warn on its own at any time; only the
        // warning this save gives is looked for.
        m_notices.clear();
        tapChild(dialog, "save");
        QTRY_VERIFY2(m_notices.contains("warn: Please enter your industry"), qPrintable(m_notices.join(" | ")));
        QVERIFY(OverlayDialog::isShowing(tag));
        widget_test::typeText(dialog, "own_trade", "Bakery");
        tapChild(dialog, "save");
        QTRY_VERIFY(!OverlayDialog::isShowing(tag));
        QTRY_COMPARE(calls("editQvUserInfo").size(), 1);
        QCOMPARE(calls("editQvUserInfo").first().json.value("custom_trade").toString(), QStringLiteral("Bakery"));
        QTRY_VERIFY(page->findChild<QWidget *>("own_trade")->isVisible());
        QCOMPARE(widget_test::editorIn(page, "own_trade")->text(), QStringLiteral("Bakery"));
        QCOMPARE(widget_test::editorIn(page, "trade")->text(), QStringLiteral("Other"));
    }

    // The nickname dialog saves the profile's nickname when nothing is typed; a new one shows
    // on the page and in the main window's user box.
    void nickname()
    {
        AccountUserPage *page = openPage();
        QVERIFY(page);
        auto *shown = page->findChild<AccountUserNicknameWidget *>();
        QCOMPARE(shown->text(), QStringLiteral("Label Fan"));
        QCOMPARE(shown->counterText(), QStringLiteral("9/16"));
        tapChild(page, "modify_nickname");
        QWidget *dialog = widget_test::topView();
        QCOMPARE(widget_test::editorIn(dialog, "nickname")->text(), QStringLiteral("Label Fan"));
        tapChild(dialog, "save");
        QTRY_COMPARE(calls("editQvUserInfo").size(), 1);
        QCOMPARE(calls("editQvUserInfo").first().json.value("nickname").toString(), QStringLiteral("Label Fan"));

        tapChild(page, "modify_nickname");
        dialog = widget_test::topView();
        widget_test::typeText(dialog, "nickname", "A name of twenty long");
        tapChild(dialog, "save");
        QTRY_COMPARE(shown->text(), QStringLiteral("A name of twenty long"));
        QCOMPARE(shown->counterText(), QStringLiteral("21/16"));
        QTRY_COMPARE(f().page()->userBox()->name(), QStringLiteral("A name of twenty long"));
    }
};

QTEST_MAIN(AccountUserDialogsTest)
#include "tst_account_user_dialogs.moc"
