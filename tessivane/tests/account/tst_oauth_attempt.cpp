/*
 * Unit tests, with no network, of the parts an external sign-in attempt is built from.
 * OAuthAttempt decides whether a finished page is this attempt's callback and takes its code only
 * once. Also tested are random states and PKCE pairs, the provider addresses for authorisation,
 * token and openid, parsing of the providers' replies, and log output that must not show secrets.
 * sampleSettings gives fixed values so whole addresses can be compared as strings.
 */
#include "feature/account/third/external_identity.h"
#include "feature/account/third/oauth_attempt.h"
#include "feature/account/third/provider_requests.h"

// Declares tessivane::test, which every test of this folder opens.
#include <await_task.h>

#include <QDebug>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace tessivane;
using namespace tessivane::test;

namespace {

ThirdPartySettings sampleSettings()
{
    // Only the fields the address tests read are filled in.
    ThirdPartySettings s;
    s.wechatAuthUrl = QStringLiteral("https://open.example.com/");
    s.wechatApiUrl = QStringLiteral("https://api.example.com");
    s.wechatAppId = QStringLiteral("wx0123456789abcdef");
    s.wechatAppSecret = QStringLiteral("0123456789abcdef0123456789abcdef");
    s.qqUrl = QStringLiteral("https://graph.example.com/");
    s.qqAppId = QStringLiteral("101234567");
    s.qqAppKey = QStringLiteral("abcdEFGH12345678");
    s.callbackPort = 53682;
    return s;
}

// Must agree with callbackPort in sampleSettings, since the settings put this address into
// authorisation URLs.
const QString callback = QStringLiteral("http://127.0.0.1:53682/label/ThirdLogin");

} // namespace

class OAuthAttemptTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void callbackIsTakenOnlyWhenExact_data()
    {
        QTest::addColumn<QString>("address");
        // An empty expected code means takeCode must refuse the address.
        QTest::addColumn<QString>("code"); // empty: refused

        const QString cb = callback;
        QTest::newRow("exact") << cb + "?code=C0DE&state=S7" << "C0DE";
        QTest::newRow("order of members") << cb + "?state=S7&code=C0DE" << "C0DE";
        // The code is returned decoded.
        QTest::newRow("percent-encoded code") << cb + "?code=a%2Fb%3D&state=S7" << "a/b=";
        QTest::newRow("code= on another page")
            << "http://127.0.0.1:53682/other?code=C0DE&state=S7" << "";
        // %26 keeps the inner state inside next, so the outer address has no state of its own.
        QTest::newRow("callback inside another address's query")
            << "https://evil.example/?next=" + cb + "?code=C0DE%26state=S7" << "";
        QTest::newRow("another host carrying the callback")
            << "https://evil.example/label/ThirdLogin?code=C0DE&state=S7&x=" + cb << "";
        QTest::newRow("wrong state") << cb + "?code=C0DE&state=S8" << "";
        QTest::newRow("no state") << cb + "?code=C0DE" << "";
        // Repeated members are refused rather than one of them being picked.
        QTest::newRow("state twice") << cb + "?code=C0DE&state=S7&state=S7" << "";
        QTest::newRow("code twice") << cb + "?code=C0DE&code=OTHER&state=S7" << "";
        QTest::newRow("empty code") << cb + "?code=&state=S7" << "";
        QTest::newRow("refused by the user") << cb + "?error=access_denied&state=S7" << "";
        // Scheme, user info, host, port and path must match exactly; each of these rows changes
        // one of them.
        QTest::newRow("wrong port") << "http://127.0.0.1:53683/label/ThirdLogin?code=C0DE&state=S7" << "";
        QTest::newRow("no port") << "http://127.0.0.1/label/ThirdLogin?code=C0DE&state=S7" << "";
        QTest::newRow("https") << "https://127.0.0.1:53682/label/ThirdLogin?code=C0DE&state=S7" << "";
        QTest::newRow("host name instead of address")
            << "http://localhost:53682/label/ThirdLogin?code=C0DE&state=S7" << "";
        QTest::newRow("user info") << "http://x@127.0.0.1:53682/label/ThirdLogin?code=C0DE&state=S7" << "";
        QTest::newRow("trailing slash") << cb + "/?code=C0DE&state=S7" << "";
        QTest::newRow("longer path") << cb + "Page?code=C0DE&state=S7" << "";
        QTest::newRow("path in other case")
            << "http://127.0.0.1:53682/label/thirdlogin?code=C0DE&state=S7" << "";
        // Only the query counts, so a code in the fragment is ignored.
        QTest::newRow("code only in the fragment") << cb + "?state=S7#code=C0DE" << "";
    }
    void callbackIsTakenOnlyWhenExact()
    {
        QFETCH(QString, address);
        QFETCH(QString, code);
        OAuthAttempt attempt(ThirdPartyLoginType::Wechat, QUrl(callback), QStringLiteral("S7"));
        const std::optional<QString> taken = attempt.takeCode(QUrl(address));
        QCOMPARE(taken.value_or(QString()), code);
        // An attempt is spent only when a code was taken.
        QCOMPARE(attempt.isSpent(), !code.isEmpty());
    }

    void secondCallbackIsRefused()
    {
        OAuthAttempt attempt(ThirdPartyLoginType::Qq, QUrl(callback), QStringLiteral("S7"));
        QCOMPARE(attempt.takeCode(QUrl(callback + "?code=FIRST&state=S7")), QStringLiteral("FIRST"));
        // Once the attempt is spent, even a correct callback gives nothing.
        QVERIFY(!attempt.takeCode(QUrl(callback + "?code=SECOND&state=S7")));
    }

    void attemptWithoutStateTakesNothing()
    {
        OAuthAttempt attempt(ThirdPartyLoginType::Qq, QUrl(callback), QString());
        // An empty expected state never matches, not even an empty state in the address.
        QVERIFY(!attempt.takeCode(QUrl(callback + "?code=C0DE&state=")));
    }

    void statesAreFreshAndLongEnough()
    {
        QSet<QString> seen;
        // 22 base64url characters without padding carry 132 bits.
        static const QRegularExpression base64Url(QStringLiteral("^[A-Za-z0-9_-]{22}$"));
        for (int i = 0; i < 200; ++i) {
            const QString state = OAuthSupport::newState();
            QVERIFY2(base64Url.match(state).hasMatch(), qPrintable(state));
            seen.insert(state);
        }
        // 200 distinct results: no repeats in this sample.
        QCOMPARE(seen.size(), 200);
    }

    void pkceChallengeIsS256OfTheVerifier()
    {
        // The example pair of the PKCE standard (RFC 7636, appendix B).
        QCOMPARE(OAuthSupport::Pkce::challengeOf(
                     QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
                 QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
        const auto pkce = OAuthSupport::Pkce::generate();
        // 43 is the shortest verifier PKCE allows, and also the unpadded base64url length of 32
        // bytes.
        QCOMPARE(pkce.verifier.size(), 43);
        QCOMPARE(pkce.challenge, OAuthSupport::Pkce::challengeOf(pkce.verifier));
        QVERIFY(pkce.verifier != OAuthSupport::Pkce::generate().verifier);
    }

    void addresses_data()
    {
        QTest::addColumn<QUrl>("address");
        QTest::addColumn<QString>("expected");
        const ThirdPartySettings s = sampleSettings();
        // The callback as it appears inside a query, with ':' and '/' percent-encoded.
        const QString encodedCallback = QStringLiteral("http%3A%2F%2F127.0.0.1%3A53682%2Flabel%2FThirdLogin");
        QTest::newRow("wechat authorisation")
            << WechatLogin::authorizationUrl(s, QStringLiteral("S7"))
            << "https://open.example.com/connect/qrconnect?appid=wx0123456789abcdef&redirect_uri="
                   + encodedCallback
                   + "&response_type=code&scope=snsapi_login&state=S7#wechat_redirect";
        // The & in the code becomes %26, so a code cannot add query members of its own.
        QTest::newRow("wechat token")
            << WechatLogin::tokenUrl(s, QStringLiteral("C0DE&x"))
            << "https://api.example.com/sns/oauth2/access_token?appid=wx0123456789abcdef"
               "&secret=0123456789abcdef0123456789abcdef&code=C0DE%26x&grant_type=authorization_code";
        QTest::newRow("qq authorisation")
            << QqLogin::authorizationUrl(s, QStringLiteral("S7"))
            << "https://graph.example.com/oauth2.0/show?which=Login&display=pc&client_id=101234567"
               "&redirect_uri="
                   + encodedCallback + "&response_type=code&state=S7";
        QTest::newRow("qq token")
            << QqLogin::tokenUrl(s, QStringLiteral("C0DE"))
            << "https://graph.example.com/oauth2.0/token?grant_type=authorization_code"
               "&client_id=101234567&client_secret=abcdEFGH12345678&code=C0DE&redirect_uri="
                   + encodedCallback;
        // The / in the token becomes %2F.
        QTest::newRow("qq me") << QqLogin::meUrl(s, QStringLiteral("T/K"))
                               << "https://graph.example.com/oauth2.0/me?access_token=T%2FK";
    }
    void addresses()
    {
        QFETCH(QUrl, address);
        QFETCH(QString, expected);
        QCOMPARE(address.toString(QUrl::FullyEncoded), expected);
    }

    void wechatTokenReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("openid");
        QTest::newRow("token") << QByteArray(R"({"access_token":"AT","expires_in":7200,"openid":"oWX1"})")
                               << "oWX1";
        // Only a non-empty string openid counts; errors, numbers and non-JSON give nothing.
        QTest::newRow("error") << QByteArray(R"({"errcode":40029,"errmsg":"invalid code"})") << "";
        QTest::newRow("empty openid") << QByteArray(R"({"openid":""})") << "";
        QTest::newRow("number openid") << QByteArray(R"({"openid":12})") << "";
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << "";
    }
    void wechatTokenReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, openid);
        QCOMPARE(WechatLogin::openidFromTokenReply(body).value_or(QString()), openid);
    }

    void qqTokenReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("token");
        QTest::newRow("token and expiry")
            << QByteArray("access_token=FE04C1&expires_in=7776000&refresh_token=88E4") << "FE04C1";
        QTest::newRow("token alone") << QByteArray("access_token=FE04C1") << "FE04C1";
        // The token is form-decoded: %2B becomes +.
        QTest::newRow("encoded token") << QByteArray("access_token=a%2Bb&expires_in=1") << "a+b";
        // Token errors come as a callback( … ) script, not as form data.
        QTest::newRow("error callback")
            << QByteArray(R"(callback( {"error":100019,"error_description":"code to access token error"} );)")
            << "";
        QTest::newRow("empty token") << QByteArray("access_token=&expires_in=1") << "";
    }
    void qqTokenReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, token);
        QCOMPARE(QqLogin::accessTokenFromReply(body).value_or(QString()), token);
    }

    void qqMeReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("openid");
        // The JSON object is parsed with or without the callback( … ) wrapper.
        QTest::newRow("script call")
            << QByteArray("callback( {\"client_id\":\"101234567\",\"openid\":\"4A1B\"} );\n") << "4A1B";
        QTest::newRow("bare object") << QByteArray(R"({"client_id":"1","openid":"4A1B"})") << "4A1B";
        QTest::newRow("blanks around the colon")
            << QByteArray(R"(callback( { "openid" : "4A1B" } );)") << "4A1B";
        QTest::newRow("error") << QByteArray(R"(callback( {"error":100016,"error_description":"x"} );)")
                               << "";
        QTest::newRow("no object") << QByteArray("callback( );") << "";
        // An object that never closes is refused rather than searched for an openid.
        QTest::newRow("broken object") << QByteArray("callback( {\"openid\":\"4A1B\" );") << "";
    }
    void qqMeReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, openid);
        QCOMPARE(QqLogin::openidFromMeReply(body).value_or(QString()), openid);
    }

    void logTextsLeaveSecretsOut()
    {
        // User info, query and fragment are dropped; scheme, host, port and path are kept.
        QCOMPARE(OAuthSupport::redactedAddress(
                     QUrl("https://u:p@api.example.com:8443/sns/oauth2/access_token?secret=X&code=Y#f")),
                 QStringLiteral("https://api.example.com:8443/sns/oauth2/access_token"));
        QString text;
        QDebug(&text) << ExternalIdentity{ThirdPartyLoginType::Qq, QStringLiteral("SECRETOPENID")};
        QVERIFY2(!text.contains(QLatin1String("SECRETOPENID")), qPrintable(text));
        // The type is still shown, as its number: Qq gives 2.
        QVERIFY(text.contains(QLatin1String("third type 2")));
        OAuthAttempt attempt(ThirdPartyLoginType::Wechat, QUrl(callback), QStringLiteral("STATE123"));
        text.clear();
        QDebug(&text) << attempt;
        // The attempt's state must not appear in its debug output.
        QVERIFY2(!text.contains(QLatin1String("STATE123")), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(OAuthAttemptTest)
#include "tst_oauth_attempt.moc"
