/*
 * Turns each password-reset event into new states of the bloc. Field events copy one value in.
 * SendCodeEvent hands the code request to CodeSender, giving it access to this bloc's state.
 * ResetPasswordEvent validates the form in a fixed order and then calls the repository's
 * forgetPassword. Input problems go to the hooks as warnings and leave the state untouched, while
 * a failed call ends as errorMsg in the state.
 */
#include "feature/account/reset/account_reset_bloc.h"

#include "ext/error_ext.h"
#include "feature/account/code/code_sender.h"
#include "generated/l10n.h"
#include "model/repository/client_repository.h"
#include "util/reg_exp_util.h"

namespace tessivane {

AccountResetBloc::AccountResetBloc(std::shared_ptr<ClientRepository> repository, AccountHooks hooks)
    : Bloc(account::AccountResetState{})
    , m_repository(std::move(repository))
    , m_hooks(hooks.withDefaults())
{}

QCoro::Task<> AccountResetBloc::on(const account::reset_event::AccountChangeEvent &event)
{
    emitState(state().copyWith({.account = event.account}));
    co_return;
}

QCoro::Task<> AccountResetBloc::on(const account::reset_event::CodeChangeEvent &event)
{
    emitState(state().copyWith({.msgCode = event.code}));
    co_return;
}

QCoro::Task<> AccountResetBloc::on(const account::reset_event::PasswordChangeEvent &event)
{
    emitState(state().copyWith({.password = event.password}));
    co_return;
}

QCoro::Task<> AccountResetBloc::on(const account::reset_event::ConfirmPasswordChangeEvent &event)
{
    emitState(state().copyWith({.confirmPassword = event.confirmPassword}));
    co_return;
}

QCoro::Task<> AccountResetBloc::on(const account::reset_event::SendCodeEvent &event)
{
    // A snapshot is taken so the checks and the request use the values as they were when the event
    // arrived.
    const account::AccountResetState current = state();
    if (current.account.isEmpty()) {
        m_hooks.notice(NoticeKind::Warn, S::current().login_account_hint());
        co_return;
    }
    // CodeSender gets a getter and an emitter rather than a copy of the state, so while it runs it
    // reads the latest state and emits through this bloc. The e-mail flag tells it whether the
    // account matches the e-mail pattern.
    auto sending = CodeSender::sendOnce([this] { return state(); },
                                        [this](auto next) { emitState(std::move(next)); },
                                        m_repository,
                                        CodeType::Reset,
                                        current.account,
                                        RegExpUtil::isEmail(current.account),
                                        event.verifyCode,
                                        event.sessionId,
                                        m_hooks,
                                        event.context);
    co_await sending;
}

QCoro::Task<> AccountResetBloc::on(const account::reset_event::ResetPasswordEvent &)
{
    const account::AccountResetState current = state();
    const S &s = S::current();
    const auto warn = [this](const QString &text) { m_hooks.notice(NoticeKind::Warn, text); };
    // The checks run in form order and the first failure returns, so only one warning shows. For
    // example, with both the code and the password empty, only the code hint appears.
    if (current.account.isEmpty()) {
        warn(s.login_account_hint());
        co_return;
    }
    if (current.msgCode.isEmpty()) {
        warn(s.code_input_hint());
        co_return;
    }
    if (current.password.isEmpty()) {
        warn(s.reset_password_hint());
        co_return;
    }
    if (current.confirmPassword.isEmpty()) {
        warn(s.reset_password_confirm_hint());
        co_return;
    }
    // Compared only once both fields are known to be non-empty, so this warning never stands in
    // for a missing field.
    if (current.password != current.confirmPassword) {
        warn(s.reset_password_not_same());
        co_return;
    }
    // A new attempt clears the last error and success, so that either shows again.
    emitState(current.copyWith({.errorMsg = zuno::Optional<QString>(), .resetSuccess = false}));
    // Follows the same rule as the code request: an account matching the e-mail pattern is sent as
    // Email, and anything else as Phone.
    const AccountType type = RegExpUtil::isEmail(current.account) ? AccountType::Email
                                                                  : AccountType::Phone;
    try {
        auto call = m_repository->forgetPassword(current.account,
                                                 type,
                                                 current.msgCode,
                                                 current.password);
        co_await call;
        // state() is read again after the await because change events may have arrived during the
        // call; building on `current` would undo them.
        emitState(state().copyWith({.resetSuccess = true}));
    } catch (...) {
        // catch (...) turns any exception into a message through ErrorExt. errorMsgState also
        // clears loadingMsg.
        emitState(state().errorMsgState(ErrorExt::dispatchExceptionMsg(std::current_exception())));
    }
}

} // namespace tessivane
