/*
 * Drives the registration form. Each field event copies one value into the state, and a code
 * request goes through CodeSender. The registration event checks the form, calls the repository,
 * saves the returned user and emits it as signed in. Warnings go out through the hooks, while
 * progress and failures travel in the state's loading and error texts for the dialog to show.
 */
#include "feature/account/register/account_register_bloc.h"

#include "ext/error_ext.h"
#include "feature/account/code/code_sender.h"
#include "generated/l10n.h"
#include "model/local/cache_util.h"
#include "model/repository/client_repository.h"

namespace tessivane {

AccountRegisterBloc::AccountRegisterBloc(std::shared_ptr<ClientRepository> repository,
                                         AccountHooks hooks)
    : Bloc(account::AccountRegisterState{})
    , m_repository(std::move(repository))
    , m_hooks(hooks.withDefaults())
{}

QCoro::Task<> AccountRegisterBloc::on(const account::register_event::AccountTypeChangeEvent &event)
{
    emitState(state().copyWith({.accountType = event.accountType}));
    co_return;
}

QCoro::Task<> AccountRegisterBloc::on(const account::register_event::UsernameChangeEvent &event)
{
    emitState(state().copyWith({.username = event.username}));
    co_return;
}

QCoro::Task<> AccountRegisterBloc::on(const account::register_event::AccountChangeEvent &event)
{
    emitState(state().copyWith({.account = event.account}));
    co_return;
}

QCoro::Task<> AccountRegisterBloc::on(const account::register_event::CodeChangeEvent &event)
{
    emitState(state().copyWith({.code = event.code}));
    co_return;
}

QCoro::Task<> AccountRegisterBloc::on(const account::register_event::PasswordChangeEvent &event)
{
    emitState(state().copyWith({.password = event.password}));
    co_return;
}

QCoro::Task<> AccountRegisterBloc::on(
    const account::register_event::ConfirmPasswordChangeEvent &event)
{
    emitState(state().copyWith({.confirmPassword = event.confirmPassword}));
    co_return;
}

QCoro::Task<> AccountRegisterBloc::on(const account::register_event::AgreePolicyChangeEvent &event)
{
    emitState(state().copyWith({.agreePolicy = event.agree}));
    co_return;
}

QCoro::Task<> AccountRegisterBloc::on(const account::register_event::SendCodeEvent &event)
{
    // A copy taken before any await, so the account and kind sent are the ones present when the
    // request starts.
    const account::AccountRegisterState current = state();
    const bool byEmail = current.accountType == AccountType::Email;
    const S &s = S::current();
    // An empty account warns with the hint for the chosen kind and sends nothing; for example,
    // kind Email with empty text shows the e-mail hint.
    if (current.account.isEmpty()) {
        m_hooks.notice(NoticeKind::Warn,
                       byEmail ? s.account_email_input_hint() : s.account_phone_input_hint());
        co_return;
    }
    // By the chosen kind, not by the e-mail test.
    auto sending = CodeSender::sendOnce([this] { return state(); },
                                        [this](auto next) { emitState(std::move(next)); },
                                        m_repository,
                                        CodeType::Register,
                                        current.account,
                                        byEmail,
                                        event.verifyCode,
                                        event.sessionId,
                                        m_hooks,
                                        event.context);
    // The getter and emitter lambdas let the sender read and replace the live state while it runs,
    // instead of the copy taken above. This handler finishes only when that send does.
    co_await sending;
}

QCoro::Task<> AccountRegisterBloc::on(const account::register_event::RegisterEvent &)
{
    // Copied once, so the request below sends these values even if fields change while it is
    // awaited. Each emit, though, starts from the fresh state().
    const account::AccountRegisterState current = state();
    const S &s = S::current();
    const auto warn = [this](const QString &text) { m_hooks.notice(NoticeKind::Warn, text); };
    // The checks run in form order and stop at the first failure with one warning. For example, a
    // filled form with password "abc1" and confirmation "abc2" passes every emptiness check, then
    // stops at the mismatch before any network call.
    if (current.username.isEmpty()) {
        warn(s.register_username_hint());
        co_return;
    }
    if (current.account.isEmpty()) {
        warn(current.accountType == AccountType::Email ? s.account_email_input_hint()
                                                       : s.account_phone_input_hint());
        co_return;
    }
    if (current.code.isEmpty()) {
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
    if (current.password != current.confirmPassword) {
        warn(s.reset_password_not_same());
        co_return;
    }
    // The policy warning names both agreements through their link texts.
    if (!current.agreePolicy) {
        warn(s.policy_agreement_confirm_content(s.policy_service_agreement(),
                                                s.policy_privacy_agreement()));
        co_return;
    }
    // Registering and saving show separate overlay texts, so the overlay tells which of the two
    // awaited calls is running.
    emitState(state().loadingMsgState(s.registering()));
    try {
        auto call = m_repository->registerLogin(current.account,
                                                current.accountType,
                                                current.code,
                                                current.password,
                                                current.username);
        const ClientEntity user = co_await call;
        emitState(state().loadingMsgState(s.saving()));
        auto saving = m_repository->saveClient(user);
        co_await saving;
        // The id is cached only after saveClient has returned, so a failure in either call leaves
        // the cached id untouched.
        CacheUtil::setLoginClientId(user.clientId);
        // A freshly made pointer differs from any earlier loginClient, which is what the dialog's
        // listener takes as a new sign-in. This state also clears both overlays.
        emitState(state().loginSuccessState(std::make_shared<const ClientEntity>(user)));
    } catch (...) {
        // Any exception from registering or saving ends here. Its message replaces the progress
        // overlay with the tip, and no user is set.
        emitState(state().errorMsgState(ErrorExt::dispatchExceptionMsg(std::current_exception())));
    }
}

} // namespace tessivane
