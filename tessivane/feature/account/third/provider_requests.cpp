/*
 * Builds the WeChat and QQ sign-in addresses from the settings and reads the user identifier out
 * of their replies. Each address is a settings base plus a fixed path. Its query is built by
 * OAuthSupport::encodedQuery, so values such as the callback address arrive as single, fully
 * encoded parameters. WeChat's token reply is JSON with the openid in it. QQ takes two steps: the
 * access token is read from the token reply as form text, then the openid from the "me" reply,
 * whose JSON object may be wrapped in other text. Each reader returns none rather than an empty
 * value.
 */
#include "feature/account/third/provider_requests.h"

#include "feature/account/third/oauth_attempt.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tessivane {

namespace {

QUrl withQuery(const QString &base,
               const QString &path,
               const QList<std::pair<QString, QString>> &items,
               const QString &fragment = QString())
{
    QUrl url = ThirdPartySettings::endpoint(base, path);
    // The query text is already fully percent-encoded, so it is set in StrictMode rather than
    // being re-encoded.
    url.setQuery(OAuthSupport::encodedQuery(items), QUrl::StrictMode);
    // Of the addresses built here, only WeChat's authorisation address passes a fragment.
    if (!fragment.isEmpty()) {
        url.setFragment(fragment);
    }
    return url;
}

std::optional<QString> nonEmptyText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // A number, a null or an empty text all count as missing.
    if (!value.isString() || value.toString().isEmpty()) {
        return std::nullopt;
    }
    return value.toString();
}

} // namespace

QUrl WechatLogin::authorizationUrl(const ThirdPartySettings &settings, const QString &state)
{
    return withQuery(settings.wechatAuthUrl,
                     QStringLiteral("/connect/qrconnect"),
                     {{QStringLiteral("appid"), settings.wechatAppId},
                      {QStringLiteral("redirect_uri"), settings.callbackAddress().toString()},
                      {QStringLiteral("response_type"), QStringLiteral("code")},
                      {QStringLiteral("scope"), QStringLiteral("snsapi_login")},
                      {QStringLiteral("state"), state}},
                     QStringLiteral("wechat_redirect"));
}

QUrl WechatLogin::tokenUrl(const ThirdPartySettings &settings, const QString &code)
{
    return withQuery(settings.wechatApiUrl,
                     QStringLiteral("/sns/oauth2/access_token"),
                     {{QStringLiteral("appid"), settings.wechatAppId},
                      {QStringLiteral("secret"), settings.wechatAppSecret},
                      {QStringLiteral("code"), code},
                      {QStringLiteral("grant_type"), QStringLiteral("authorization_code")}});
}

std::optional<QString> WechatLogin::openidFromTokenReply(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // Anything that is not a JSON object (invalid text, an array, an empty body) gives none.
    if (!document.isObject()) {
        return std::nullopt;
    }
    return nonEmptyText(document.object(), QStringLiteral("openid"));
}

QUrl QqLogin::authorizationUrl(const ThirdPartySettings &settings, const QString &state)
{
    return withQuery(settings.qqUrl,
                     QStringLiteral("/oauth2.0/show"),
                     {{QStringLiteral("which"), QStringLiteral("Login")},
                      {QStringLiteral("display"), QStringLiteral("pc")},
                      {QStringLiteral("client_id"), settings.qqAppId},
                      {QStringLiteral("redirect_uri"), settings.callbackAddress().toString()},
                      {QStringLiteral("response_type"), QStringLiteral("code")},
                      {QStringLiteral("state"), state}});
}

QUrl QqLogin::tokenUrl(const ThirdPartySettings &settings, const QString &code)
{
    return withQuery(settings.qqUrl,
                     QStringLiteral("/oauth2.0/token"),
                     {{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                      {QStringLiteral("client_id"), settings.qqAppId},
                      {QStringLiteral("client_secret"), settings.qqAppKey},
                      {QStringLiteral("code"), code},
                      {QStringLiteral("redirect_uri"), settings.callbackAddress().toString()}});
}

QUrl QqLogin::meUrl(const ThirdPartySettings &settings, const QString &accessToken)
{
    // The access token is carried in the query; log this address only in redacted form.
    return withQuery(settings.qqUrl,
                     QStringLiteral("/oauth2.0/me"),
                     {{QStringLiteral("access_token"), accessToken}});
}

std::optional<QString> QqLogin::accessTokenFromReply(const QByteArray &body)
{
    static const QByteArray key = "access_token=";
    // The reply is read as form text. For example, "access_token=AB%2BC&expires_in=1" gives
    // "AB+C".
    const qsizetype start = body.indexOf(key);
    if (start < 0) {
        return std::nullopt;
    }
    const qsizetype from = start + key.size();
    qsizetype end = body.indexOf('&', from);
    if (end < 0) {
        end = body.size();
    }
    // Surrounding whitespace, such as a trailing newline, is trimmed before decoding.
    const QByteArray raw = body.mid(from, end - from).trimmed();
    if (raw.isEmpty()) {
        return std::nullopt;
    }
    return QUrl::fromPercentEncoding(raw);
}

std::optional<QString> QqLogin::openidFromMeReply(const QByteArray &body)
{
    // The text runs from the first '{' to the last '}', so a wrapper like "callback( … );" is cut
    // off and any nested object stays inside.
    const qsizetype open = body.indexOf('{');
    const qsizetype close = body.lastIndexOf('}');
    // No '{', or a '}' only before the first '{', means there is no object.
    if (open < 0 || close < open) {
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(body.mid(open, close - open + 1));
    if (!document.isObject()) {
        return std::nullopt;
    }
    return nonEmptyText(document.object(), QStringLiteral("openid"));
}

} // namespace tessivane
