/*
 * Defines the inputs of the registration state machine as one closed set: nine small event structs
 * held in a std::variant, so a receiver can tell them apart with std::visit or std::get_if. The
 * static factories give call sites one spelling per event and move their text arguments into the
 * structs. Each change event carries one new form value. SendCodeEvent carries the asking view,
 * plus an answer and session that may be empty. RegisterEvent carries nothing, so its handler must
 * work from the state already built up by the change events.
 */
#pragma once

#include "model/enums/account_enums.h"

#include <QPointer>
#include <QWidget>

#include <variant>

namespace tessivane::account {

/// The events of `AccountRegisterBloc`, made by the factories of `AccountRegisterEvent`.
namespace register_event {

struct AccountTypeChangeEvent
{
    AccountType accountType;
};
struct UsernameChangeEvent
{
    QString username;
};
struct AccountChangeEvent
{
    QString account;
};
struct CodeChangeEvent
{
    QString code;
};
struct PasswordChangeEvent
{
    QString password;
};
struct ConfirmPasswordChangeEvent
{
    QString confirmPassword;
};
struct AgreePolicyChangeEvent
{
    bool agree;
};
/// Asks for a registration code; `context` is the view whose route's `CounterBloc` counts down.
struct SendCodeEvent
{
    // A QPointer turns null if the view is destroyed before the event is handled, so a handler
    // sees null rather than a dangling widget.
    QPointer<QWidget> context;
    QString verifyCode;
    QString sessionId;
};
struct RegisterEvent
{};

} // namespace register_event

// Inheriting the variant's constructors lets each event struct convert implicitly into
// AccountRegisterEvent, which is what lets every factory below return a bare struct.
struct AccountRegisterEvent : std::variant<register_event::AccountTypeChangeEvent,
                                           register_event::UsernameChangeEvent,
                                           register_event::AccountChangeEvent,
                                           register_event::CodeChangeEvent,
                                           register_event::PasswordChangeEvent,
                                           register_event::ConfirmPasswordChangeEvent,
                                           register_event::AgreePolicyChangeEvent,
                                           register_event::SendCodeEvent,
                                           register_event::RegisterEvent>
{
    using variant::variant;

    static AccountRegisterEvent accountTypeChange(AccountType type)
    {
        return register_event::AccountTypeChangeEvent{type};
    }
    static AccountRegisterEvent usernameChange(QString text)
    {
        return register_event::UsernameChangeEvent{std::move(text)};
    }
    static AccountRegisterEvent accountChange(QString text)
    {
        return register_event::AccountChangeEvent{std::move(text)};
    }
    static AccountRegisterEvent codeChange(QString text)
    {
        return register_event::CodeChangeEvent{std::move(text)};
    }
    static AccountRegisterEvent passwordChange(QString text)
    {
        return register_event::PasswordChangeEvent{std::move(text)};
    }
    static AccountRegisterEvent confirmPasswordChange(QString text)
    {
        return register_event::ConfirmPasswordChangeEvent{std::move(text)};
    }
    static AccountRegisterEvent agreePolicyChange(bool agree)
    {
        return register_event::AgreePolicyChangeEvent{agree};
    }
    // Both strings default to empty, so a caller that has no check answer passes only the view.
    static AccountRegisterEvent sendCode(QWidget *context,
                                         QString verifyCode = QString(),
                                         QString sessionId = QString())
    {
        return register_event::SendCodeEvent{context, std::move(verifyCode), std::move(sessionId)};
    }
    // Named registerEvent because `register` is a reserved C++ keyword and cannot be a function
    // name.
    static AccountRegisterEvent registerEvent() { return register_event::RegisterEvent{}; }
};

} // namespace tessivane::account
