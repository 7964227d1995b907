/*
 * Assembles the sign-in settings of a run. fromBuild fills them from compile-time macros,
 * overriddenByEnvironment replaces each value whose variable is set, and runSettings keeps the
 * result in one function-local static built on its first use. current and setCurrent read and
 * replace that same object, so a setCurrent made before any read still builds the build and
 * environment values first, then replaces them. isConfigured decides for each service whether its
 * addresses are http or https with a host and its identifiers are non-empty. callbackAddress turns
 * the port into the loopback callback URL.
 */
#include "feature/account/third/third_party_settings.h"

#include "third_party_build_settings.h"

#include <QtGlobal>

namespace tessivane {

namespace {

void overrideFrom(const char *variable, QString &value)
{
    // A variable set to an empty text still replaces the value, so the environment can clear a
    // build setting; an unset variable leaves it alone.
    if (qEnvironmentVariableIsSet(variable)) {
        value = qEnvironmentVariable(variable);
    }
}

quint16 portFrom(const QString &text)
{
    bool ok = false;
    // Surrounding spaces are accepted: " 8080 " gives 8080. "0", "70000" or "abc" give 0, which
    // means no port.
    const uint port = text.trimmed().toUInt(&ok);
    return ok && port > 0 && port <= 65535 ? static_cast<quint16>(port) : 0;
}

ThirdPartySettings &runSettings()
{
    // The static is initialised once, at the first call; environment changes after that are not
    // seen.
    static ThirdPartySettings settings =
        ThirdPartySettings::overriddenByEnvironment(ThirdPartySettings::fromBuild());
    return settings;
}

bool isWebAddress(const QString &text)
{
    const QUrl url(text);
    return url.isValid() && !url.host().isEmpty()
           && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

} // namespace

QUrl ThirdPartySettings::callbackAddress() const
{
    // Port 0 means unset. The empty URL returned then fails isValid, for example in
    // OAuthAttempt::isCallback.
    if (callbackPort == 0) {
        return {};
    }
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(callbackPort);
    url.setPath(callbackPath());
    return url;
}

bool ThirdPartySettings::isConfigured(ThirdPartyLoginType type) const
{
    switch (type) {
    case ThirdPartyLoginType::Wechat:
        // WeChat needs both bases, its id, its secret and the callback port, since its
        // redirect_uri is the loopback callback.
        return isWebAddress(wechatAuthUrl) && isWebAddress(wechatApiUrl) && !wechatAppId.isEmpty()
               && !wechatAppSecret.isEmpty() && callbackPort != 0;
    case ThirdPartyLoginType::Qq:
        return isWebAddress(qqUrl) && !qqAppId.isEmpty() && !qqAppKey.isEmpty() && callbackPort != 0;
    // Google needs no fixed port, because its listener takes a free one, and its client secret may
    // be empty.
    case ThirdPartyLoginType::Google:
        return isWebAddress(googleAuthUrl) && isWebAddress(googleTokenUrl)
               && isWebAddress(googleUserInfoUrl) && !googleClientId.isEmpty();
    case ThirdPartyLoginType::Apple:
        return false;
    }
    // This is reached only for a value outside the enum's cases.
    return false;
}

QUrl ThirdPartySettings::endpoint(const QString &base, const QString &path)
{
    QString address = base;
    while (address.endsWith(QLatin1Char('/'))) {
        address.chop(1);
    }
    return QUrl(address + path);
}

ThirdPartySettings ThirdPartySettings::fromBuild()
{
    ThirdPartySettings s;
    s.wechatAuthUrl = QStringLiteral(TESSIVANE_BUILD_WECHAT_AUTH_URL);
    s.wechatApiUrl = QStringLiteral(TESSIVANE_BUILD_WECHAT_API_URL);
    s.wechatAppId = QStringLiteral(TESSIVANE_BUILD_WECHAT_APP_ID);
    s.wechatAppSecret = QStringLiteral(TESSIVANE_BUILD_WECHAT_APP_SECRET);
    s.qqUrl = QStringLiteral(TESSIVANE_BUILD_QQ_URL);
    s.qqAppId = QStringLiteral(TESSIVANE_BUILD_QQ_APP_ID);
    s.qqAppKey = QStringLiteral(TESSIVANE_BUILD_QQ_APP_KEY);
    s.googleAuthUrl = QStringLiteral(TESSIVANE_BUILD_GOOGLE_AUTH_URL);
    s.googleTokenUrl = QStringLiteral(TESSIVANE_BUILD_GOOGLE_TOKEN_URL);
    s.googleUserInfoUrl = QStringLiteral(TESSIVANE_BUILD_GOOGLE_USERINFO_URL);
    s.googleClientId = QStringLiteral(TESSIVANE_BUILD_GOOGLE_CLIENT_ID);
    s.googleClientSecret = QStringLiteral(TESSIVANE_BUILD_GOOGLE_CLIENT_SECRET);
    // A build port text that cannot be used becomes 0, which leaves WeChat and QQ unconfigured.
    s.callbackPort = portFrom(QStringLiteral(TESSIVANE_BUILD_LOGIN_CALLBACK_PORT));
    s.policyUrl = QStringLiteral(TESSIVANE_BUILD_POLICY_URL);
    return s;
}

ThirdPartySettings ThirdPartySettings::overriddenByEnvironment(ThirdPartySettings base)
{
    overrideFrom("TESSIVANE_WECHAT_AUTH_URL", base.wechatAuthUrl);
    overrideFrom("TESSIVANE_WECHAT_API_URL", base.wechatApiUrl);
    overrideFrom("TESSIVANE_WECHAT_APP_ID", base.wechatAppId);
    overrideFrom("TESSIVANE_WECHAT_APP_SECRET", base.wechatAppSecret);
    overrideFrom("TESSIVANE_QQ_URL", base.qqUrl);
    overrideFrom("TESSIVANE_QQ_APP_ID", base.qqAppId);
    overrideFrom("TESSIVANE_QQ_APP_KEY", base.qqAppKey);
    overrideFrom("TESSIVANE_GOOGLE_AUTH_URL", base.googleAuthUrl);
    overrideFrom("TESSIVANE_GOOGLE_TOKEN_URL", base.googleTokenUrl);
    overrideFrom("TESSIVANE_GOOGLE_USERINFO_URL", base.googleUserInfoUrl);
    overrideFrom("TESSIVANE_GOOGLE_CLIENT_ID", base.googleClientId);
    overrideFrom("TESSIVANE_GOOGLE_CLIENT_SECRET", base.googleClientSecret);
    // The port is replaced whenever the variable is set; an empty or bad value gives 0, which
    // turns WeChat and QQ off.
    if (qEnvironmentVariableIsSet("TESSIVANE_LOGIN_CALLBACK_PORT")) {
        base.callbackPort = portFrom(qEnvironmentVariable("TESSIVANE_LOGIN_CALLBACK_PORT"));
    }
    overrideFrom("TESSIVANE_POLICY_URL", base.policyUrl);
    return base;
}

const ThirdPartySettings &ThirdPartySettings::current()
{
    return runSettings();
}

void ThirdPartySettings::setCurrent(ThirdPartySettings settings)
{
    // This assigns to the one static object, so references returned earlier by current() see the
    // new values.
    runSettings() = std::move(settings);
}

} // namespace tessivane
