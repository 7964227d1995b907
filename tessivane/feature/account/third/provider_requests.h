#pragma once

#include "feature/account/third/third_party_settings.h"
#include "tessivane_export.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace tessivane {

/// The addresses of the WeChat sign-in (its authorisation page and token service) and the
/// reading of its replies.
namespace WechatLogin {

/// "<auth>/connect/qrconnect?appid=…&redirect_uri=…&response_type=code&scope=snsapi_login
/// &state=…#wechat_redirect", the callback address percent-encoded.
TESSIVANE_EXPORT QUrl authorizationUrl(const ThirdPartySettings &settings, const QString &state);
/// "<api>/sns/oauth2/access_token?appid=…&secret=…&code=…&grant_type=authorization_code".
TESSIVANE_EXPORT QUrl tokenUrl(const ThirdPartySettings &settings, const QString &code);
/// The `openid` text of the token reply's JSON object; none when the reply is not such an
/// object or the member is missing or empty.
TESSIVANE_EXPORT std::optional<QString> openidFromTokenReply(const QByteArray &body);

} // namespace WechatLogin

/// The addresses of the QQ sign-in (its authorisation page, token and "me" services) and the
/// reading of its replies.
namespace QqLogin {

/// "<qq>/oauth2.0/show?which=Login&display=pc&client_id=…&redirect_uri=…&response_type=code
/// &state=…", the callback address percent-encoded.
TESSIVANE_EXPORT QUrl authorizationUrl(const ThirdPartySettings &settings, const QString &state);
/// "<qq>/oauth2.0/token?grant_type=authorization_code&client_id=…&client_secret=…&code=…
/// &redirect_uri=…".
TESSIVANE_EXPORT QUrl tokenUrl(const ThirdPartySettings &settings, const QString &code);
/// "<qq>/oauth2.0/me?access_token=…".
TESSIVANE_EXPORT QUrl meUrl(const ThirdPartySettings &settings, const QString &accessToken);
/// The value after the first "access_token=" of the token reply, up to the next "&" or the
/// end; none without one (an error reply).
TESSIVANE_EXPORT std::optional<QString> accessTokenFromReply(const QByteArray &body);
/// The `openid` of the "me" reply, which is a JSON object wrapped in a script call
/// (`callback( {"client_id":"…","openid":"…"} );`) or a bare object; none without one.
TESSIVANE_EXPORT std::optional<QString> openidFromMeReply(const QByteArray &body);

} // namespace QqLogin

} // namespace tessivane
