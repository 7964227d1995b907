/*
 * Builds new sign-in states from old ones and prints them for the log. copyWith copies the state
 * and overwrites only the fields the Patch carries. The three named helpers are fixed patches that
 * set or clear the progress text, the tip text and the signed-in user together, so after any of
 * them the progress overlay and the tip are never both set.
 */
#include "feature/account/login/account_login_state.h"

#include <QDebug>

namespace tessivane::account {

AccountLoginState AccountLoginState::copyWith(const Patch &patch) const
{
    AccountLoginState next = *this;
    if (patch.loginClient) {
        // A present patch field replaces the user, and an empty inner value sets it to null, so a
        // patch can clear the user as well as set it.
        next.loginClient = patch.loginClient->value.value_or(nullptr);
    }
    next.loginType = zuno::applyValue(loginType, patch.loginType);
    next.showPolicyConfirm = zuno::applyValue(showPolicyConfirm, patch.showPolicyConfirm);
    next.policyChecked = zuno::applyValue(policyChecked, patch.policyChecked);
    next.password = zuno::applyValue(password, patch.password);
    next.account = zuno::applyValue(account, patch.account);
    // Only a present kind is copied, so once an external sign-in has set a kind, no patch can
    // return it to none.
    if (patch.thirdPartyLoginType) {
        next.thirdPartyLoginType = patch.thirdPartyLoginType;
    }
    next.openid = zuno::applyValue(openid, patch.openid);
    next.showBind = zuno::applyValue(showBind, patch.showBind);
    next.webView = zuno::applyValue(webView, patch.webView);
    next.loadMsg = zuno::applyOptional(loadMsg, patch.loadMsg);
    next.errorMsg = zuno::applyOptional(errorMsg, patch.errorMsg);
    next.sendingCode = zuno::applyValue(sendingCode, patch.sendingCode);
    return next;
}

AccountLoginState AccountLoginState::loadingMsgState(const QString &text) const
{
    // The empty Optional for errorMsg clears any earlier tip when work starts.
    return copyWith({.loadMsg = zuno::Optional(text), .errorMsg = zuno::Optional<QString>()});
}

AccountLoginState AccountLoginState::errorMsgState(const std::optional<QString> &text) const
{
    zuno::Optional<QString> error;
    // A std::nullopt text gives an empty error, which clears the tip as well as the progress text.
    error.value = text;
    return copyWith({.loadMsg = zuno::Optional<QString>(), .errorMsg = error});
}

AccountLoginState AccountLoginState::loginSuccessState(std::shared_ptr<const ClientEntity> user) const
{
    return copyWith({.loginClient = zuno::Optional(std::move(user)),
                     .loadMsg = zuno::Optional<QString>(),
                     .errorMsg = zuno::Optional<QString>()});
}

QDebug operator<<(QDebug debug, const AccountLoginState &state)
{
    // Restores the stream's spacing when the function returns, so the nospace() below does not
    // carry over to the caller's stream.
    QDebugStateSaver saver(debug);
    // Secrets print only as lengths: a password "abc123" prints as <6 characters>. A missing user
    // or external kind prints 0.
    debug.nospace() << "AccountLoginState(loginClient: "
                    << (state.loginClient ? state.loginClient->clientId : 0)
                    << ", loginType: " << (state.loginType == LoginType::MsgCode ? "msgCode" : "password")
                    << ", showPolicyConfirm: " << state.showPolicyConfirm
                    << ", policyChecked: " << state.policyChecked
                    << ", password: <" << state.password.size() << " characters>"
                    << ", account: " << state.account
                    << ", thirdType: "
                    << (state.thirdPartyLoginType ? thirdTypeValue(*state.thirdPartyLoginType) : 0)
                    << ", openid: <" << state.openid.size() << " characters>"
                    << ", showBind: " << state.showBind
                    << ", loadMsg: " << state.loadMsg.value_or(QStringLiteral("none"))
                    << ", errorMsg: " << state.errorMsg.value_or(QStringLiteral("none"))
                    << ", sendingCode: " << state.sendingCode
                    << ")";
    return debug;
}

} // namespace tessivane::account
