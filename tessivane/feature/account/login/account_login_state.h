#pragma once

#include "model/enums/account_enums.h"
#include "model/entity/client_entity.h"
#include "tessivane_export.h"

#include <zuno_optional/optional.h>

#include <QString>

#include <memory>
#include <optional>

class QDebug;

namespace tessivane {

class AuthWindow;

namespace account {

/// The two tabs of the sign-in dialog: password, or a code sent to the account.
enum class LoginType { Password, MsgCode };

/// What the sign-in dialog shows and what its sign-in sends.
struct TESSIVANE_EXPORT AccountLoginState
{
    /// The signed-in user, set once the record is saved; a later sign-in replaces it.
    std::shared_ptr<const ClientEntity> loginClient;
    LoginType loginType = LoginType::Password;
    /// The policy prompt is to be shown.
    bool showPolicyConfirm = false;
    bool policyChecked = false;
    /// The text of the field shown: the password, or the code in the code tab.
    QString password;
    /// Phone number or e-mail address as typed.
    QString account;
    /// Kind and identifier of the last external sign-in that reached the account service.
    std::optional<ThirdPartyLoginType> thirdPartyLoginType;
    QString openid;
    /// The binding page is to be shown.
    bool showBind = false;
    /// The window of the running WeChat or QQ sign-in (kept, closed, until the next one).
    std::shared_ptr<AuthWindow> webView;
    std::optional<QString> loadMsg;
    std::optional<QString> errorMsg;
    /// A code request is on its way: the code link takes no second one meanwhile.
    bool sendingCode = false;

    struct Patch
    {
        std::optional<zuno::Optional<std::shared_ptr<const ClientEntity>>> loginClient;
        std::optional<LoginType> loginType;
        std::optional<bool> showPolicyConfirm;
        std::optional<bool> policyChecked;
        std::optional<QString> password;
        std::optional<QString> account;
        std::optional<ThirdPartyLoginType> thirdPartyLoginType;
        std::optional<QString> openid;
        std::optional<bool> showBind;
        std::optional<std::shared_ptr<AuthWindow>> webView;
        zuno::OptionalArg<QString> loadMsg;
        zuno::OptionalArg<QString> errorMsg;
        std::optional<bool> sendingCode;
    };
    AccountLoginState copyWith(const Patch &patch) const;

    /// The progress overlay with `text`; no tip dialog.
    AccountLoginState loadingMsgState(const QString &text) const;
    /// The tip dialog with `text` (none: no tip dialog); no progress overlay.
    AccountLoginState errorMsgState(const std::optional<QString> &text) const;
    /// Signed in as `user`; neither overlay nor tip dialog.
    AccountLoginState loginSuccessState(std::shared_ptr<const ClientEntity> user) const;

    friend bool operator==(const AccountLoginState &, const AccountLoginState &) = default;
};

/// The state for the log: the password, the code and the external identifier are left out.
TESSIVANE_EXPORT QDebug operator<<(QDebug debug, const AccountLoginState &state);

} // namespace account
} // namespace tessivane
