#pragma once

#include "common/bloc.h"
#include "feature/account/account_hooks.h"
#include "feature/account/reset/account_reset_event.h"
#include "feature/account/reset/account_reset_state.h"
#include "tessivane_export.h"

#include <memory>

namespace tessivane {

class ClientRepository;

/// The state machine of the password reset dialog and page: checks the form, sends the reset
/// code and sets the new password. Nothing is stored on this computer. A route makes one, with
/// the application's `ClientRepository`.
class TESSIVANE_EXPORT AccountResetBloc final
    : public Bloc<AccountResetBloc, account::AccountResetEvent, account::AccountResetState>
{
public:
    explicit AccountResetBloc(std::shared_ptr<ClientRepository> repository, AccountHooks hooks = {});

    const AccountHooks &hooks() const { return m_hooks; }

    QCoro::Task<> on(const account::reset_event::AccountChangeEvent &event);
    QCoro::Task<> on(const account::reset_event::CodeChangeEvent &event);
    QCoro::Task<> on(const account::reset_event::PasswordChangeEvent &event);
    QCoro::Task<> on(const account::reset_event::ConfirmPasswordChangeEvent &event);
    QCoro::Task<> on(const account::reset_event::SendCodeEvent &event);
    QCoro::Task<> on(const account::reset_event::ResetPasswordEvent &event);

private:
    std::shared_ptr<ClientRepository> m_repository;
    AccountHooks m_hooks;
};

} // namespace tessivane
