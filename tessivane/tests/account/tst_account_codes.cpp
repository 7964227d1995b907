/*
 * Tests the verification-code requests of the account screens against a fake backend. Each Ask
 * builds one screen's state machine on a fresh AccountFixture and sends it an account text plus
 * the image check's answer and session, or empty ones. codeRequests waits for the one recorded
 * call to the expected remote function and compares its JSON members, with their types, through
 * describe. The other tests use the fixture's manual clock to follow the resend countdown, and
 * exercise the image-check state machine's loading, failed reload and new session.
 */
#include "account_fixture.h"

#include <feature/account/bind/account_bind_bloc.h>
#include <feature/account/code/account_sms_code_bloc.h>
#include <feature/account/login/account_login_bloc.h>
#include <feature/account/register/account_register_bloc.h>
#include <feature/account/reset/account_reset_bloc.h>
#include <feature/account/user/account_user_bloc.h>
#include <model/repository/resource_repository.h>
#include <generated/l10n.h>

#include <QJsonObject>
#include <QTest>

using namespace tessivane;
using namespace tessivane::test;
using fake::FakeReply;

namespace {

/// Asks for a code on one screen's state machine with this account text and image check (the
/// running request keeps its state machine alive).
using Ask = std::function<void(AccountFixture &, QString account, QString answer, QString session)>;

Ask signIn()
{
    // sendCode takes no account, so the account must be added first. The request then uses the
    // text held in the state machine's state.
    return [](AccountFixture &f, QString account, QString answer, QString session) {
        auto bloc = makeBloc<AccountLoginBloc>(f.repository, f.hooks());
        bloc->add(account::AccountLoginEvent::accountChange(account));
        bloc->add(account::AccountLoginEvent::sendCode(f.route.get(), answer, session));
    };
}

Ask binding()
{
    return [](AccountFixture &f, QString account, QString answer, QString session) {
        auto bloc = makeBloc<AccountBindBloc>(f.repository, f.hooks());
        bloc->add(account::AccountBindEvent::accountChange(account));
        // The binding event takes the answer and session before the route, unlike the sign-in,
        // registration and reset events.
        bloc->add(account::AccountBindEvent::sendCode(answer, session, f.route.get()));
    };
}

Ask registration(AccountType type)
{
    return [type](AccountFixture &f, QString account, QString answer, QString session) {
        auto bloc = makeBloc<AccountRegisterBloc>(f.repository, f.hooks());
        // The kind is set before the account; the registration rows show that it alone picks
        // sendEmail or newSmsValidate.
        bloc->add(account::AccountRegisterEvent::accountTypeChange(type));
        bloc->add(account::AccountRegisterEvent::accountChange(account));
        bloc->add(account::AccountRegisterEvent::sendCode(f.route.get(), answer, session));
    };
}

Ask reset()
{
    return [](AccountFixture &f, QString account, QString answer, QString session) {
        auto bloc = makeBloc<AccountResetBloc>(f.repository, f.hooks());
        bloc->add(account::AccountResetEvent::accountChange(account));
        bloc->add(account::AccountResetEvent::sendCode(f.route.get(), answer, session));
    };
}

/// The account page's password change (a reset code) or cancellation.
Ask accountPage(CodeType type)
{
    return [type](AccountFixture &f, QString account, QString answer, QString session) {
        // The first constructor argument is null, and the resource repository is built on the fake
        // backend's business service.
        auto bloc = makeBloc<AccountUserBloc>(nullptr, f.repository,
                                              std::make_shared<ResourceRepository>(f.backend.businessService()), f.hooks());
        bloc->add(AccountUserEvent::accountChanged(account));
        bloc->add(AccountUserEvent::sendCode(answer, session, type, f.route.get()));
        // The page's state machine closes with its page, as the route closes it; a request
        // still under way then reports to nobody.
        QObject::connect(f.route.get(), &QObject::destroyed, [bloc] { bloc->close(); });
    };
}

/// The members of a code request with their JSON types: "t:" a text, "n:" a number.
QString describe(const QJsonObject &body)
{
    // Every key is listed, always in this order. An absent or non-text, non-number member shows as
    // "?". Numbers print through toInt, so a body with smsType 3 and an empty phone text gives
    // "phone=t: ... smsType=n:3 ...".
    QStringList parts;
    for (const char *key : {"phone", "email", "smsType", "event", "verify_code", "session_id"}) {
        const QJsonValue v = body.value(QLatin1String(key));
        parts.append(QLatin1String(key) + QLatin1Char('=')
                     + (v.isDouble() ? "n:" + QString::number(v.toInt())
                        : v.isString() ? "t:" + v.toString()
                                       : QStringLiteral("?")));
    }
    return parts.join(' ');
}

} // namespace

// Q_DECLARE_METATYPE lets the std::function type Ask be stored in a QTest data column.
Q_DECLARE_METATYPE(Ask)

class AccountCodesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // English texts are loaded so the notices compared below match fixed English strings.
    void initTestCase() { S::load(intl::Locale(QStringLiteral("en"))); }

    // Which operation a code request is, what it carries and with which JSON types. An e-mail
    // address never carries the image check's answer; registration goes by the chosen kind,
    // not by what the text looks like.
    void codeRequests_data()
    {
        QTest::addColumn<Ask>("ask");
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("withCheck");
        QTest::addColumn<QString>("fun");
        QTest::addColumn<QString>("fields");

        const QString phone = QStringLiteral("13912345678");
        const QString email = QStringLiteral("code@example.com");
        QTest::newRow("sign-in, e-mail") << signIn() << email << false << "sendEmail"
            << "phone=t: email=t:" + email + " smsType=t: event=n:3 verify_code=t: session_id=t:";
        QTest::newRow("sign-in, phone") << signIn() << phone << true << "newSmsValidate"
            << "phone=t:" + phone + " email=t: smsType=n:3 event=t: verify_code=t:ANSWER session_id=t:SESSION";
        QTest::newRow("binding, e-mail") << binding() << email << false << "sendEmail"
            << "phone=t: email=t:" + email + " smsType=t: event=n:5 verify_code=t: session_id=t:";
        QTest::newRow("binding, phone") << binding() << phone << true << "newSmsValidate"
            << "phone=t:" + phone + " email=t: smsType=n:5 event=t: verify_code=t:ANSWER session_id=t:SESSION";
        QTest::newRow("registration by phone") << registration(AccountType::Phone) << phone << true
            << "newSmsValidate"
            << "phone=t:" + phone + " email=t: smsType=n:1 event=t: verify_code=t:ANSWER session_id=t:SESSION";
        // Under the phone kind, an e-mail text still goes to newSmsValidate in the phone member.
        // Under the e-mail kind, a phone text goes to sendEmail without the answer and session,
        // even though they were given.
        QTest::newRow("registration by phone, e-mail typed")
            << registration(AccountType::Phone) << email << false << "newSmsValidate"
            << "phone=t:" + email + " email=t: smsType=n:1 event=t: verify_code=t: session_id=t:";
        QTest::newRow("registration by e-mail, phone typed")
            << registration(AccountType::Email) << phone << true << "sendEmail"
            << "phone=t: email=t:" + phone + " smsType=t: event=n:1 verify_code=t: session_id=t:";
        QTest::newRow("reset, e-mail") << reset() << email << false << "sendEmail"
            << "phone=t: email=t:" + email + " smsType=t: event=n:2 verify_code=t: session_id=t:";
        QTest::newRow("reset, phone") << reset() << phone << true << "newSmsValidate"
            << "phone=t:" + phone + " email=t: smsType=n:2 event=t: verify_code=t:ANSWER session_id=t:SESSION";
        QTest::newRow("password change, e-mail") << accountPage(CodeType::Reset) << email << false << "sendEmail"
            << "phone=t: email=t:" + email + " smsType=t: event=n:2 verify_code=t: session_id=t:";
        QTest::newRow("cancellation, phone") << accountPage(CodeType::Cancellation) << phone << true << "newSmsValidate"
            << "phone=t:" + phone + " email=t: smsType=n:4 event=t: verify_code=t:ANSWER session_id=t:SESSION";
    }
    void codeRequests()
    {
        QFETCH(Ask, ask);
        QFETCH(QString, account);
        QFETCH(bool, withCheck);
        QFETCH(QString, fun);
        QFETCH(QString, fields);
        AccountFixture f;
        // Rows without a check pass empty texts; describe shows them as "t:" with nothing after
        // it, because the members are still sent as text.
        ask(f, account, withCheck ? "ANSWER" : QString(), withCheck ? "SESSION" : QString());
        // The request runs asynchronously, so QTRY_COMPARE polls until exactly one call to that
        // function has been recorded.
        QTRY_COMPARE(f.calls(fun).size(), 1);
        QCOMPARE(describe(f.calls(fun).first().json), fields);
    }

    // A code that went out shows the full wait at once, then counts 59 .. 0 on the clock; one
    // that did not go out starts nothing.
    void countdownFollowsTheRequest()
    {
        AccountFixture f;
        reset()(f, "sample@example.com", {}, {});
        // The countdown reads 60 right after the reply. Fifty-nine ticks bring it to 1, one more
        // to 0, and the next tick finds no timer running on the fake clock.
        QTRY_COMPARE(f.countdown(), 60);
        QCOMPARE(f.notices, QStringList{"success: Send the verification code successfully"});
        f.clock.tick(59);
        QCOMPARE(f.countdown(), 1);
        f.clock.tick();
        QCOMPARE(f.countdown(), 0);
        f.clock.tick();
        QCOMPARE(f.clock.running(), 0);

        AccountFixture g;
        // The queued 400 reply makes the send fail. The short wait lets the failure be handled
        // before the test checks that no countdown started.
        g.backend.service().queueAccountReply("sendEmail", FakeReply::envelope(400, "No"));
        reset()(g, "sample@example.com", {}, {});
        QTRY_COMPARE(g.calls("sendEmail").size(), 1);
        QTest::qWait(50);
        QCOMPARE(g.countdown(), 0);
        QCOMPARE(g.clock.running(), 0);
    }

    // The image check: a picture and a session from the service; a failed load keeps the last
    // picture and shows the error as a notice.
    void imageCheck()
    {
        AccountFixture f;
        auto bloc = makeBloc<AccountSmsCodeBloc>(f.repository, f.hooks());
        bloc->add(account::AccountSmsCodeEvent::getSmsCodeImageVerify(CodeType::Login));
        // Loading is already set right after the event is added, before any reply has come.
        QVERIFY(bloc->state().loading);
        QTRY_VERIFY(bloc->state().verifyData.has_value());
        QVERIFY(!bloc->state().loading);
        const SmsCodeVerifyData first = *bloc->state().verifyData;
        QVERIFY(first.image.startsWith("data:image/png;base64,"));
        // The fake account service keeps an answer under the session it returned, so the session
        // is known to the backend.
        QVERIFY(f.accounts().checkAnswer(first.sessionId).has_value());
        const auto request = f.calls("getCodeVerify").first().json;
        // CodeType::Login goes out as smsType 3, a JSON number and not text.
        QCOMPARE(request.value("smsType").toInt(), 3);
        QVERIFY(request.value("smsType").isDouble());

        f.backend.service().queueAccountReply("getCodeVerify", FakeReply::envelope(500, "Busy"));
        bloc->add(account::AccountSmsCodeEvent::getSmsCodeImageVerify(CodeType::Login));
        QTRY_VERIFY(!bloc->state().loading);
        QCOMPARE(bloc->state().verifyData, std::optional(first));
        // The successful first load added no notice, so the failed reload's error is the only one.
        QCOMPARE(f.notices, QStringList{"error: Busy"});

        bloc->add(account::AccountSmsCodeEvent::getSmsCodeImageVerify(CodeType::Register));
        // A new load, this time for Register, replaces the session, so the test waits until it
        // differs from the first.
        QTRY_VERIFY(bloc->state().verifyData->sessionId != first.sessionId);
    }
};

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(AccountCodesTest)
#include "tst_account_codes.moc"
