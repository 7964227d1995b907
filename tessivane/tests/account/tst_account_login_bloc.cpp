/*
 * Drives the sign-in state machine against the fixture's fake service and checks its state, the
 * notices it raises, the requests that reach the service and what the cache and local store keep.
 * Most tests build an AccountFixture, wrap an AccountLoginBloc in Login, send events in the order
 * a page would, and compare the resulting state. The covered paths are the order of the input
 * checks, the policy prompt, password and code sign-in, retries after a refusal, code requests and
 * the count-down, a failing user store, and a debug line that omits secrets.
 */
#include "account_fixture.h"
#include "await_task.h"

#include <feature/account/login/account_login_bloc.h>
#include <generated/l10n.h>
#include <log_util/log_util.h>
#include <model/local/cache_util.h>

#include <QDebug>
#include <QJsonObject>
#include <QTest>

using namespace tessivane;
using namespace tessivane::test;
using fake::FakeReply;

namespace {

/// A sign-in state machine of the fixture's route, with every state it emits kept.
struct Login
{
    // The bloc gets the fixture's repository and hooks. The listener on the fixture's route object
    // appends the new state of each change and ignores the previous one.
    explicit Login(AccountFixture &f)
        : bloc(makeBloc<AccountLoginBloc>(f.repository, f.hooks()))
    {
        bloc->listen(f.route.get(), [this](const account::AccountLoginState &, const account::AccountLoginState &s) {
            states.append(s);
        });
    }
    void add(account::AccountLoginEvent event) { bloc->add(std::move(event)); }
    const account::AccountLoginState &state() const { return bloc->state(); }

    // Shared ownership, as returned by makeBloc.
    std::shared_ptr<AccountLoginBloc> bloc;
    // Tests clear this before a step so that its size counts only the states that step emitted.
    QList<account::AccountLoginState> states;
};

} // namespace

class AccountLoginBlocTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // English strings are loaded once, so notices and messages compare against English text.
    void initTestCase() { S::load(intl::Locale(QStringLiteral("en"))); }

    // The checks of a sign-in, in their order: each row is the first that fails.
    void signInChecks_data()
    {
        // prompt is the expected showPolicyConfirm, notice the notices joined by newlines, and fun
        // the name of the one expected request; an empty fun means no request at all.
        QTest::addColumn<bool>("policyChecked");
        QTest::addColumn<QString>("account");
        QTest::addColumn<account::LoginType>("tab");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("fun");

        // Both unticked rows expect the prompt and no notice even with every field filled in,
        // because the box is checked before any field.
        QTest::newRow("unchecked box before anything else")
            << false << "" << account::LoginType::Password << "" << true << "" << "";
        QTest::newRow("unchecked box with everything typed")
            << false << samplePhone << account::LoginType::Password << samplePassword << true << "" << "";
        QTest::newRow("empty account") << true << "" << account::LoginType::Password << samplePassword
                                       << false << "warn: Please enter your account" << "";
        QTest::newRow("empty password") << true << samplePhone << account::LoginType::Password << ""
                                        << false << "warn: Please enter your password" << "";
        QTest::newRow("empty code") << true << samplePhone << account::LoginType::MsgCode << "" << false
                                    << "warn: Please enter your verification code" << "";
        QTest::newRow("password sign-in") << true << samplePhone << account::LoginType::Password
                                          << samplePassword << false << "" << "newLogin";
        QTest::newRow("code sign-in")
            << true << sampleEmail << account::LoginType::MsgCode << "123456" << false << "" << "codeLogin";
    }
    // Sends the events in a fixed order (box, account, tab with its text, sign-in) and then checks
    // only the first failing check named by the row.
    void signInChecks()
    {
        QFETCH(bool, policyChecked);
        QFETCH(QString, account);
        QFETCH(account::LoginType, tab);
        QFETCH(QString, password);
        QFETCH(bool, prompt);
        QFETCH(QString, notice);
        QFETCH(QString, fun);

        AccountFixture f;
        Login login(f);
        if (policyChecked) {
            login.add(account::AccountLoginEvent::policyCheckedChange());
        }
        login.add(account::AccountLoginEvent::accountChange(account));
        // The tab event carries the text of the field now shown, and that text becomes the state's
        // password (see tabSwitchTakesTheShownText).
        login.add(account::AccountLoginEvent::changeLoginType(tab, password));
        login.add(account::AccountLoginEvent::loginProcess());
        QCOMPARE(login.state().showPolicyConfirm, prompt);
        QCOMPARE(f.notices.join('\n'), notice);
        if (fun.isEmpty()) {
            // With nothing expected, 50 ms without a request stands for "never sent".
            QTest::qWait(50);
            QVERIFY(f.backend.service().requests().isEmpty());
        } else {
            QTRY_COMPARE(f.calls(fun).size(), 1);
            const QJsonObject body = f.calls(fun).first().json;
            // A password sign-in carries the typed text as "password", a code sign-in as "code".
            QCOMPARE(body.value(fun == "newLogin" ? "password" : "code").toString(), password);
        }
    }

    // Agreeing in the prompt ticks the box and goes on with the sign-in, which now stops at
    // the empty account; the box stays ticked.
    void agreeingTicksTheBoxAndGoesOn()
    {
        AccountFixture f;
        Login login(f);
        // With nothing typed and the box unticked, the sign-in only opens the prompt and raises no
        // notice.
        login.add(account::AccountLoginEvent::loginProcess());
        QVERIFY(login.state().showPolicyConfirm);
        QVERIFY(f.notices.isEmpty());
        login.states.clear();
        login.add(account::AccountLoginEvent::agreePolicyAndLogin());
        // Agreeing emits exactly two states: first the tick with the prompt still open, then the
        // prompt closed. The sign-in then goes on and stops at the empty account warning.
        QCOMPARE(login.states.size(), 2);
        QVERIFY(login.states[0].policyChecked && login.states[0].showPolicyConfirm);
        QVERIFY(login.states[1].policyChecked && !login.states[1].showPolicyConfirm);
        QCOMPARE(f.notices, QStringList{"warn: Please enter your account"});

        // Disagreeing after an agreement does not untick the box.
        login.add(account::AccountLoginEvent::disagreePolicy());
        QVERIFY(login.state().policyChecked);
    }

    void refusingKeepsTheBoxUnticked()
    {
        AccountFixture f;
        Login login(f);
        login.add(account::AccountLoginEvent::loginProcess());
        // Refusing closes the prompt and leaves the box unticked, so the next sign-in prompts
        // again.
        login.add(account::AccountLoginEvent::disagreePolicy());
        QVERIFY(!login.state().showPolicyConfirm);
        QVERIFY(!login.state().policyChecked);
        login.add(account::AccountLoginEvent::loginProcess());
        QVERIFY(login.state().showPolicyConfirm);
    }

    void passwordSignInSavesTheUser()
    {
        AccountFixture f;
        Login login(f);
        login.add(account::AccountLoginEvent::policyCheckedChange());
        login.add(account::AccountLoginEvent::accountChange(samplePhone));
        login.add(account::AccountLoginEvent::passwordChange(samplePassword));
        login.add(account::AccountLoginEvent::loginProcess());
        // The progress text is set synchronously, before any reply arrives.
        QCOMPARE(login.state().loadMsg, std::optional<QString>("Logging in"));
        QTRY_VERIFY(login.state().loginClient);
        QCOMPARE(login.state().loginClient->clientId, 1001);
        // The typed password is blanked in the state, in the stored client list and everywhere
        // whereIs looks.
        QVERIFY(login.state().loginClient->password.isEmpty());
        QVERIFY(!login.state().loadMsg && !login.state().errorMsg);
        // After a password sign-in the cache keeps the client id and an auto-login flag of false.
        QCOMPARE(CacheUtil::getLoginClientId(), std::optional<qint64>(1001));
        QCOMPARE(CacheUtil::getAutoLoginState(), std::optional<bool>(false));
        const auto stored = test::await(f.repository->getLocalClientList());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().clientId, 1001);
        QVERIFY(stored.first().password.isEmpty());
        QCOMPARE(f.whereIs(samplePassword), QString());
    }

    // A refused sign-in shows the service's text; trying again clears it first, so that the
    // same text shows once more.
    void repeatedErrorShowsAgain()
    {
        AccountFixture f;
        Login login(f);
        login.add(account::AccountLoginEvent::policyCheckedChange());
        login.add(account::AccountLoginEvent::accountChange(samplePhone));
        login.add(account::AccountLoginEvent::passwordChange(QStringLiteral("wrong-password")));
        login.add(account::AccountLoginEvent::loginProcess());
        // The refusal shows the service's own text and clears the progress text.
        QTRY_COMPARE(login.state().errorMsg, std::optional<QString>("Wrong account or password"));
        QVERIFY(!login.state().loadMsg);
        login.states.clear();
        login.add(account::AccountLoginEvent::loginProcess());
        // The retry clears errorMsg synchronously, so the identical text that arrives later is a
        // change again.
        QVERIFY(!login.state().errorMsg);
        QTRY_COMPARE(login.state().errorMsg, std::optional<QString>("Wrong account or password"));
        QCOMPARE(login.state().account, samplePhone); // typed values stay for a retry
        // The failure was logged, without what was typed (a release build writes no debug lines).
        QVERIFY(!LogUtil::enabled(lcApp())
                || f.log().join('\n').contains("Wrong account or password"));
        QCOMPARE(f.whereIs(QStringLiteral("wrong-password")), QString());
    }

    void codeSignInAfterAskingForACode()
    {
        AccountFixture f;
        Login login(f);
        login.add(account::AccountLoginEvent::policyCheckedChange());
        login.add(account::AccountLoginEvent::accountChange(sampleEmail));
        login.add(account::AccountLoginEvent::changeLoginType(account::LoginType::MsgCode, QString()));
        // The code request is sent for the route object and shows a success notice; the count-down
        // then starts at 60.
        login.add(account::AccountLoginEvent::sendCode(f.route.get()));
        QTRY_COMPARE(f.notices, QStringList{"success: Send the verification code successfully"});
        QCOMPARE(f.countdown(), 60);
        const QString code = f.accounts().lastCode(sampleEmail, 3).value();
        login.add(account::AccountLoginEvent::passwordChange(code));
        login.add(account::AccountLoginEvent::loginProcess());
        // Unlike a password sign-in, loadMsg stays empty here.
        QVERIFY(!login.state().loadMsg); // a code sign-in shows no progress text
        QTRY_VERIFY(login.state().loginClient);
        QCOMPARE(login.state().loginClient->email, std::optional<QString>(sampleEmail));
        QCOMPARE(f.whereIs(code), QString());
    }

    // A tab switch takes the text of the field now shown: a typed password never goes out as a
    // code.
    void tabSwitchTakesTheShownText()
    {
        AccountFixture f;
        Login login(f);
        login.add(account::AccountLoginEvent::policyCheckedChange());
        login.add(account::AccountLoginEvent::accountChange(samplePhone));
        login.add(account::AccountLoginEvent::passwordChange(samplePassword));
        // Switching to the code tab with an empty field drops the typed password. A sign-in then
        // warns about the missing code, and switching back with the password text restores it.
        login.add(account::AccountLoginEvent::changeLoginType(account::LoginType::MsgCode, QString()));
        QCOMPARE(login.state().password, QString());
        login.add(account::AccountLoginEvent::loginProcess());
        QCOMPARE(f.notices, QStringList{"warn: Please enter your verification code"});
        login.add(account::AccountLoginEvent::changeLoginType(account::LoginType::Password, samplePassword));
        QCOMPARE(login.state().password, samplePassword);
        QCOMPARE(login.state().loginType, account::LoginType::Password);
    }

    void codeRequestChecksAndFailures()
    {
        AccountFixture f;
        Login login(f);
        // With no account typed, the code request stops at a warning about the phone number.
        login.add(account::AccountLoginEvent::sendCode(f.route.get()));
        QCOMPARE(f.notices, QStringList{"warn: Please enter your phone number"});

        // A wrong image-check answer: the service's text, and no count-down.
        login.add(account::AccountLoginEvent::accountChange(samplePhone));
        // An image-check answer with an unknown session is refused: errorMsg is set and
        // sendingCode clears. The count-down stays at 0 with the clock not running, and no notice
        // is added to the earlier warning.
        login.add(account::AccountLoginEvent::sendCode(f.route.get(), QStringLiteral("0000"),
                                              QStringLiteral("no-such-session")));
        QTRY_VERIFY(login.state().errorMsg.has_value());
        QVERIFY(!login.state().sendingCode);
        QCOMPARE(f.countdown(), 0);
        QCOMPARE(f.clock.running(), 0);
        QCOMPARE(f.notices.size(), 1);
    }

    // While a code request is on its way, a second one is not sent.
    void noSecondCodeRequestInFlight()
    {
        AccountFixture f;
        // A 300 ms delay keeps the first request in flight while the second sendCode arrives.
        FakeReply slow = FakeReply::envelope(200, "success");
        slow.delay = std::chrono::milliseconds(300);
        f.backend.service().queueAccountReply(QStringLiteral("sendEmail"), slow);
        Login login(f);
        login.add(account::AccountLoginEvent::accountChange(sampleEmail));
        login.add(account::AccountLoginEvent::sendCode(f.route.get()));
        // sendingCode is set synchronously, which is what makes the second sendCode a no-op.
        QVERIFY(login.state().sendingCode);
        login.add(account::AccountLoginEvent::sendCode(f.route.get()));
        QTRY_VERIFY(!login.state().sendingCode);
        QCOMPARE(f.calls(QStringLiteral("sendEmail")).size(), 1);
        QCOMPARE(f.countdown(), 60);
        // One clock tick takes the count-down from 60 to 59.
        f.clock.tick();
        QCOMPARE(f.countdown(), 59);
    }

    void savingFailureIsShownAndSignsNobodyIn()
    {
        AccountFixture f;
        // With the user store broken, a successful service reply still ends in a non-empty
        // errorMsg, no signed-in client, no progress text and no cached client id.
        f.breakUserStore();
        Login login(f);
        login.add(account::AccountLoginEvent::policyCheckedChange());
        login.add(account::AccountLoginEvent::accountChange(samplePhone));
        login.add(account::AccountLoginEvent::passwordChange(samplePassword));
        login.add(account::AccountLoginEvent::loginProcess());
        QTRY_VERIFY(login.state().errorMsg.has_value());
        QVERIFY(!login.state().errorMsg->isEmpty());
        QVERIFY(!login.state().loginClient);
        QVERIFY(!login.state().loadMsg);
        QCOMPARE(CacheUtil::getLoginClientId(), std::nullopt);
    }

    void logLineLeavesSecretsOut()
    {
        // Streaming the state into QDebug leaves out the password and the openid but keeps the
        // account.
        account::AccountLoginState state;
        state.password = QStringLiteral("Secret-Pass");
        state.openid = QStringLiteral("OPENID-XYZ");
        state.account = samplePhone;
        QString text;
        QDebug(&text) << state;
        QVERIFY(!text.contains("Secret-Pass"));
        QVERIFY(!text.contains("OPENID-XYZ"));
        QVERIFY(text.contains(samplePhone));
    }
};

QTEST_MAIN(AccountLoginBlocTest)
#include "tst_account_login_bloc.moc"
