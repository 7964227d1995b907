/*
 * Handles the sign-in dialog's events other than external sign-in. Field edits and toggles only
 * patch the state. LoginProcessEvent checks consent, account and secret, then calls the
 * repository; on success it queues SaveClientEvent and SetCacheAutoLoginEvent, which store the
 * user and mark the sign-in done. Failures become errorMsg, except the auto-login flag, whose
 * error is only reported. The destructor closes any sign-in window still held in the state.
 */
#include "feature/account/login/account_login_bloc.h"

#include "common/error_hooks.h"
#include "ext/error_ext.h"
#include "feature/account/code/code_sender.h"
#include "feature/account/third/auth_window.h"
#include "generated/l10n.h"
#include "model/local/cache_util.h"
#include "model/repository/client_repository.h"
#include "util/reg_exp_util.h"

namespace tessivane {

AccountLoginBloc::AccountLoginBloc(std::shared_ptr<ClientRepository> repository, AccountHooks hooks)
    : Bloc(account::AccountLoginState{})
    , m_repository(std::move(repository))
    , m_hooks(hooks.withDefaults())
{}

AccountLoginBloc::~AccountLoginBloc()
{
    if (state().webView) {
        state().webView->close();
    }
}

void AccountLoginBloc::warn(const QString &text) const
{
    m_hooks.notice(NoticeKind::Warn, text);
}

QCoro::Task<> AccountLoginBloc::on(const account::login_event::AccountChangeEvent &event)
{
    emitState(state().copyWith({.account = event.account}));
    co_return;
}

QCoro::Task<> AccountLoginBloc::on(const account::login_event::PasswordChangeEvent &event)
{
    emitState(state().copyWith({.password = event.password}));
    co_return;
}

QCoro::Task<> AccountLoginBloc::on(const account::login_event::ChangeLoginTypeEvent &event)
{
    // The text of the field now shown, so that a password never goes out as a code or the
    // other way round.
    emitState(state().copyWith({.loginType = event.loginType, .password = event.shownText}));
    co_return;
}

QCoro::Task<> AccountLoginBloc::on(const account::login_event::PolicyCheckedChangeEvent &)
{
    // The event carries no value: each one toggles the stored flag.
    emitState(state().copyWith({.policyChecked = !state().policyChecked}));
    co_return;
}

QCoro::Task<> AccountLoginBloc::on(const account::login_event::BindChangeEvent &)
{
    emitState(state().copyWith({.showBind = false}));
    co_return;
}

QCoro::Task<> AccountLoginBloc::on(const account::login_event::DisagreePolicyEvent &)
{
    emitState(state().copyWith({.showPolicyConfirm = false}));
    co_return;
}

QCoro::Task<> AccountLoginBloc::on(const account::login_event::AgreePolicyAndLoginEvent &)
{
    // Consent is stored before the queued loginProcess runs, so that its policy check passes
    // instead of raising the prompt again.
    emitState(state().copyWith({.policyChecked = true}));
    emitState(state().copyWith({.showPolicyConfirm = false}));
    add(account::AccountLoginEvent::loginProcess());
    co_return;
}

QCoro::Task<> AccountLoginBloc::on(const account::login_event::LoginProcessEvent &)
{
    // A copy, because the co_await below lets other events change state(); the request uses the
    // account and secret as they were when this event came.
    const account::AccountLoginState current = state();
    // Without consent nothing is sent: showPolicyConfirm opens the prompt, whose Agree path queues
    // this event again.
    if (!current.policyChecked) {
        emitState(current.copyWith({.showPolicyConfirm = true}));
        co_return;
    }
    const S &s = S::current();
    if (current.account.isEmpty()) {
        warn(s.login_account_hint());
        co_return;
    }
    const bool byPassword = current.loginType == account::LoginType::Password;
    // In code mode password holds the typed code, so an empty value gets the code hint instead of
    // the password hint.
    if (current.password.isEmpty()) {
        warn(byPassword ? s.account_password_input_hint() : s.account_code_input_hint());
        co_return;
    }
    if (byPassword) {
        emitState(state().loadingMsgState(s.login_ing()));
    } else {
        // No progress text for a code sign-in, but an earlier error is cleared, so that the same
        // error shows again.
        emitState(state().copyWith({.errorMsg = zuno::Optional<QString>()}));
    }
    try {
        auto call = byPassword ? m_repository->passwordLogin(current.account, current.password)
                               : m_repository->codeLogin(current.account, current.password);
        const ClientEntity user = co_await call;
        // Storing the user and the auto-login flag run as queued events, not here; a password or
        // code sign-in always stores autoLogin false.
        add(account::AccountLoginEvent::saveClient(user));
        add(account::AccountLoginEvent::setCacheAutoLogin(false));
    } catch (...) {
        emitState(state().errorMsgState(ErrorExt::dispatchExceptionMsg(std::current_exception())));
    }
}

QCoro::Task<> AccountLoginBloc::on(const account::login_event::SendCodeEvent &event)
{
    const account::AccountLoginState current = state();
    if (current.account.isEmpty()) {
        warn(S::current().account_phone_input_hint());
        co_return;
    }
    // CodeSender reads and writes this bloc's state through the two lambdas, so its progress and
    // messages land in this dialog's state; the account is sent as an email when RegExpUtil
    // matches it, else as a phone number.
    auto sending = CodeSender::sendOnce([this] { return state(); },
                                        [this](auto next) { emitState(std::move(next)); },
                                        m_repository,
                                        CodeType::Login,
                                        current.account,
                                        RegExpUtil::isEmail(current.account),
                                        event.verifyCode,
                                        event.sessionId,
                                        m_hooks,
                                        event.context);
    co_await sending;
}

QCoro::Task<> AccountLoginBloc::on(const account::login_event::SaveClientEvent &event)
{
    try {
        auto saving = m_repository->saveClient(event.client);
        co_await saving;
        // The client id is cached only after the repository has saved the user, and
        // loginSuccessState follows, which the dialog takes as a new signed-in client.
        CacheUtil::setLoginClientId(event.client.clientId);
        emitState(state().loginSuccessState(std::make_shared<const ClientEntity>(event.client)));
    } catch (...) {
        emitState(state().errorMsgState(ErrorHooks::describe(std::current_exception())));
    }
}

QCoro::Task<> AccountLoginBloc::on(const account::login_event::SetCacheAutoLoginEvent &event)
{
    try {
        // An error here is only reported, never shown in the dialog, because the sign-in before it
        // has already succeeded.
        CacheUtil::setAutoLoginState(event.autoLogin);
    } catch (...) {
        ErrorHooks::uncaughtError(ErrorHooks::describe(std::current_exception()));
    }
    co_return;
}

} // namespace tessivane
