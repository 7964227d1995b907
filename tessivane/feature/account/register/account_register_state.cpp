/*
 * Produces updated copies of the registration state and prints it for the log. copyWith is the
 * single update path: it copies the whole state, then overwrites only the fields the patch sets.
 * The three helpers are ready-made patches for common transitions (loading, error, signed in), and
 * each leaves at most one of loadingMsg and errorMsg set. The printer shows the code and the
 * passwords only as lengths.
 */
#include "feature/account/register/account_register_state.h"

#include <QDebug>

namespace tessivane::account {

AccountRegisterState AccountRegisterState::copyWith(const Patch &patch) const
{
    AccountRegisterState next = *this;
    // loginClient has two layers. An absent outer optional keeps the current user. A present one
    // whose inner value is empty sets nullptr, which clears the user.
    if (patch.loginClient) {
        next.loginClient = patch.loginClient->value.value_or(nullptr);
    }
    next.accountType = zuno::applyValue(accountType, patch.accountType);
    next.username = zuno::applyValue(username, patch.username);
    next.account = zuno::applyValue(account, patch.account);
    next.code = zuno::applyValue(code, patch.code);
    next.password = zuno::applyValue(password, patch.password);
    next.confirmPassword = zuno::applyValue(confirmPassword, patch.confirmPassword);
    next.agreePolicy = zuno::applyValue(agreePolicy, patch.agreePolicy);
    // The helpers below pass an empty zuno::Optional here to clear a message, as opposed to
    // leaving the field out of the patch to keep it.
    next.loadingMsg = zuno::applyOptional(loadingMsg, patch.loadingMsg);
    next.errorMsg = zuno::applyOptional(errorMsg, patch.errorMsg);
    next.sendingCode = zuno::applyValue(sendingCode, patch.sendingCode);
    return next;
}

AccountRegisterState AccountRegisterState::loadingMsgState(const QString &text) const
{
    return copyWith({.loadingMsg = zuno::Optional(text), .errorMsg = zuno::Optional<QString>()});
}

AccountRegisterState AccountRegisterState::errorMsgState(const std::optional<QString> &text) const
{
    zuno::Optional<QString> error;
    // Assigning `.value` directly passes a std::nullopt text through, so
    // errorMsgState(std::nullopt) clears the error as well as the loading message.
    error.value = text;
    return copyWith({.loadingMsg = zuno::Optional<QString>(), .errorMsg = error});
}

AccountRegisterState AccountRegisterState::loginSuccessState(std::shared_ptr<const ClientEntity> user) const
{
    return copyWith({.loginClient = zuno::Optional(std::move(user)),
                     .loadingMsg = zuno::Optional<QString>(),
                     .errorMsg = zuno::Optional<QString>()});
}

QDebug operator<<(QDebug debug, const AccountRegisterState &state)
{
    QDebugStateSaver saver(debug);
    // When there is no signed-in client, 0 is printed in place of a clientId.
    debug.nospace() << "AccountRegisterState(loginClient: "
                    << (state.loginClient ? state.loginClient->clientId : 0)
                    << ", accountType: " << accountTypeValue(state.accountType)
                    << ", username: " << state.username << ", account: " << state.account
                    << ", code: <" << state.code.size() << " characters>, password: <"
                    << state.password.size() << " characters>, confirmPassword: <"
                    << state.confirmPassword.size() << " characters>, agreePolicy: "
                    << state.agreePolicy
                    << ", loadingMsg: " << state.loadingMsg.value_or(QStringLiteral("none"))
                    << ", errorMsg: " << state.errorMsg.value_or(QStringLiteral("none")) << ")";
    return debug;
}

} // namespace tessivane::account
