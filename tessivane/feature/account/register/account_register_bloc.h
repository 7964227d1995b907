#pragma once

#include "common/bloc.h"
#include "feature/account/account_hooks.h"
#include "feature/account/register/account_register_event.h"
#include "feature/account/register/account_register_state.h"
#include "tessivane_export.h"

#include <memory>

namespace tessivane {

class ClientRepository;

/// The state machine of the registration dialog: checks the form, sends the registration
/// code, registers, saves the new user and signs it in. A route makes one, with the
/// application's `ClientRepository`.
class TESSIVANE_EXPORT AccountRegisterBloc final
    : public Bloc<AccountRegisterBloc, account::AccountRegisterEvent, account::AccountRegisterState>
{
public:
    explicit AccountRegisterBloc(std::shared_ptr<ClientRepository> repository,
                                 AccountHooks hooks = {});

    const AccountHooks &hooks() const { return m_hooks; }

    QCoro::Task<> on(const account::register_event::AccountTypeChangeEvent &event);
    QCoro::Task<> on(const account::register_event::UsernameChangeEvent &event);
    QCoro::Task<> on(const account::register_event::AccountChangeEvent &event);
    QCoro::Task<> on(const account::register_event::CodeChangeEvent &event);
    QCoro::Task<> on(const account::register_event::PasswordChangeEvent &event);
    QCoro::Task<> on(const account::register_event::ConfirmPasswordChangeEvent &event);
    QCoro::Task<> on(const account::register_event::AgreePolicyChangeEvent &event);
    QCoro::Task<> on(const account::register_event::SendCodeEvent &event);
    QCoro::Task<> on(const account::register_event::RegisterEvent &event);

private:
    std::shared_ptr<ClientRepository> m_repository;
    AccountHooks m_hooks;
};

} // namespace tessivane
