/*
 * Builds new binding states from patches and formats them for the log. copyWith starts from a copy
 * and replaces each field the patch names. Its OptionalArg fields can also set loadMsg and
 * errorMsg to none, and errorMsgState is built on copyWith.
 */
#include "feature/account/bind/account_bind_state.h"

#include <QDebug>

namespace tessivane::account {

AccountBindState AccountBindState::copyWith(const Patch &patch) const
{
    AccountBindState next = *this;
    next.account = zuno::applyValue(account, patch.account);
    next.code = zuno::applyValue(code, patch.code);
    next.bindState = zuno::applyValue(bindState, patch.bindState);
    next.client = zuno::applyValue(client, patch.client);
    // The two messages go through applyOptional, so a patch can set them to a text or clear them;
    // BindEvent uses this to clear the last error.
    next.loadMsg = zuno::applyOptional(loadMsg, patch.loadMsg);
    next.errorMsg = zuno::applyOptional(errorMsg, patch.errorMsg);
    next.sendingCode = zuno::applyValue(sendingCode, patch.sendingCode);
    return next;
}

AccountBindState AccountBindState::errorMsgState(const std::optional<QString> &text) const
{
    zuno::Optional<QString> error;
    // A missing text wraps to an empty Optional, which clears errorMsg rather than keeping the old
    // one.
    error.value = text;
    return copyWith({.loadMsg = zuno::Optional<QString>(), .errorMsg = error});
}

QDebug operator<<(QDebug debug, const AccountBindState &state)
{
    QDebugStateSaver saver(debug);
    // The code appears only as its length, e.g. "<6 characters>", and a missing client logs as 0.
    debug.nospace() << "AccountBindState(account: " << state.account << ", code: <"
                    << state.code.size() << " characters>, bindState: " << state.bindState
                    << ", client: " << (state.client ? state.client->clientId : 0)
                    << ", errorMsg: " << state.errorMsg.value_or(QStringLiteral("none")) << ")";
    return debug;
}

} // namespace tessivane::account
