#pragma once

#include "model/enums/account_enums.h"
#include "feature/account/login/account_login_state.h"
#include "feature/account/third/external_identity.h"
#include "model/entity/client_entity.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <variant>

namespace tessivane::account {

/// The events of `AccountLoginBloc`, made by the factories of `AccountLoginEvent`.
namespace login_event {

struct AccountChangeEvent
{
    QString account;
};
struct PasswordChangeEvent
{
    QString password;
};
/// Another tab is shown; `shownText` is the text of the field that tab shows (the password
/// field keeps its text, a new code field starts empty), which becomes the state's `password`.
struct ChangeLoginTypeEvent
{
    LoginType loginType;
    QString shownText;
};
struct PolicyCheckedChangeEvent
{};
struct LoginProcessEvent
{};
struct AgreePolicyAndLoginEvent
{};
struct DisagreePolicyEvent
{};
/// Asks for a sign-in code; `context` is the view whose route's `CounterBloc` counts down.
struct SendCodeEvent
{
    QPointer<QWidget> context;
    QString verifyCode;
    QString sessionId;
};
struct SaveClientEvent
{
    ClientEntity client;
};
struct SetCacheAutoLoginEvent
{
    bool autoLogin;
};
struct BindChangeEvent
{};
/// A tap on an external sign-in (identifier empty), or Google's account (its identifier).
struct ThirdPartyLoginEvent
{
    ThirdPartyLoginType type;
    QString identifier;
};
/// A page of the WeChat or QQ window finished loading.
struct WebViewCallbackEvent
{
    ThirdPartyLoginType type;
    QUrl address;
};
/// An external service said who the user is: sign in with it.
struct GetUserInfoEvent
{
    ExternalIdentity identity;
};

} // namespace login_event

struct AccountLoginEvent
    : std::variant<login_event::AccountChangeEvent,
                   login_event::PasswordChangeEvent,
                   login_event::ChangeLoginTypeEvent,
                   login_event::PolicyCheckedChangeEvent,
                   login_event::LoginProcessEvent,
                   login_event::AgreePolicyAndLoginEvent,
                   login_event::DisagreePolicyEvent,
                   login_event::SendCodeEvent,
                   login_event::SaveClientEvent,
                   login_event::SetCacheAutoLoginEvent,
                   login_event::BindChangeEvent,
                   login_event::ThirdPartyLoginEvent,
                   login_event::WebViewCallbackEvent,
                   login_event::GetUserInfoEvent>
{
    using variant::variant;

    static AccountLoginEvent accountChange(QString account)
    {
        return login_event::AccountChangeEvent{std::move(account)};
    }
    static AccountLoginEvent passwordChange(QString password)
    {
        return login_event::PasswordChangeEvent{std::move(password)};
    }
    static AccountLoginEvent changeLoginType(LoginType type, QString shownText)
    {
        return login_event::ChangeLoginTypeEvent{type, std::move(shownText)};
    }
    static AccountLoginEvent policyCheckedChange() { return login_event::PolicyCheckedChangeEvent{}; }
    static AccountLoginEvent loginProcess() { return login_event::LoginProcessEvent{}; }
    static AccountLoginEvent agreePolicyAndLogin() { return login_event::AgreePolicyAndLoginEvent{}; }
    static AccountLoginEvent disagreePolicy() { return login_event::DisagreePolicyEvent{}; }
    static AccountLoginEvent sendCode(QWidget *context,
                                      QString verifyCode = QString(),
                                      QString sessionId = QString())
    {
        return login_event::SendCodeEvent{context, std::move(verifyCode), std::move(sessionId)};
    }
    static AccountLoginEvent saveClient(ClientEntity client)
    {
        return login_event::SaveClientEvent{std::move(client)};
    }
    static AccountLoginEvent setCacheAutoLogin(bool autoLogin)
    {
        return login_event::SetCacheAutoLoginEvent{autoLogin};
    }
    static AccountLoginEvent bindChange() { return login_event::BindChangeEvent{}; }
    static AccountLoginEvent thirdPartyLogin(ThirdPartyLoginType type, QString identifier = QString())
    {
        return login_event::ThirdPartyLoginEvent{type, std::move(identifier)};
    }
    static AccountLoginEvent webViewCallback(ThirdPartyLoginType type, QUrl address)
    {
        return login_event::WebViewCallbackEvent{type, std::move(address)};
    }
    static AccountLoginEvent getUserInfoEvent(ExternalIdentity identity)
    {
        return login_event::GetUserInfoEvent{std::move(identity)};
    }
};

} // namespace tessivane::account
