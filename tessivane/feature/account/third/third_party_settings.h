#pragma once

#include "model/enums/account_enums.h"
#include "tessivane_export.h"

#include <QString>
#include <QUrl>

namespace tessivane {

/// The addresses and credentials of the external sign-in services and the loopback port their
/// callback comes back to. They are build settings, empty unless the build was configured with
/// them; an environment variable of the same name replaces each one when first read. A service
/// whose settings are incomplete is not offered. None of them is ever logged or shown.
struct TESSIVANE_EXPORT ThirdPartySettings
{
    QString wechatAuthUrl;      ///< TESSIVANE_WECHAT_AUTH_URL: the authorisation pages' base
    QString wechatApiUrl;       ///< TESSIVANE_WECHAT_API_URL: the token service's base
    QString wechatAppId;        ///< TESSIVANE_WECHAT_APP_ID
    QString wechatAppSecret;    ///< TESSIVANE_WECHAT_APP_SECRET
    QString qqUrl;              ///< TESSIVANE_QQ_URL: the QQ connect service's base
    QString qqAppId;            ///< TESSIVANE_QQ_APP_ID
    QString qqAppKey;           ///< TESSIVANE_QQ_APP_KEY
    QString googleAuthUrl;      ///< TESSIVANE_GOOGLE_AUTH_URL: the authorisation endpoint
    QString googleTokenUrl;     ///< TESSIVANE_GOOGLE_TOKEN_URL: the token endpoint
    QString googleUserInfoUrl;  ///< TESSIVANE_GOOGLE_USERINFO_URL: the user-info endpoint
    QString googleClientId;     ///< TESSIVANE_GOOGLE_CLIENT_ID
    QString googleClientSecret; ///< TESSIVANE_GOOGLE_CLIENT_SECRET (may stay empty)
    /// TESSIVANE_LOGIN_CALLBACK_PORT: the port on 127.0.0.1 where WeChat and QQ send the
    /// browser back; it must be the one registered with them.
    quint16 callbackPort = 0;
    QString policyUrl;          ///< TESSIVANE_POLICY_URL: the maker's web pages' base

    /// The path on 127.0.0.1 where WeChat and QQ send the browser back.
    static QString callbackPath() { return QStringLiteral("/label/ThirdLogin"); }
    /// "http://127.0.0.1:<port>/label/ThirdLogin"; invalid without a port.
    QUrl callbackAddress() const;

    /// Whether everything the sign-in through `type` needs is set (never true for Apple).
    bool isConfigured(ThirdPartyLoginType type) const;

    /// `path` (starting with "/") below a base address, whether or not the base ends in "/".
    static QUrl endpoint(const QString &base, const QString &path);

    static ThirdPartySettings fromBuild();
    /// `base` with every value whose environment variable is set (even to an empty text)
    /// replaced by that variable.
    static ThirdPartySettings overriddenByEnvironment(ThirdPartySettings base);
    /// The settings of this run: the build's, overridden by the environment at the first read.
    static const ThirdPartySettings &current();
    /// Replaces the settings of this run (tests and tools).
    static void setCurrent(ThirdPartySettings settings);
};

} // namespace tessivane
