#pragma once

#include "feature/account/third/external_identity.h"
#include "model/entity/client_entity.h"

#include <QPointer>
#include <QWidget>

#include <variant>

namespace tessivane::account {

/// The events of `AccountBindBloc`, made by the factories of `AccountBindEvent`.
namespace bind_event {

struct AccountChangeEvent
{
    QString account;
};
struct CodeChangeEvent
{
    QString code;
};
/// Asks for a binding code; `context` is the view whose route's `CounterBloc` counts down.
struct SendCodeEvent
{
    QString verifyCode;
    QString sessionId;
    QPointer<QWidget> context;
};
/// Binds the external account to the typed account.
struct BindEvent
{
    ExternalIdentity identity;
};
struct SaveClientEvent
{
    ClientEntity client;
};

} // namespace bind_event

struct AccountBindEvent : std::variant<bind_event::AccountChangeEvent,
                                       bind_event::CodeChangeEvent,
                                       bind_event::SendCodeEvent,
                                       bind_event::BindEvent,
                                       bind_event::SaveClientEvent>
{
    using variant::variant;

    static AccountBindEvent accountChange(QString account)
    {
        return bind_event::AccountChangeEvent{std::move(account)};
    }
    static AccountBindEvent codeChange(QString code) { return bind_event::CodeChangeEvent{std::move(code)}; }
    static AccountBindEvent sendCode(QString verifyCode, QString sessionId, QWidget *context)
    {
        return bind_event::SendCodeEvent{std::move(verifyCode), std::move(sessionId), context};
    }
    static AccountBindEvent bind(ExternalIdentity identity)
    {
        return bind_event::BindEvent{std::move(identity)};
    }
    static AccountBindEvent saveClient(ClientEntity client)
    {
        return bind_event::SaveClientEvent{std::move(client)};
    }
};

} // namespace tessivane::account
