/*
 * Exercises the account state machines without widgets. Each test makes a bloc with makeBloc on
 * the fixture's repository and hooks, feeds it field events in order, fires the submit event, and
 * checks the results. It checks the bloc's state, the notices the hooks record, the requests the
 * fake service received, and the login id kept by CacheUtil. Validation tests compare the state
 * before and after submitting and expect no request, so a failed check must change nothing and
 * send nothing. Tests that need intermediate states listen on the fixture's route, which is how
 * progress texts and cleared messages are caught.
 */
#include "account_fixture.h"

#include <feature/account/bind/account_bind_bloc.h>
#include <feature/account/register/account_register_bloc.h>
#include <feature/account/reset/account_reset_bloc.h>
#include <generated/l10n.h>
#include <model/local/cache_util.h>

#include <QDebug>
#include <QTest>

using namespace tessivane;
using namespace tessivane::test;
using fake::FakeReply;

namespace {

/// The fields of a registration or reset form, typed in order; empty ones stay empty.
struct Form
{
    // The data rows fill Form by position, so the field order is username, account, code,
    // password, confirmation, agree and type.
    QString username;
    QString account;
    QString code;
    QString password;
    QString confirm;
    // By default the policy is agreed and the type is phone, so a row changes only what it breaks.
    bool agree = true;
    AccountType type = AccountType::Phone;
};

} // namespace

// Registers Form as a metatype so it can serve as a QTest data column.
Q_DECLARE_METATYPE(Form)

class AccountFormsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // English is loaded because every notice is compared as English text.
    void initTestCase() { S::load(intl::Locale(QStringLiteral("en"))); }

    // Registration checks in their order; the first that fails shows its notice and nothing
    // is sent. A user name of blanks passes.
    void registrationChecks_data()
    {
        QTest::addColumn<Form>("form");
        QTest::addColumn<QString>("notice");
        // This form passes every check. Each row starts from a copy of it.
        const Form full{"ann", "13900000000", "123456", "pw-1", "pw-1", true, AccountType::Phone};
        auto with = [&full](auto change) {
            Form f = full;
            change(f);
            return f;
        };
        // Emptying every field makes the user name the first check to fail.
        QTest::newRow("no user name") << with([](Form &f) { f = Form{}; })
                                      << "Please enter your username";
        // The code is cleared too, yet the notice is about the phone number, so only the first
        // failing check is reported.
        QTest::newRow("no phone") << with([](Form &f) { f.account.clear(); f.code.clear(); })
                                  << "Please enter your phone number";
        // With the type switched to e-mail, an empty account asks for an e-mail address instead of
        // a phone number.
        QTest::newRow("no e-mail") << with([](Form &f) { f.account.clear(); f.type = AccountType::Email; })
                                   << "Please enter your email";
        QTest::newRow("no code") << with([](Form &f) { f.code.clear(); f.password.clear(); })
                                 << "Please enter the verification code";
        QTest::newRow("no password") << with([](Form &f) { f.password.clear(); })
                                     << "Please set a password";
        // The policy is also unticked here, yet the confirmation notice wins, so the policy is
        // checked after the passwords.
        QTest::newRow("no confirmation") << with([](Form &f) { f.confirm.clear(); f.agree = false; })
                                         << "Please confirm your password";
        // Passwords are compared without trimming: "pw-1" and "pw-1 " differ.
        QTest::newRow("passwords differ by a trailing blank")
            << with([](Form &f) { f.confirm = f.password + " "; f.agree = false; })
            << "Passwords are inconsistent";
        // A user name of three blanks passes the user name check, and the policy is the only
        // failure left.
        QTest::newRow("policy unticked, last")
            << with([](Form &f) { f.agree = false; f.username = "   "; })
            << "Please read and agree to Service Agreement and Privacy Policy first";
    }
    void registrationChecks()
    {
        QFETCH(Form, form);
        QFETCH(QString, notice);
        AccountFixture f;
        auto bloc = makeBloc<AccountRegisterBloc>(f.repository, f.hooks());
        // The type is set first so the account check asks for the matching kind of account.
        bloc->add(account::AccountRegisterEvent::accountTypeChange(form.type));
        bloc->add(account::AccountRegisterEvent::usernameChange(form.username));
        bloc->add(account::AccountRegisterEvent::accountChange(form.account));
        bloc->add(account::AccountRegisterEvent::codeChange(form.code));
        bloc->add(account::AccountRegisterEvent::passwordChange(form.password));
        bloc->add(account::AccountRegisterEvent::confirmPasswordChange(form.confirm));
        bloc->add(account::AccountRegisterEvent::agreePolicyChange(form.agree));
        // The state is taken just before submitting, so any change the submit makes shows up in
        // the comparison.
        const account::AccountRegisterState before = bloc->state();
        bloc->add(account::AccountRegisterEvent::registerEvent());
        // There must be exactly one notice, recorded by the fixture with a "warn: " prefix.
        QCOMPARE(f.notices, QStringList{"warn: " + notice});
        QCOMPARE(bloc->state(), before);
        // The 20 ms wait gives any asynchronous request time to reach the fake service.
        QTest::qWait(20);
        QVERIFY(f.backend.service().requests().isEmpty());
    }

    // A whole registration: a code by e-mail, then registering with progress texts, then the
    // new user is saved and signed in. Neither the password nor the code is kept anywhere.
    void registrationSignsTheNewUserIn()
    {
        AccountFixture f;
        auto bloc = makeBloc<AccountRegisterBloc>(f.repository, f.hooks());
        QStringList progress;
        // The listener records each new loading text in order and skips repeats of the last one.
        bloc->listen(f.route.get(), [&](const account::AccountRegisterState &, const account::AccountRegisterState &s) {
            if (s.loadingMsg && (progress.isEmpty() || progress.last() != *s.loadingMsg)) {
                progress.append(*s.loadingMsg);
            }
        });
        const QString email = QStringLiteral("fresh@example.com");
        const QString password = QStringLiteral("Fresh-Pass-1");
        bloc->add(account::AccountRegisterEvent::accountTypeChange(AccountType::Email));
        bloc->add(account::AccountRegisterEvent::accountChange(email));
        bloc->add(account::AccountRegisterEvent::sendCode(f.route.get()));
        // The count-down reaching 60 marks that the code was sent.
        QTRY_COMPARE(f.countdown(), 60);
        const QString code = f.accounts().lastCode(email, 1).value();
        bloc->add(account::AccountRegisterEvent::usernameChange(QStringLiteral("Fresh")));
        bloc->add(account::AccountRegisterEvent::codeChange(code));
        bloc->add(account::AccountRegisterEvent::passwordChange(password));
        bloc->add(account::AccountRegisterEvent::confirmPasswordChange(password));
        bloc->add(account::AccountRegisterEvent::agreePolicyChange(true));
        bloc->add(account::AccountRegisterEvent::registerEvent());
        QTRY_VERIFY(bloc->state().loginClient);
        // Registering comes first, then saving the new user, and each text is shown once.
        QCOMPARE(progress, (QStringList{"Registering", "Saving"}));
        QVERIFY(!bloc->state().loadingMsg);
        QCOMPARE(bloc->state().loginClient->username, QStringLiteral("Fresh"));
        // The signed-in user's id is what CacheUtil keeps as the login client.
        QCOMPARE(CacheUtil::getLoginClientId(), std::optional(bloc->state().loginClient->clientId));
        QCOMPARE(f.whereIs(password), QString());
        QCOMPARE(f.whereIs(code), QString());
    }

    void registrationRefusedShowsTheServiceText()
    {
        AccountFixture f;
        auto bloc = makeBloc<AccountRegisterBloc>(f.repository, f.hooks());
        bloc->add(account::AccountRegisterEvent::usernameChange("ann"));
        bloc->add(account::AccountRegisterEvent::accountChange("13800000000")); // the sample user's
        bloc->add(account::AccountRegisterEvent::codeChange("000000"));
        bloc->add(account::AccountRegisterEvent::passwordChange("x"));
        bloc->add(account::AccountRegisterEvent::confirmPasswordChange("x"));
        bloc->add(account::AccountRegisterEvent::agreePolicyChange(true));
        bloc->add(account::AccountRegisterEvent::registerEvent());
        // The refusal comes from the service and is shown with the service's own text.
        QTRY_COMPARE(bloc->state().errorMsg, std::optional<QString>("This account is already registered"));
        QVERIFY(!bloc->state().loadingMsg);
        QVERIFY(!bloc->state().loginClient);
        QCOMPARE(CacheUtil::getLoginClientId(), std::nullopt);
        // The same refusal again is shown again: the attempt clears the text first.
        bool cleared = false;
        // The listener is attached only after the first refusal, so it sees just the second
        // attempt.
        bloc->listen(f.route.get(), [&](const account::AccountRegisterState &, const account::AccountRegisterState &s) {
            cleared = cleared || !s.errorMsg;
        });
        bloc->add(account::AccountRegisterEvent::registerEvent());
        // A plain QVERIFY suffices: the cleared state is emitted while add runs, before any reply
        // comes back.
        QVERIFY(cleared);
        QTRY_VERIFY(bloc->state().errorMsg.has_value());
    }

    void resetChecks_data()
    {
        QTest::addColumn<Form>("form");
        QTest::addColumn<QString>("notice");
        // The reset form asks for an account without a kind. The user name and agree fields are
        // not used.
        QTest::newRow("no account") << Form{{}, "", "1", "p", "p"} << "Please enter your account";
        QTest::newRow("no code") << Form{{}, "a@b.cd", "", "p", "p"}
                                 << "Please enter the verification code";
        QTest::newRow("no password") << Form{{}, "a@b.cd", "1", "", "p"} << "Please set a password";
        QTest::newRow("no confirmation") << Form{{}, "a@b.cd", "1", "p", ""}
                                         << "Please confirm your password";
        // As in registration, the trailing blank is not trimmed, so the passwords differ.
        QTest::newRow("differ by a trailing blank") << Form{{}, "a@b.cd", "1", "p", "p "}
                                                    << "Passwords are inconsistent";
    }
    void resetChecks()
    {
        QFETCH(Form, form);
        QFETCH(QString, notice);
        AccountFixture f;
        auto bloc = makeBloc<AccountResetBloc>(f.repository, f.hooks());
        bloc->add(account::AccountResetEvent::accountChange(form.account));
        bloc->add(account::AccountResetEvent::codeChange(form.code));
        bloc->add(account::AccountResetEvent::passwordChange(form.password));
        bloc->add(account::AccountResetEvent::confirmPasswordChange(form.confirm));
        const account::AccountResetState before = bloc->state();
        bloc->add(account::AccountResetEvent::resetPassword());
        QCOMPARE(f.notices, QStringList{"warn: " + notice});
        QCOMPARE(bloc->state(), before);
        QTest::qWait(20);
        QVERIFY(f.backend.service().requests().isEmpty());
    }

    // A reset by phone: the image check's answer goes with the code request, the new password
    // then signs in; nothing is stored locally. A second reset over the same route shows its
    // success again.
    void resetByPhone()
    {
        AccountFixture f;
        auto bloc = makeBloc<AccountResetBloc>(f.repository, f.hooks());
        const QString phone = QStringLiteral("13800000000");
        // The image check's session and answer come from the fixture and go with the code request.
        const auto [session, answer] = f.accounts().newCheck();
        bloc->add(account::AccountResetEvent::accountChange(phone));
        bloc->add(account::AccountResetEvent::sendCode(f.route.get(), answer, session));
        QTRY_COMPARE(f.countdown(), 60);
        const QString code = f.accounts().lastCode(phone, 2).value();
        bloc->add(account::AccountResetEvent::codeChange(code));
        bloc->add(account::AccountResetEvent::passwordChange("New-Pass-9"));
        bloc->add(account::AccountResetEvent::confirmPasswordChange("New-Pass-9"));
        bloc->add(account::AccountResetEvent::resetPassword());
        QTRY_VERIFY(bloc->state().resetSuccess);
        // The check reads the body of the first recorded password change request.
        const auto sent = f.calls("newEditUserPwd").first().json;
        // Phone resets send accountType 1 as a JSON number, not as a string.
        QCOMPARE(sent.value("accountType").toInt(), 1);
        QVERIFY(sent.value("accountType").isDouble());
        // toString("x") returns "x" only when the value is not a string. An empty result therefore
        // means the body carries "email" as an empty string.
        QCOMPARE(sent.value("email").toString("x"), QString());
        QCOMPARE(f.accounts().users().first().password, QStringLiteral("New-Pass-9"));
        // A reset leaves no login client in the cache.
        QCOMPARE(CacheUtil::getLoginClientId(), std::nullopt);
        QCOMPARE(f.whereIs("New-Pass-9"), QString());

        bool cleared = false;
        bloc->listen(f.route.get(), [&](const account::AccountResetState &, const account::AccountResetState &s) {
            cleared = cleared || !s.resetSuccess;
        });
        // A fresh code is issued so that the second reset succeeds.
        const QString second = f.accounts().issueCode(phone, 2);
        bloc->add(account::AccountResetEvent::codeChange(second));
        bloc->add(account::AccountResetEvent::resetPassword());
        // The earlier success is cleared while add runs, so the second success is a new state.
        QVERIFY(cleared);
        QTRY_VERIFY(bloc->state().resetSuccess);
    }

    void resetRefusedShowsTheServiceText()
    {
        AccountFixture f;
        auto bloc = makeBloc<AccountResetBloc>(f.repository, f.hooks());
        bloc->add(account::AccountResetEvent::accountChange("sample@example.com"));
        bloc->add(account::AccountResetEvent::codeChange("999999"));
        bloc->add(account::AccountResetEvent::passwordChange("a"));
        bloc->add(account::AccountResetEvent::confirmPasswordChange("a"));
        bloc->add(account::AccountResetEvent::resetPassword());
        QTRY_COMPARE(bloc->state().errorMsg, std::optional<QString>("Wrong or expired verification code"));
        QVERIFY(!bloc->state().resetSuccess);
        // A reset for an e-mail address sends accountType 2.
        QCOMPARE(f.calls("newEditUserPwd").first().json.value("accountType").toInt(), 2);
    }

    // Binding sends what was typed, even nothing; the service's refusal is shown, and the
    // page stays for a retry.
    void bindingWithEmptyFieldsShowsTheServiceText()
    {
        AccountFixture f;
        auto bloc = makeBloc<AccountBindBloc>(f.repository, f.hooks());
        // The bind goes to the service with the account and code fields still empty.
        bloc->add(account::AccountBindEvent::bind({ThirdPartyLoginType::Qq, "OPENID"}));
        QTRY_VERIFY(bloc->state().errorMsg.has_value());
        QCOMPARE(f.calls("bindThirdAccount").size(), 1);
        // No bind state means the page stays for a retry.
        QVERIFY(!bloc->state().bindState);
    }

    // A failed code request for binding is an error notice, not the tip dialog.
    void bindingCodeFailureIsANotice()
    {
        AccountFixture f;
        // The next sendEmail reply is queued as a 400 envelope carrying the service text.
        f.backend.service().queueAccountReply("sendEmail", FakeReply::envelope(400, "Too many codes"));
        auto bloc = makeBloc<AccountBindBloc>(f.repository, f.hooks());
        // With no account, the bloc warns locally and sends nothing.
        bloc->add(account::AccountBindEvent::sendCode({}, {}, f.route.get()));
        QCOMPARE(f.notices, QStringList{"warn: Please enter your phone number/email"});
        bloc->add(account::AccountBindEvent::accountChange("ab@cd.ef"));
        bloc->add(account::AccountBindEvent::sendCode({}, {}, f.route.get()));
        QTRY_COMPARE(f.notices.size(), 2);
        // The failure is shown as an error notice with the service's text, and the bloc's errorMsg
        // stays empty.
        QCOMPARE(f.notices.last(), QStringLiteral("error: Too many codes"));
        QVERIFY(!bloc->state().errorMsg);
        // The count-down never starts when the code request fails.
        QCOMPARE(f.countdown(), 0);
    }

    // A save that fails after the service bound the account signs nobody in: the page shows
    // the error and stays.
    void bindingSaveFailureSignsNobodyIn()
    {
        AccountFixture f;
        // The local user store is made to fail, while the service still accepts the bind with a
        // valid code.
        f.breakUserStore();
        auto bloc = makeBloc<AccountBindBloc>(f.repository, f.hooks());
        const QString email = QStringLiteral("b@example.com");
        bloc->add(account::AccountBindEvent::accountChange(email));
        bloc->add(account::AccountBindEvent::codeChange(f.accounts().issueCode(email, 5)));
        bloc->add(account::AccountBindEvent::bind({ThirdPartyLoginType::Google, "G-1"}));
        QTRY_VERIFY(bloc->state().errorMsg.has_value());
        QVERIFY(!bloc->state().bindState);
        // The failed save leaves no login client in the cache.
        QCOMPARE(CacheUtil::getLoginClientId(), std::nullopt);
    }

    void logLinesLeaveSecretsOut()
    {
        account::AccountRegisterState registration;
        registration.password = "Reg-Secret";
        registration.confirmPassword = "Reg-Secret";
        registration.code = "481516";
        account::AccountResetState reset;
        reset.password = "Reset-Secret";
        reset.msgCode = "234234";
        account::AccountBindState bind;
        bind.code = "777111";
        QString text;
        // The three states are streamed into one string. Each secret must be absent from it, and
        // the secret's name is the failure message.
        QDebug(&text) << registration << reset << bind;
        for (const char *secret : {"Reg-Secret", "481516", "Reset-Secret", "234234", "777111"}) {
            QVERIFY2(!text.contains(QLatin1String(secret)), secret);
        }
    }
};

QTEST_MAIN(AccountFormsTest)
#include "tst_account_forms.moc"
