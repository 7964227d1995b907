/*
 * Gives the reset form's state its update by copy and patch, and a printer for the log. copyWith
 * copies every field and replaces only the ones the patch sets. errorMsgState sets or clears the
 * error and clears loadingMsg.
 */
#include "feature/account/reset/account_reset_state.h"

#include <QDebug>

namespace tessivane::account {

AccountResetState AccountResetState::copyWith(const Patch &patch) const
{
    AccountResetState next = *this;
    next.account = zuno::applyValue(account, patch.account);
    next.msgCode = zuno::applyValue(msgCode, patch.msgCode);
    next.password = zuno::applyValue(password, patch.password);
    next.confirmPassword = zuno::applyValue(confirmPassword, patch.confirmPassword);
    next.loadingMsg = zuno::applyOptional(loadingMsg, patch.loadingMsg);
    next.errorMsg = zuno::applyOptional(errorMsg, patch.errorMsg);
    next.resetSuccess = zuno::applyValue(resetSuccess, patch.resetSuccess);
    next.sendingCode = zuno::applyValue(sendingCode, patch.sendingCode);
    return next;
}

AccountResetState AccountResetState::errorMsgState(const std::optional<QString> &text) const
{
    zuno::Optional<QString> error;
    // Assigning `.value` directly lets std::nullopt through, so errorMsgState(std::nullopt) clears
    // the error.
    error.value = text;
    return copyWith({.loadingMsg = zuno::Optional<QString>(), .errorMsg = error});
}

QDebug operator<<(QDebug debug, const AccountResetState &state)
{
    QDebugStateSaver saver(debug);
    // The code and the passwords appear only as lengths. loadingMsg and sendingCode are not
    // printed.
    debug.nospace() << "AccountResetState(account: " << state.account << ", msgCode: <"
                    << state.msgCode.size() << " characters>, password: <"
                    << state.password.size() << " characters>, confirmPassword: <"
                    << state.confirmPassword.size() << " characters>, errorMsg: "
                    << state.errorMsg.value_or(QStringLiteral("none"))
                    << ", resetSuccess: " << state.resetSuccess << ")";
    return debug;
}

} // namespace tessivane::account
