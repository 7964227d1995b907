#pragma once

#include "common/base_bloc_event.h"
#include "model/enums/account_enums.h"
#include "model/entity/client_entity.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <variant>

namespace tessivane {

class AccountUserBloc;

/// The events of `AccountUserBloc`, made by the factories of `AccountUserEvent`.
namespace account_user {

/// The signed-in user, as the app state has it (the page sends it when it opens).
struct ClientEntityChangeEvent
{
    std::shared_ptr<const ClientEntity> user;
};
/// Loads the profile; on success the industries follow.
struct GetUserInfoEvent
{};
/// Loads the industries and finds the user's among them.
struct GetTradeListEvent
{};
struct NicknameChangedEvent
{
    QString nickname;
};
struct SaveNicknameEvent
{};
struct AccountChangedEvent
{
    QString account;
};
struct CodeChangedEvent
{
    QString code;
};
struct NewPasswordChangedEvent
{
    QString password;
};
struct ConfigPasswordChangedEvent
{
    QString password;
};
/// Asks for a code: the image check's answer and session (empty for an e-mail address), what
/// the code is for, and the dialog whose route counts down.
struct SendCodeEvent
{
    QString verifyCode;
    QString sessionId;
    CodeType codeType = CodeType::Reset;
    QPointer<QWidget> context;
};
struct SavePasswordEvent
{};
struct ShowTradeListViewEvent
{
    bool show = false;
};
/// The row of the industry list chosen.
struct TradeChangeEvent
{
    int index = 0;
};
/// Saves the chosen industry with the own-text field's text.
struct SaveTradeEvent
{
    QString customTrade;
};
struct ShowEditAvatarEvent
{
    bool show = false;
};
/// The avatar was clicked: pick a picture and upload it.
struct ClickAvatarChangedEvent
{};
/// Fetches an upload grant for the chosen picture.
struct GetQiNiuTokenEvent
{
    QString file;
};
/// Uploads the picture with the grant.
struct UploadQiNiuEvent
{
    QString file;
    QString url;
    QString token;
};
/// Makes the uploaded picture the avatar.
struct UploadAvatarEvent
{
    QString url;
};
struct ShowLogoutAccountEvent
{
    bool show = false;
};
/// Cancels the account; `context` (the account page) reaches the app state and the navigator.
struct LogoutAccountEvent
{
    QPointer<QWidget> context;
};

} // namespace account_user

struct AccountUserEvent
    : std::variant<account_user::ClientEntityChangeEvent,
                   account_user::GetUserInfoEvent,
                   account_user::GetTradeListEvent,
                   account_user::NicknameChangedEvent,
                   account_user::SaveNicknameEvent,
                   account_user::AccountChangedEvent,
                   account_user::CodeChangedEvent,
                   account_user::NewPasswordChangedEvent,
                   account_user::ConfigPasswordChangedEvent,
                   account_user::SendCodeEvent,
                   account_user::SavePasswordEvent,
                   account_user::ShowTradeListViewEvent,
                   account_user::TradeChangeEvent,
                   account_user::SaveTradeEvent,
                   account_user::ShowEditAvatarEvent,
                   account_user::ClickAvatarChangedEvent,
                   account_user::GetQiNiuTokenEvent,
                   account_user::UploadQiNiuEvent,
                   account_user::UploadAvatarEvent,
                   account_user::ShowLogoutAccountEvent,
                   account_user::LogoutAccountEvent>
    , BaseBlocEvent<AccountUserBloc, AccountUserEvent>
{
    using variant::variant;

    static AccountUserEvent clientEntityChange(std::shared_ptr<const ClientEntity> user)
    {
        return account_user::ClientEntityChangeEvent{std::move(user)};
    }
    static AccountUserEvent getUserInfo() { return account_user::GetUserInfoEvent{}; }
    static AccountUserEvent getTradeList() { return account_user::GetTradeListEvent{}; }
    static AccountUserEvent nicknameChanged(QString text) { return account_user::NicknameChangedEvent{std::move(text)}; }
    static AccountUserEvent saveNickname() { return account_user::SaveNicknameEvent{}; }
    static AccountUserEvent accountChanged(QString text) { return account_user::AccountChangedEvent{std::move(text)}; }
    static AccountUserEvent codeChanged(QString text) { return account_user::CodeChangedEvent{std::move(text)}; }
    static AccountUserEvent newPasswordChanged(QString text)
    {
        return account_user::NewPasswordChangedEvent{std::move(text)};
    }
    static AccountUserEvent configPasswordChanged(QString text)
    {
        return account_user::ConfigPasswordChangedEvent{std::move(text)};
    }
    static AccountUserEvent sendCode(QString verifyCode, QString sessionId, CodeType codeType, QWidget *context)
    {
        return account_user::SendCodeEvent{std::move(verifyCode), std::move(sessionId), codeType, context};
    }
    static AccountUserEvent savePassword() { return account_user::SavePasswordEvent{}; }
    static AccountUserEvent showTradeListView(bool show) { return account_user::ShowTradeListViewEvent{show}; }
    static AccountUserEvent tradeChanged(int index) { return account_user::TradeChangeEvent{index}; }
    static AccountUserEvent saveTrade(QString customTrade) { return account_user::SaveTradeEvent{std::move(customTrade)}; }
    static AccountUserEvent showEditAvatar(bool show) { return account_user::ShowEditAvatarEvent{show}; }
    static AccountUserEvent clickAvatarChanged() { return account_user::ClickAvatarChangedEvent{}; }
    static AccountUserEvent getQiNiuToken(QString file) { return account_user::GetQiNiuTokenEvent{std::move(file)}; }
    static AccountUserEvent uploadQiNiu(QString file, QString url, QString token)
    {
        return account_user::UploadQiNiuEvent{std::move(file), std::move(url), std::move(token)};
    }
    static AccountUserEvent uploadAvatar(QString url) { return account_user::UploadAvatarEvent{std::move(url)}; }
    static AccountUserEvent showLogoutAccount(bool show) { return account_user::ShowLogoutAccountEvent{show}; }
    static AccountUserEvent logoutAccount(QWidget *context) { return account_user::LogoutAccountEvent{context}; }
};

} // namespace tessivane
