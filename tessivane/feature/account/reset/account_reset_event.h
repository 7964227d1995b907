/*
 * Lists the inputs of AccountResetBloc as six structs in one std::variant. Its inherited
 * constructors let each static factory return a bare struct. Each change event carries one form
 * value. SendCodeEvent carries the asking view and an answer and session that may be empty.
 * ResetPasswordEvent carries nothing, because the bloc acts on the state it has collected.
 */
#pragma once

#include <QPointer>
#include <QWidget>

#include <variant>

namespace tessivane::account {

/// The events of `AccountResetBloc`, made by the factories of `AccountResetEvent`.
namespace reset_event {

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
/// Asks for a reset code; `context` is the view whose route's `CounterBloc` counts down.
struct SendCodeEvent
{
    // A QPointer turns null if the view is destroyed before the event is handled.
    QPointer<QWidget> context;
    QString verifyCode;
    QString sessionId;
};
struct ResetPasswordEvent
{};

} // namespace reset_event

struct AccountResetEvent : std::variant<reset_event::AccountChangeEvent,
                                        reset_event::CodeChangeEvent,
                                        reset_event::PasswordChangeEvent,
                                        reset_event::ConfirmPasswordChangeEvent,
                                        reset_event::SendCodeEvent,
                                        reset_event::ResetPasswordEvent>
{
    using variant::variant;

    static AccountResetEvent accountChange(QString text)
    {
        return reset_event::AccountChangeEvent{std::move(text)};
    }
    static AccountResetEvent codeChange(QString text)
    {
        return reset_event::CodeChangeEvent{std::move(text)};
    }
    static AccountResetEvent passwordChange(QString text)
    {
        return reset_event::PasswordChangeEvent{std::move(text)};
    }
    static AccountResetEvent confirmPasswordChange(QString text)
    {
        return reset_event::ConfirmPasswordChangeEvent{std::move(text)};
    }
    // Both strings default to empty; the reset form passes the answer and session it got from
    // getCodeFor.
    static AccountResetEvent sendCode(QWidget *context,
                                      QString verifyCode = QString(),
                                      QString sessionId = QString())
    {
        return reset_event::SendCodeEvent{context, std::move(verifyCode), std::move(sessionId)};
    }
    static AccountResetEvent resetPassword() { return reset_event::ResetPasswordEvent{}; }
};

} // namespace tessivane::account
