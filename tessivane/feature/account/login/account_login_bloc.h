#pragma once

#include "common/bloc.h"
#include "feature/account/account_hooks.h"
#include "feature/account/login/account_login_event.h"
#include "feature/account/login/account_login_state.h"
#include "feature/account/third/oauth_attempt.h"
#include "tessivane_export.h"

#include <memory>
#include <optional>

namespace tessivane {

class ClientRepository;

/// The state machine of the sign-in dialog: sign-in by password or by a code sent to the
/// account, the policy consent, sending the code, external sign-in (WeChat, QQ, Google, Apple)
/// with the hand-over to binding, and saving the signed-in user. A route makes one, with the
/// application's `ClientRepository`; it lives as long as the route, so the dialog finds its
/// typed account, tab and checkbox again when opened once more.
class TESSIVANE_EXPORT AccountLoginBloc final
    : public Bloc<AccountLoginBloc, account::AccountLoginEvent, account::AccountLoginState>
{
public:
    explicit AccountLoginBloc(std::shared_ptr<ClientRepository> repository,
                              AccountHooks hooks = {});
    ~AccountLoginBloc() override;

    const AccountHooks &hooks() const { return m_hooks; }

    QCoro::Task<> on(const account::login_event::AccountChangeEvent &event);
    QCoro::Task<> on(const account::login_event::PasswordChangeEvent &event);
    QCoro::Task<> on(const account::login_event::ChangeLoginTypeEvent &event);
    QCoro::Task<> on(const account::login_event::PolicyCheckedChangeEvent &event);
    QCoro::Task<> on(const account::login_event::LoginProcessEvent &event);
    QCoro::Task<> on(const account::login_event::AgreePolicyAndLoginEvent &event);
    QCoro::Task<> on(const account::login_event::DisagreePolicyEvent &event);
    QCoro::Task<> on(const account::login_event::SendCodeEvent &event);
    QCoro::Task<> on(const account::login_event::SaveClientEvent &event);
    QCoro::Task<> on(const account::login_event::SetCacheAutoLoginEvent &event);
    QCoro::Task<> on(const account::login_event::BindChangeEvent &event);
    // External sign-in, in account_login_bloc_third.cpp.
    QCoro::Task<> on(const account::login_event::ThirdPartyLoginEvent &event);
    QCoro::Task<> on(const account::login_event::WebViewCallbackEvent &event);
    QCoro::Task<> on(const account::login_event::GetUserInfoEvent &event);

private:
    void openAuthWindow(ThirdPartyLoginType type);
    void warn(const QString &text) const;

    std::shared_ptr<ClientRepository> m_repository;
    AccountHooks m_hooks;
    /// The running WeChat or QQ attempt: its callback address and state.
    std::optional<OAuthAttempt> m_attempt;
};

} // namespace tessivane
