#pragma once

#include "common/bloc.h"
#include "feature/account/account_hooks.h"
#include "feature/account/user/account_user_event.h"
#include "feature/account/user/account_user_state.h"
#include "tessivane_export.h"

#include <memory>

namespace tessivane {

class ClientRepository;
class ResourceRepository;

/// The state machine of the account page and its dialogs: loads the profile and the
/// industries, saves a new nickname, avatar and industry, sends verification codes, changes the
/// password and cancels the account. The main window's route makes one for the user signed in
/// then, with the application's repositories; it serves every visit of the page.
class TESSIVANE_EXPORT AccountUserBloc final
    : public Bloc<AccountUserBloc, AccountUserEvent, AccountUserState>
{
public:
    AccountUserBloc(std::shared_ptr<const ClientEntity> user,
                    std::shared_ptr<ClientRepository> clientRepository,
                    std::shared_ptr<ResourceRepository> resourceRepository,
                    AccountHooks hooks = {});

    const AccountHooks &hooks() const { return m_hooks; }

    /// The object key of an avatar picture named `fileName`, uploaded at `msecsSinceEpoch`: the
    /// name before its first dot, "_", the time, ".", the name after its last dot (a name
    /// without a dot stands whole on both sides).
    static QString avatarKey(const QString &fileName, qint64 msecsSinceEpoch);

    QCoro::Task<> on(const account_user::ClientEntityChangeEvent &event);
    QCoro::Task<> on(const account_user::GetUserInfoEvent &event);
    QCoro::Task<> on(const account_user::GetTradeListEvent &event);
    QCoro::Task<> on(const account_user::NicknameChangedEvent &event);
    QCoro::Task<> on(const account_user::SaveNicknameEvent &event);
    QCoro::Task<> on(const account_user::AccountChangedEvent &event);
    QCoro::Task<> on(const account_user::CodeChangedEvent &event);
    QCoro::Task<> on(const account_user::NewPasswordChangedEvent &event);
    QCoro::Task<> on(const account_user::ConfigPasswordChangedEvent &event);
    QCoro::Task<> on(const account_user::SendCodeEvent &event);
    QCoro::Task<> on(const account_user::SavePasswordEvent &event);
    QCoro::Task<> on(const account_user::ShowTradeListViewEvent &event);
    QCoro::Task<> on(const account_user::TradeChangeEvent &event);
    QCoro::Task<> on(const account_user::SaveTradeEvent &event);
    QCoro::Task<> on(const account_user::ShowEditAvatarEvent &event);
    QCoro::Task<> on(const account_user::ClickAvatarChangedEvent &event);
    QCoro::Task<> on(const account_user::GetQiNiuTokenEvent &event);
    QCoro::Task<> on(const account_user::UploadQiNiuEvent &event);
    QCoro::Task<> on(const account_user::UploadAvatarEvent &event);
    QCoro::Task<> on(const account_user::ShowLogoutAccountEvent &event);
    QCoro::Task<> on(const account_user::LogoutAccountEvent &event);

private:
    QString userId() const;
    void warn(const QString &text) const { notice(NoticeKind::Warn, text); }
    /// A notice of this page's work; none once the page has closed (a request that ends after
    /// it, cancelled or not, has nobody left to tell).
    void notice(NoticeKind kind, const QString &text) const
    {
        if (!isClosed()) {
            m_hooks.notice(kind, text);
        }
    }
    /// Everything this computer keeps of a cancelled account: its record and token, its saved
    /// database connections and their passwords. What cannot be removed goes to the log.
    QCoro::Task<> forgetUser(qint64 clientId);

    std::shared_ptr<ClientRepository> m_clientRepository;
    std::shared_ptr<ResourceRepository> m_resourceRepository;
    AccountHooks m_hooks;
};

} // namespace tessivane
