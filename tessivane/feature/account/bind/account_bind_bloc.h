#pragma once

#include "common/bloc.h"
#include "feature/account/account_hooks.h"
#include "feature/account/bind/account_bind_event.h"
#include "feature/account/bind/account_bind_state.h"
#include "tessivane_export.h"

#include <memory>

namespace tessivane {

class ClientRepository;

/// The state machine of the binding page: an external account that no account of the service
/// knows yet is bound to a phone number or e-mail address, proven by a code sent to it; the
/// returned user is saved and signed in. A route makes one, with the application's
/// `ClientRepository`.
class TESSIVANE_EXPORT AccountBindBloc final
    : public Bloc<AccountBindBloc, account::AccountBindEvent, account::AccountBindState>
{
public:
    explicit AccountBindBloc(std::shared_ptr<ClientRepository> repository, AccountHooks hooks = {});

    const AccountHooks &hooks() const { return m_hooks; }

    QCoro::Task<> on(const account::bind_event::AccountChangeEvent &event);
    QCoro::Task<> on(const account::bind_event::CodeChangeEvent &event);
    QCoro::Task<> on(const account::bind_event::SendCodeEvent &event);
    QCoro::Task<> on(const account::bind_event::BindEvent &event);
    QCoro::Task<> on(const account::bind_event::SaveClientEvent &event);

private:
    std::shared_ptr<ClientRepository> m_repository;
    AccountHooks m_hooks;
};

} // namespace tessivane
