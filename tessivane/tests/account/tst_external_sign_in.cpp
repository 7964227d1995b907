/*
 * Tests external sign-in end to end against fake providers and a fake account backend held by
 * AccountFixture. An attempt opens a provider page with a fresh state and waits for the callback
 * on the local address. It then exchanges the code at the provider's token service and asks the
 * account service, which signs in, asks for binding or returns an error. Tests drive
 * AccountLoginBloc with events, inspect the fake windows the fixture records, count requests per
 * path on the fake service, and use whereIs to check that secrets are not stored. Google is also
 * tested alone through GoogleSignIn with PKCE.
 */
#include "account_fixture.h"

#include <feature/account/bind/account_bind_bloc.h>
#include <feature/account/login/account_login_bloc.h>
#include <feature/account/third/google_sign_in.h>
#include <feature/account/third/oauth_attempt.h>
#include <generated/l10n.h>
#include <model/local/cache_util.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace tessivane;
using namespace tessivane::test;
using fake::FakeReply;

namespace {

// third_type values the account service is expected to receive, also used as keys into the fake
// providers' openids.
constexpr int wechat = 1;
constexpr int qq = 2;
constexpr int google = 3;

std::shared_ptr<AccountLoginBloc> loginBloc(AccountFixture &f)
{
    // A fresh sign-in state machine over the fixture's repository and hooks.
    return makeBloc<AccountLoginBloc>(f.repository, f.hooks());
}

int requestsTo(AccountFixture &f, const QString &path)
{
    // Number of requests the fake service has received on this path.
    return f.backend.service().requestsTo(path).size();
}

/// Opens an address the way a browser does, following redirects to the end.
void browse(QNetworkAccessManager &manager, const QUrl &address)
{
    QNetworkRequest request(address);
    // Redirects are followed unless they go from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager.get(request);
    // The reply deletes itself when finished. Nothing waits on it, because the test watches the
    // sign-in instead.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

} // namespace

class ExternalSignInTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Messages are loaded in English so the expected error texts match.
    void initTestCase() { S::load(intl::Locale(QStringLiteral("en"))); }
    // Resets the shared settings a test may have changed through the fixture.
    void cleanup() { ThirdPartySettings::setCurrent({}); }

    // WeChat: its page with a fresh state and the callback address encoded, then the callback,
    // the token service and the account service; the WeChat person is bound, so signed in.
    // The policy box is not needed.
    void wechatSignsInABoundAccount()
    {
        AccountFixture f;
        f.useFakeProviders();
        auto bloc = loginBloc(f);
        bloc->add(account::AccountLoginEvent::thirdPartyLogin(ThirdPartyLoginType::Wechat));
        // One window per attempt; opened() lists the pages it was asked to show.
        QCOMPARE(f.windows.size(), 1);
        const QUrl page = f.windows.first()->opened().first();
        QCOMPARE(page.path(), QStringLiteral("/wechat/connect/qrconnect"));
        QCOMPARE(page.fragment(), QStringLiteral("wechat_redirect"));
        const QUrlQuery query(page);
        QCOMPARE(query.queryItemValue("appid"), f.providers().wechatAppId);
        QCOMPARE(query.queryItemValue("redirect_uri", QUrl::FullyDecoded),
                 ThirdPartySettings::current().callbackAddress().toString());
        // The callback address must appear percent-encoded in the raw query, not only decode to
        // the right value.
        QVERIFY(page.toString(QUrl::FullyEncoded).contains("redirect_uri=http%3A%2F%2F127.0.0.1%3A"));
        // 22 characters, as a fresh random state. It must also differ from the state another test
        // forces the fake provider to return.
        QCOMPARE(query.queryItemValue("state").size(), 22);
        QVERIFY(query.queryItemValue("state") != QLatin1String("fo_bi_cj"));
        QCOMPARE(bloc->state().webView.get(), f.windows.first().get());

        // By default the fake window browses the page itself, so the whole chain runs with no
        // further input.
        QTRY_VERIFY(bloc->state().loginClient);
        QVERIFY(f.windows.first()->isClosed());
        QCOMPARE(bloc->state().loginClient->clientId, 1001);
        QCOMPARE(bloc->state().thirdPartyLoginType, std::optional(ThirdPartyLoginType::Wechat));
        QCOMPARE(bloc->state().openid, f.providers().openids.value(wechat));
        QCOMPARE(CacheUtil::getLoginClientId(), std::optional<qint64>(1001));
        // The auto-login state stays unset; this path writes only the client id.
        QCOMPARE(CacheUtil::getAutoLoginState(), std::nullopt); // not written on this path
        const auto third = f.calls("thirdLogin");
        QCOMPARE(third.size(), 1);
        QCOMPARE(third.first().json.value("third_type").toInt(-1), wechat);
        // third_type must go out as a JSON number, not a string.
        QVERIFY(third.first().json.value("third_type").isDouble());
        // An empty whereIs result is taken as: neither the openid nor the app secret was stored.
        QCOMPARE(f.whereIs(f.providers().openids.value(wechat)), QString());
        QCOMPARE(f.whereIs(f.providers().wechatAppSecret), QString());
    }

    // QQ: the token reply "access_token=…&expires_in=…", then "callback( {…} );" of "me"; the
    // QQ person is bound to nobody, so the binding page is asked for.
    void qqUnboundAsksForBinding()
    {
        AccountFixture f;
        f.useFakeProviders();
        auto bloc = loginBloc(f);
        bloc->add(account::AccountLoginEvent::thirdPartyLogin(ThirdPartyLoginType::Qq));
        QTRY_VERIFY(bloc->state().showBind);
        // One token request and one me request: QQ needs the second call to learn the openid.
        QCOMPARE(requestsTo(f, "qq/oauth2.0/token"), 1);
        QCOMPARE(requestsTo(f, "qq/oauth2.0/me"), 1);
        QCOMPARE(bloc->state().openid, f.providers().openids.value(qq));
        QCOMPARE(bloc->state().thirdPartyLoginType, std::optional(ThirdPartyLoginType::Qq));
        QVERIFY(!bloc->state().errorMsg);
        QVERIFY(!bloc->state().loginClient);
        const QUrl page = f.windows.first()->opened().first();
        // which=Login is part of the QQ authorisation address.
        QCOMPARE(QUrlQuery(page).queryItemValue("which"), QStringLiteral("Login"));
        QVERIFY(!QUrlQuery(page).queryItemValue("state").isEmpty());
    }

    // Which finished pages end the attempt: only the callback with this attempt's state; the
    // window stays open for any other, and a second callback is not taken.
    void callbackPages_data()
    {
        // Each row changes one thing about the callback page, and only the exact callback with
        // this attempt's state is taken.
        QTest::addColumn<QString>("kind"); // how the page differs from the right callback
        QTest::addColumn<bool>("taken");
        QTest::newRow("the callback") << "exact" << true;
        QTest::newRow("code= on another page") << "other path" << false;
        QTest::newRow("callback inside another address's query") << "nested" << false;
        QTest::newRow("wrong state") << "state" << false;
        QTest::newRow("wrong port") << "port" << false;
        QTest::newRow("refused by the user") << "error" << false;
    }
    void callbackPages()
    {
        QFETCH(QString, kind);
        QFETCH(bool, taken);
        AccountFixture f;
        f.useFakeProviders();
        // Here the window does not browse by itself, so the test decides which page it reports as
        // finished.
        f.browseWindows = false;
        auto bloc = loginBloc(f);
        bloc->add(account::AccountLoginEvent::thirdPartyLogin(ThirdPartyLoginType::Wechat));
        FakeAuthWindow *window = f.windows.first().get();
        const QString state = QUrlQuery(window->opened().first()).queryItemValue("state");
        const QUrl callback = ThirdPartySettings::current().callbackAddress();
        // A real code of the fake WeChat: its authorisation page hands one out.
        QNetworkAccessManager manager;
        QNetworkRequest request(window->opened().first());
        // Redirects are not followed, so the code can be read from the Location header the fake
        // authorisation page sends.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = manager.get(request);
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait());
        const QString code = QUrlQuery(QUrl::fromEncoded(reply->rawHeader("Location"))).queryItemValue("code");
        delete reply;
        QVERIFY(!code.isEmpty());

        QString page = callback.toString() + "?code=" + code + "&state=" + state;
        if (kind == "other path") {
            page = callback.adjusted(QUrl::RemovePath).toString() + "/other?code=" + code + "&state=" + state;
        } else if (kind == "nested") {
            // The whole callback, percent-encoded, sits in another site's query. Only a check on
            // the real address's parts rejects it.
            page = "https://evil.example/?next=" + QString::fromLatin1(QUrl::toPercentEncoding(page));
        } else if (kind == "state") {
            // An x before the state keeps it close to the real one but not equal.
            page = callback.toString() + "?code=" + code + "&state=x" + state;
        } else if (kind == "port") {
            QUrl other = callback;
            // One above the callback's port.
            other.setPort(callback.port() + 1);
            page = other.toString() + "?code=" + code + "&state=" + state;
        } else if (kind == "error") {
            page = callback.toString() + "?error=access_denied&state=" + state;
        }
        // finish stands in for the browser having loaded this page.
        window->finish(QUrl(page));
        if (taken) {
            QTRY_VERIFY(bloc->state().loginClient);
            QVERIFY(window->isClosed());
            // The same callback again is not taken: one token request in all.
            window->finish(QUrl(page));
            // Gives a wrongly started second exchange time to reach the fake service before
            // counting.
            QTest::qWait(100);
            QCOMPARE(requestsTo(f, "wechat/sns/oauth2/access_token"), 1);
        } else {
            // Gives any wrongly started exchange time to show up before the checks.
            QTest::qWait(200);
            QVERIFY(!window->isClosed());
            QCOMPARE(requestsTo(f, "wechat/sns/oauth2/access_token"), 0);
            QVERIFY(f.calls("thirdLogin").isEmpty());
        }
    }

    // The provider gives a state other than the one asked for: nothing is exchanged.
    void providerWithAnotherStateIsIgnored()
    {
        AccountFixture f;
        f.useFakeProviders();
        // The fake provider will send back this state instead of the one in the page.
        f.providers().nextState = QStringLiteral("fo_bi_cj");
        auto bloc = loginBloc(f);
        bloc->add(account::AccountLoginEvent::thirdPartyLogin(ThirdPartyLoginType::Qq));
        // The authorisation page was visited, so a callback did come, only with the other state.
        QTRY_COMPARE(requestsTo(f, "qq/oauth2.0/show"), 1);
        QTest::qWait(200);
        QCOMPARE(requestsTo(f, "qq/oauth2.0/token"), 0);
        QVERIFY(!f.windows.first()->isClosed());
    }

    // A failed token exchange ends the attempt without a message.
    void failedExchangeEndsQuietly()
    {
        AccountFixture f;
        f.useFakeProviders();
        // An errcode reply in place of a token.
        f.backend.service().queueReply("wechat/sns/oauth2/access_token",
                                       FakeReply::json(QJsonObject{{"errcode", 40163}}));
        auto bloc = loginBloc(f);
        bloc->add(account::AccountLoginEvent::thirdPartyLogin(ThirdPartyLoginType::Wechat));
        QTRY_COMPARE(requestsTo(f, "wechat/sns/oauth2/access_token"), 1);
        QTest::qWait(100);
        // The window is closed anyway: the attempt is over, not left waiting.
        QVERIFY(f.windows.first()->isClosed());
        QVERIFY(f.calls("thirdLogin").isEmpty());
        QVERIFY(!bloc->state().errorMsg);
    }

    // A new attempt closes the window of the last one (its listener holds the port).
    void newAttemptClosesTheLastWindow()
    {
        AccountFixture f;
        f.useFakeProviders();
        f.browseWindows = false;
        auto bloc = loginBloc(f);
        bloc->add(account::AccountLoginEvent::thirdPartyLogin(ThirdPartyLoginType::Qq));
        bloc->add(account::AccountLoginEvent::thirdPartyLogin(ThirdPartyLoginType::Qq));
        // Both attempts opened a window; only the second is still open and held by the state.
        QCOMPARE(f.windows.size(), 2);
        QVERIFY(f.windows[0]->isClosed());
        QVERIFY(!f.windows[1]->isClosed());
        QCOMPARE(bloc->state().webView.get(), f.windows[1].get());
    }

    void unconfiguredServicesAndAppleOpenNothing()
    {
        // Without useFakeProviders no service is configured, so no window opens and no request is
        // sent.
        AccountFixture f;
        auto bloc = loginBloc(f);
        bloc->add(account::AccountLoginEvent::thirdPartyLogin(ThirdPartyLoginType::Wechat));
        bloc->add(account::AccountLoginEvent::thirdPartyLogin(ThirdPartyLoginType::Qq));
        // Apple opens nothing either.
        bloc->add(account::AccountLoginEvent::thirdPartyLogin(ThirdPartyLoginType::Apple));
        QTest::qWait(50);
        QVERIFY(f.windows.isEmpty());
        QVERIFY(f.backend.service().requests().isEmpty());
        // Google is not configured by default either.
        QVERIFY(!ThirdPartySettings::current().isConfigured(ThirdPartyLoginType::Google));
    }

    // The account service's answers to an external sign-in.
    void accountServiceAnswers_data()
    {
        // 401 asks for binding with no message, 501 ends with no text, and any other code shows
        // the server's text.
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("bind");
        QTest::addColumn<QString>("error");
        QTest::newRow("401: bind") << FakeReply::envelope(401, "Please bind") << true << "";
        QTest::newRow("another code: its text")
            << FakeReply::envelope(500, "Service busy, try later") << false << "Service busy, try later";
        QTest::newRow("501: expired, no text") << FakeReply::envelope(501, "expired") << false << "";
    }
    void accountServiceAnswers()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, bind);
        QFETCH(QString, error);
        AccountFixture f;
        f.backend.service().queueAccountReply("thirdLogin", reply);
        auto bloc = loginBloc(f);
        // The identity is given directly, skipping the browser, so only the account call is
        // exercised.
        bloc->add(account::AccountLoginEvent::getUserInfoEvent({ThirdPartyLoginType::Google, "G-123"}));
        QTRY_COMPARE(f.calls("thirdLogin").size(), 1);
        // For rows where bind is false this passes at once. The wait after it gives the reply time
        // to land before the checks.
        QTRY_VERIFY(bloc->state().showBind || bloc->state().errorMsg.has_value() || !bind);
        QTest::qWait(50);
        QCOMPARE(bloc->state().showBind, bind);
        QCOMPARE(bloc->state().errorMsg.value_or(QString()), error);
        QVERIFY(!bloc->state().loginClient);
        // The openid is kept even when no client is signed in, so it can be used for binding
        // later.
        QCOMPARE(bloc->state().openid, QStringLiteral("G-123"));
    }

    // 401, then binding with a code sent to an e-mail address (no image check), then signed in
    // as the bound user; the next sign-in with the same external account needs no binding.
    void bindingAfter401SignsIn()
    {
        AccountFixture f;
        f.useFakeProviders();
        auto login = loginBloc(f);
        login->add(account::AccountLoginEvent::thirdPartyLogin(ThirdPartyLoginType::Qq));
        QTRY_VERIFY(login->state().showBind);

        auto bind = makeBloc<AccountBindBloc>(f.repository, f.hooks());
        const QString email = QStringLiteral("new.person@example.com");
        bind->add(account::AccountBindEvent::accountChange(email));
        // Empty first arguments: an e-mail code needs no image check. The route carries the
        // counter the count-down fills.
        bind->add(account::AccountBindEvent::sendCode({}, {}, f.route.get()));
        // The count-down starts at 60 once the code is sent.
        QTRY_COMPARE(f.countdown(), 60);
        QCOMPARE(f.calls("sendEmail").size(), 1);
        QVERIFY(f.calls("getCodeVerify").isEmpty());
        // Reads the code the fake account service issued to this address.
        const QString code = f.accounts().lastCode(email, 5).value();
        bind->add(account::AccountBindEvent::codeChange(code));
        // The identity to bind is the type and openid the login state kept from the 401.
        bind->add(account::AccountBindEvent::bind({*login->state().thirdPartyLoginType, login->state().openid}));
        QTRY_VERIFY(bind->state().bindState);
        QVERIFY(bind->state().client);
        QCOMPARE(bind->state().client->email, std::optional<QString>(email));
        QCOMPARE(CacheUtil::getLoginClientId(), std::optional<qint64>(bind->state().client->clientId));
        const auto request = f.calls("bindThirdAccount").first().json;
        QCOMPARE(request.value("openid").toString(), f.providers().openids.value(qq));
        QCOMPARE(request.value("third_type").toInt(), qq);
        // The e-mail code is not stored anywhere either.
        QCOMPARE(f.whereIs(code), QString());

        // bindChange clears the binding prompt before the retry.
        login->add(account::AccountLoginEvent::bindChange());
        QVERIFY(!login->state().showBind);
        login->add(account::AccountLoginEvent::thirdPartyLogin(ThirdPartyLoginType::Qq));
        QTRY_VERIFY(login->state().loginClient);
        // The same QQ person now maps to the bound user.
        QCOMPARE(login->state().loginClient->clientId, bind->state().client->clientId);
    }

    // Google through the browser: PKCE S256 and a fresh state; the account's `sub` is the
    // identifier, and the tokens go with the sign-in.
    void googleSignInWithProofKey()
    {
        AccountFixture f;
        f.useFakeProviders();
        QNetworkAccessManager browser;
        GoogleSignIn client(ThirdPartySettings::current());
        // The page is browsed with redirects followed, so the fake Google returns straight to the
        // client's callback.
        client.setBrowserOpener([&browser](const QUrl &address) { browse(browser, address); });
        QSignalSpy accounts(&client, &GoogleSignIn::accountChanged);
        client.signIn();
        QTRY_COMPARE(accounts.size(), 1);
        const auto identity = accounts.first().first().value<ExternalIdentity>();
        QCOMPARE(identity.type, ThirdPartyLoginType::Google);
        QCOMPARE(identity.openid, f.providers().openids.value(google));
        QVERIFY(!client.isRunning());

        const auto auth = f.backend.service().requestsTo("google/auth").first().query;
        QCOMPARE(auth.queryItemValue("code_challenge_method"), QStringLiteral("S256"));
        QCOMPARE(auth.queryItemValue("state").size(), 22);
        const QUrlQuery token(QString::fromUtf8(f.backend.service().requestsTo("google/token").first().body));
        // The verifier sent with the token request must hash to the challenge sent with the
        // authorisation request.
        QCOMPARE(OAuthSupport::Pkce::challengeOf(token.queryItemValue("code_verifier")),
                 auth.queryItemValue("code_challenge"));
        QCOMPARE(requestsTo(f, "google/userinfo"), 1);
        QCOMPARE(f.whereIs(token.queryItemValue("code_verifier")), QString());
        QCOMPARE(f.whereIs(token.queryItemValue("code")), QString());
        // The verifier, the code and the openid all stay out of storage.
        QCOMPARE(f.whereIs(identity.openid), QString());

        // The sign-in state machine takes the identifier: Google's person is not bound yet.
        auto bloc = loginBloc(f);
        // The openid from GoogleSignIn is passed in together with the type.
        bloc->add(account::AccountLoginEvent::thirdPartyLogin(ThirdPartyLoginType::Google, identity.openid));
        QTRY_VERIFY(bloc->state().showBind);
    }

    void googleRefusesAnotherState()
    {
        AccountFixture f;
        f.useFakeProviders();
        f.providers().nextState = QStringLiteral("not-the-state-asked-for");
        QNetworkAccessManager browser;
        GoogleSignIn client(ThirdPartySettings::current());
        client.setBrowserOpener([&browser](const QUrl &address) { browse(browser, address); });
        QSignalSpy accounts(&client, &GoogleSignIn::accountChanged);
        QSignalSpy ended(&client, &GoogleSignIn::signInEnded);
        client.signIn();
        // signInEnded fires once with no account, and no token request is made.
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(accounts.size(), 0);
        QCOMPARE(requestsTo(f, "google/token"), 0);
        QVERIFY(!client.isRunning());
    }

    // The fake service refuses a verifier that does not belong to the challenge: the proof key
    // is really checked on the way.
    void googleTokenNeedsTheVerifier()
    {
        AccountFixture f;
        f.useFakeProviders();
        QNetworkAccessManager manager;
        QUrl auth = f.backend.service().url("google/auth");
        QUrlQuery q;
        const auto pkce = OAuthSupport::Pkce::generate();
        q.addQueryItem("client_id", f.providers().googleClientId);
        // Any redirect address works here, because redirects are not followed and only the
        // Location header is read.
        q.addQueryItem("redirect_uri", "http://127.0.0.1:9/");
        q.addQueryItem("response_type", "code");
        q.addQueryItem("code_challenge", pkce.challenge);
        q.addQueryItem("code_challenge_method", "S256");
        q.addQueryItem("state", "s");
        auth.setQuery(q);
        QNetworkRequest request(auth);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        QSignalSpy done(reply.get(), &QNetworkReply::finished);
        QVERIFY(done.wait());
        const QString code = QUrlQuery(QUrl::fromEncoded(reply->rawHeader("Location"))).queryItemValue("code");
        QUrlQuery form;
        form.addQueryItem("grant_type", "authorization_code");
        form.addQueryItem("client_id", f.providers().googleClientId);
        form.addQueryItem("code", code);
        form.addQueryItem("redirect_uri", "http://127.0.0.1:9/");
        // A verifier from a second, unrelated pair, so it cannot match the challenge above.
        form.addQueryItem("code_verifier", OAuthSupport::Pkce::generate().verifier);
        QNetworkRequest post(f.backend.service().url("google/token"));
        post.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        std::unique_ptr<QNetworkReply> tokenReply(manager.post(post, form.toString(QUrl::FullyEncoded).toUtf8()));
        QSignalSpy tokenDone(tokenReply.get(), &QNetworkReply::finished);
        QVERIFY(tokenDone.wait());
        // 400 shows the fake token service checks the verifier against the challenge.
        QCOMPARE(tokenReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400);
    }
};

QTEST_MAIN(ExternalSignInTest)
#include "tst_external_sign_in.moc"
