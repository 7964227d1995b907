// The WeChat, QQ and Google sign-in services: each authorisation page sends the browser straight
// back to the application's callback with a code (no one to confirm), the token services turn
// the code into the person's openid.
#include "fake_service/account_samples.h"
#include "fake_service/fake_service.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QUuid>

namespace tessivane::fake {

namespace {

// Stands in for three outside sign-in services, each as an authorisation page plus a token
// exchange, all served from one FakeService. Each page checks the client id and a loopback
// redirect address, then redirects straight back with a one-time code. The code is kept in a
// shared Exchanges table tagged with the service that issued it. The token routes take that code,
// once, for an openid or an access token, and the qq and google tokens in turn map to the sample
// person's id. ExternalSignInSamples keeps the credentials, the per-service openids and the
// one-shot refuseNext and nextState switches that tests set before a sign-in.
constexpr const char *externalSignInSamplesName = "tessivane_fake_external_sign_in";

// These numbers tag grants in Exchanges::codes and key the openids map and each user's external
// bindings, so a code from one service cannot be redeemed at another.
constexpr int wechat = 1;
constexpr int qq = 2;
constexpr int google = 3;

QString fromEnvironment(const char *name, const QString &otherwise)
{
    // A variable that is set but empty still wins, so an empty value reaches the caller rather
    // than the generated default.
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : otherwise;
}

// Each character is one lowercase hex digit, 0 to f; for example randomHex(16) gives 16
// characters.
QString randomHex(int length)
{
    QString text;
    for (int i = 0; i < length; ++i) {
        text += QString::number(QRandomGenerator::global()->bounded(16), 16);
    }
    return text;
}

QString randomToken()
{
    // Id128 gives the 32 hex digits without braces or hyphens, and they are upper-cased, so each
    // code and token is a 32-character string.
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

QString queryValue(const RecordedRequest &request, const QString &key)
{
    return request.query.queryItemValue(key, QUrl::FullyDecoded);
}

/// A code the authorisation page handed out, and what it was given for.
struct Grant
{
    int thirdType = 0;
    QString redirectUri;
    QString challenge;
};

struct Exchanges
{
    // Issued code -> grant. An entry is removed when takeGrant finds it with the matching service
    // type.
    QHash<QString, Grant> codes;
    QHash<QString, QString> qqTokens;     // access token -> openid
    QHash<QString, QString> googleTokens; // access token -> sub
};

/// Only a loopback address may take the browser back.
bool isLoopback(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("http")
           && url.host() == QLatin1String("127.0.0.1");
}

/// The browser's way back: the redirect address with the code (or an error) and the state.
FakeReply redirectBack(ExternalSignInSamples &samples,
                       Exchanges &exchanges,
                       int thirdType,
                       const QUrl &redirect,
                       const QString &state,
                       const QString &challenge = QString())
{
    // Starting from the redirect address keeps any query it already carries, and code or error and
    // state are appended after it.
    QUrlQuery back(redirect);
    // refuseNext works only once: it is cleared here, so the sign-in after a refused one succeeds
    // again.
    if (samples.refuseNext) {
        samples.refuseNext = false;
        back.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
    } else {
        const QString code = randomToken();
        // The redirect is stored as its string form, and the qq and google token routes compare it
        // string for string with the redirect_uri sent to them.
        exchanges.codes.insert(code, Grant{thirdType, redirect.toString(), challenge});
        back.addQueryItem(QStringLiteral("code"), code);
    }
    // A preset nextState replaces the caller's state for this one redirect and is then reset, so
    // the next sign-in echoes the request's own state again.
    back.addQueryItem(QStringLiteral("state"), samples.nextState.value_or(state));
    samples.nextState.reset();
    QUrl target = redirect;
    target.setQuery(back);
    // 302 with an empty body; the browser follows the Location header to the application's
    // callback.
    FakeReply reply = FakeReply::bytes(QByteArray(), "text/html", 302);
    reply.headers.append({"Location", target.toEncoded()});
    return reply;
}

std::optional<Grant> takeGrant(Exchanges &exchanges, const QString &code, int thirdType)
{
    const auto it = exchanges.codes.constFind(code);
    // A code of another service is refused and left in the table, so it can still be redeemed
    // where it was issued.
    if (it == exchanges.codes.constEnd() || it->thirdType != thirdType) {
        return std::nullopt;
    }
    Grant grant = *it;
    // Each code can be exchanged only once; it is erased before the callers check redirect or
    // verifier, so a failed check still uses it up.
    exchanges.codes.erase(it);
    return grant;
}

QString s256(const QString &verifier)
{
    // SHA-256 gives 32 bytes, which base64url without '=' padding turns into 43 characters; this
    // is why google/auth rejects shorter challenges.
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding
                                             | QByteArray::OmitTrailingEquals));
}

} // namespace

ExternalSignInSamples *ExternalSignInSamples::of(const FakeService &service)
{
    // Returns null if routes::external_sign_in has not run on this service, since only that
    // function creates the child with this name.
    return service.findChild<ExternalSignInSamples *>(QLatin1String(externalSignInSamplesName),
                                                      Qt::FindDirectChildrenOnly);
}

ExternalSignInSamples::ExternalSignInSamples(FakeService &service)
    : QObject(&service)
    , wechatAppId(fromEnvironment("TESSIVANE_WECHAT_APP_ID", QStringLiteral("wx") + randomHex(16)))
    , wechatAppSecret(fromEnvironment("TESSIVANE_WECHAT_APP_SECRET", randomHex(32)))
    , qqAppId(fromEnvironment("TESSIVANE_QQ_APP_ID",
                              QString::number(100000000 + QRandomGenerator::global()->bounded(899999999))))
    , qqAppKey(fromEnvironment("TESSIVANE_QQ_APP_KEY", randomHex(16)))
    , googleClientId(fromEnvironment("TESSIVANE_GOOGLE_CLIENT_ID",
                                     QStringLiteral("123456789012-%1.apps.example.com").arg(randomHex(32))))
    , googleClientSecret(fromEnvironment("TESSIVANE_GOOGLE_CLIENT_SECRET", randomHex(24)))
{
    // This name is what ExternalSignInSamples::of looks up, so it must match
    // externalSignInSamplesName.
    setObjectName(QLatin1String(externalSignInSamplesName));
    openids = {{wechat, QStringLiteral("oWX") + randomHex(25)},
               {qq, randomHex(32).toUpper()},
               {google, QString::number(100000000000000000LL + QRandomGenerator::global()->bounded(899999999))}};
}

namespace routes {

void external_sign_in(FakeService &service)
{
    // The service becomes the QObject parent of samples, so samples lives as long as the service,
    // and the route lambdas keep only its raw pointer.
    auto *samples = new ExternalSignInSamples(service);
    // One Exchanges shared by every route below, so a code issued by an authorisation page is
    // visible to the matching token route.
    auto exchanges = std::make_shared<Exchanges>();
    // The WeChat person is already bound to the sample user; QQ and Google lead to binding.
    if (AccountSamples *accounts = AccountSamples::of(service); accounts && !accounts->users().isEmpty()) {
        // The first user's phone serves as the account name to look that user up again for
        // binding.
        if (AccountSamples::User *user = accounts->findByAccount(accounts->users().first().phone)) {
            user->external.insert(wechat, samples->openids.value(wechat));
        }
    }

    // What the application needs to reach these services (printed by the program).
    const QList<std::pair<QString, std::function<QString()>>> settings{
        {"TESSIVANE_WECHAT_AUTH_URL", [&service] { return service.url("wechat/").toString(); }},
        {"TESSIVANE_WECHAT_API_URL", [&service] { return service.url("wechat/").toString(); }},
        {"TESSIVANE_WECHAT_APP_ID", [samples] { return samples->wechatAppId; }},
        {"TESSIVANE_WECHAT_APP_SECRET", [samples] { return samples->wechatAppSecret; }},
        {"TESSIVANE_QQ_URL", [&service] { return service.url("qq/").toString(); }},
        {"TESSIVANE_QQ_APP_ID", [samples] { return samples->qqAppId; }},
        {"TESSIVANE_QQ_APP_KEY", [samples] { return samples->qqAppKey; }},
        {"TESSIVANE_GOOGLE_AUTH_URL", [&service] { return service.url("google/auth").toString(); }},
        {"TESSIVANE_GOOGLE_TOKEN_URL", [&service] { return service.url("google/token").toString(); }},
        {"TESSIVANE_GOOGLE_USERINFO_URL",
         [&service] { return service.url("google/userinfo").toString(); }},
        {"TESSIVANE_GOOGLE_CLIENT_ID", [samples] { return samples->googleClientId; }},
        {"TESSIVANE_GOOGLE_CLIENT_SECRET", [samples] { return samples->googleClientSecret; }},
        {"TESSIVANE_LOGIN_CALLBACK_PORT",
         [] { return fromEnvironment("TESSIVANE_LOGIN_CALLBACK_PORT", QStringLiteral("53682")); }},
    };
    // The values are functions, so each setting is read when requested, after the routes and the
    // service address exist.
    for (const auto &[name, value] : settings) {
        service.addSetting(name, value);
    }

    service.route(QStringLiteral("wechat/connect/qrconnect"), [samples, exchanges](const RecordedRequest &r) {
        const QUrl redirect(queryValue(r, QStringLiteral("redirect_uri")));
        // Any mismatch ends in an HTML 400 page, with no redirect back to the application.
        if (queryValue(r, QStringLiteral("appid")) != samples->wechatAppId || !isLoopback(redirect)
            || queryValue(r, QStringLiteral("response_type")) != QLatin1String("code")
            || queryValue(r, QStringLiteral("scope")) != QLatin1String("snsapi_login")) {
            return FakeReply::bytes("<p>Invalid sign-in request</p>", "text/html", 400);
        }
        return redirectBack(*samples, *exchanges, wechat, redirect, queryValue(r, QStringLiteral("state")));
    });
    service.route(QStringLiteral("wechat/sns/oauth2/access_token"), [samples, exchanges](const RecordedRequest &r) {
        const bool client = queryValue(r, QStringLiteral("appid")) == samples->wechatAppId
                            && queryValue(r, QStringLiteral("secret")) == samples->wechatAppSecret
                            && queryValue(r, QStringLiteral("grant_type")) == QLatin1String("authorization_code");
        // When the client check fails, takeGrant is not called, so the code stays valid for a
        // later correct request.
        if (!client || !takeGrant(*exchanges, queryValue(r, QStringLiteral("code")), wechat)) {
            return FakeReply::json(QJsonObject{{"errcode", 40029}, {"errmsg", "invalid code"}});
        }
        return FakeReply::json(QJsonObject{{"access_token", randomToken()},
                                           {"expires_in", 7200},
                                           {"refresh_token", randomToken()},
                                           {"openid", samples->openids.value(wechat)},
                                           {"scope", "snsapi_login"}});
    });

    service.route(QStringLiteral("qq/oauth2.0/show"), [samples, exchanges](const RecordedRequest &r) {
        const QUrl redirect(queryValue(r, QStringLiteral("redirect_uri")));
        if (queryValue(r, QStringLiteral("client_id")) != samples->qqAppId || !isLoopback(redirect)
            || queryValue(r, QStringLiteral("response_type")) != QLatin1String("code")) {
            return FakeReply::bytes("<p>Invalid sign-in request</p>", "text/html", 400);
        }
        return redirectBack(*samples, *exchanges, qq, redirect, queryValue(r, QStringLiteral("state")));
    });
    service.route(QStringLiteral("qq/oauth2.0/token"), [samples, exchanges](const RecordedRequest &r) {
        const bool client = queryValue(r, QStringLiteral("client_id")) == samples->qqAppId
                            && queryValue(r, QStringLiteral("client_secret")) == samples->qqAppKey;
        // std::nullopt here plays the same role as an unknown code, so a wrong client and a bad
        // code get the same error.
        const auto grant = client ? takeGrant(*exchanges, queryValue(r, QStringLiteral("code")), qq)
                                  : std::nullopt;
        // QQ errors come back as a callback( ... ) text body, not as JSON, and the status is left
        // at the FakeReply::bytes default.
        if (!grant || grant->redirectUri != queryValue(r, QStringLiteral("redirect_uri"))) {
            return FakeReply::bytes(
                "callback( {\"error\":100019,\"error_description\":\"code to access token error\"} );\n",
                "text/plain");
        }
        const QString token = randomToken();
        // Only the route below reads this table; no route removes entries, so each token stays
        // valid for the life of the service.
        exchanges->qqTokens.insert(token, samples->openids.value(qq));
        // On success the body is form-encoded pairs, unlike the callback-wrapped errors.
        return FakeReply::bytes("access_token=" + token.toLatin1()
                                    + "&expires_in=7776000&refresh_token=" + randomToken().toLatin1(),
                                "text/plain");
    });
    service.route(QStringLiteral("qq/oauth2.0/me"), [samples, exchanges](const RecordedRequest &r) {
        // An unknown or missing token yields an empty QString from value(), which leads to the
        // access token check error.
        const QString openid = exchanges->qqTokens.value(queryValue(r, QStringLiteral("access_token")));
        if (openid.isEmpty()) {
            return FakeReply::bytes(
                "callback( {\"error\":100016,\"error_description\":\"access token check failed\"} );\n",
                "text/plain");
        }
        return FakeReply::bytes("callback( {\"client_id\":\"" + samples->qqAppId.toLatin1()
                                    + "\",\"openid\":\"" + openid.toLatin1() + "\"} );\n",
                                "text/plain");
    });

    service.route(QStringLiteral("google/auth"), [samples, exchanges](const RecordedRequest &r) {
        const QUrl redirect(queryValue(r, QStringLiteral("redirect_uri")));
        const QString challenge = queryValue(r, QStringLiteral("code_challenge"));
        if (queryValue(r, QStringLiteral("client_id")) != samples->googleClientId || !isLoopback(redirect)
            || queryValue(r, QStringLiteral("response_type")) != QLatin1String("code")
            || queryValue(r, QStringLiteral("code_challenge_method")) != QLatin1String("S256")
            || challenge.size() < 43) {
            return FakeReply::bytes("<p>Invalid sign-in request</p>", "text/html", 400);
        }
        return redirectBack(*samples, *exchanges, google, redirect,
                            queryValue(r, QStringLiteral("state")), challenge);
    });
    service.route(QStringLiteral("google/token"), [samples, exchanges](const RecordedRequest &r) {
        // The google token request carries its fields in a form-encoded body rather than in the
        // URL query.
        const QUrlQuery form(QString::fromUtf8(r.body));
        const auto value = [&form](const char *key) {
            return form.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
        };
        const bool client = value("client_id") == samples->googleClientId
                            && value("grant_type") == QLatin1String("authorization_code");
        const auto grant = client ? takeGrant(*exchanges, value("code"), google) : std::nullopt;
        // The proof key: the verifier must hash to the challenge of the authorisation.
        if (!grant || grant->redirectUri != value("redirect_uri")
            || s256(value("code_verifier")) != grant->challenge) {
            return FakeReply::json(QJsonObject{{"error", "invalid_grant"}}, 400);
        }
        const QString token = randomToken();
        exchanges->googleTokens.insert(token, samples->openids.value(google));
        return FakeReply::json(QJsonObject{{"access_token", token},
                                           {"expires_in", 3599},
                                           {"token_type", "Bearer"},
                                           {"scope", "openid"}});
    });
    service.route(QStringLiteral("google/userinfo"), [exchanges](const RecordedRequest &r) {
        // Only a "Bearer " prefix is accepted; mid(7) drops exactly those seven characters,
        // leaving the token to look up.
        const QByteArray authorization = r.header("Authorization");
        const QString sub = authorization.startsWith("Bearer ")
                                ? exchanges->googleTokens.value(QString::fromLatin1(authorization.mid(7)))
                                : QString();
        if (sub.isEmpty()) {
            // A missing header, another scheme and an unknown token all get the same 401
            // invalid_token reply.
            return FakeReply::json(QJsonObject{{"error", "invalid_token"}}, 401);
        }
        return FakeReply::json(QJsonObject{{"sub", sub}});
    });
}

} // namespace routes

} // namespace tessivane::fake
