/*
 * Keeps the state of the account page in `AccountUserState`. Each `on` overload handles one event:
 * it reads `state()`, emits new states through `copyWith` or the loading, error and cleared
 * helpers, and may queue follow-up events with `add`. Loading the profile queues loading the
 * industry list. Each successful save queues a profile reload. An avatar click runs through token,
 * upload and avatar-save events before that reload. Request failures are caught and become an
 * error state or a notice. A successful cancellation also wipes the user's local data through
 * `forgetUser`.
 */
#include "feature/account/user/account_user_bloc.h"

#include "common/provider.h"
#include "ext/error_ext.h"
#include "feature/account/code/code_sender.h"
#include "feature/app/app_bloc.h"
#include "model/sql/sql_password.h"
#include "generated/l10n.h"
#include "util/file_utils.h"
#include "model/local/cache_util.h"
#include "model/repository/client_repository.h"
#include "model/repository/resource_repository.h"
#include "common/router_extension.h"
#include "util/reg_exp_util.h"

#include <log_util/log_util.h>

#include <QDateTime>
#include <QFileInfo>

namespace tessivane {

namespace {

// Valid only inside a catch block, where `std::current_exception()` refers to the exception being
// handled.
std::optional<QString> errorText()
{
    return ErrorExt::dispatchExceptionMsg(std::current_exception());
}

} // namespace

// The state starts with only the client entity set; the other fields come from the events.
AccountUserBloc::AccountUserBloc(std::shared_ptr<const ClientEntity> user,
                                 std::shared_ptr<ClientRepository> clientRepository,
                                 std::shared_ptr<ResourceRepository> resourceRepository,
                                 AccountHooks hooks)
    : Bloc(AccountUserState{.clientEntity = std::move(user)})
    , m_clientRepository(std::move(clientRepository))
    , m_resourceRepository(std::move(resourceRepository))
    , m_hooks(hooks.withDefaults())
{}

// For "me.v2.png" at 123: the first dot gives "me" and the last dot gives "png", so the key is
// "me_123.png" and "v2" is dropped. "pic" with no dot gives "pic_123.pic".
QString AccountUserBloc::avatarKey(const QString &fileName, qint64 msecsSinceEpoch)
{
    const qsizetype first = fileName.indexOf(QLatin1Char('.'));
    const qsizetype last = fileName.lastIndexOf(QLatin1Char('.'));
    const QString before = first < 0 ? fileName : fileName.left(first);
    const QString after = last < 0 ? fileName : fileName.mid(last + 1);
    return before + QLatin1Char('_') + QString::number(msecsSinceEpoch) + QLatin1Char('.') + after;
}

// Empty when the state holds no client entity.
QString AccountUserBloc::userId() const
{
    const auto &user = state().clientEntity;
    return user ? user->userId : QString();
}

QCoro::Task<> AccountUserBloc::on(const account_user::ClientEntityChangeEvent &event)
{
    // The industry id stays as the last match found it: the record has no industry.
    const ClientEntity *user = event.user.get();
    emitState(state().copyWith({.account = AccountUserState::accountOf(user),
                                .nickname = user ? user->username : QString(),
                                .clientEntity = event.user}));
    co_return;
}

QCoro::Task<> AccountUserBloc::on(const account_user::GetUserInfoEvent &)
{
    // Without a signed-in user nothing is fetched.
    if (!state().clientEntity) {
        co_return;
    }
    // A new attempt clears the last error, so that the same error shows again.
    emitState(state().copyWith({.errorMsg = zuno::Optional<QString>()}));
    try {
        auto fetching = m_clientRepository->getQvUserInfo(userId());
        UserInfoData info = co_await fetching;
        emitState(state().copyWith({.userInfoData = std::make_shared<const UserInfoData>(std::move(info))}));
        // The industry list is loaded only after the profile, so it can look up the profile's
        // industry.
        add(account_user::GetTradeListEvent{});
    } catch (...) {
        emitState(state().errorMsgState(errorText()));
    }
}

QCoro::Task<> AccountUserBloc::on(const account_user::GetTradeListEvent &)
{
    emitState(state().loadingMsgState(S::current().processing()));
    try {
        auto fetching = m_clientRepository->getTradeList();
        const QList<TradeData> list = co_await fetching;
        emitState(state().tradeDataListState(list));
        // The profile may come after the list; its own load asks for the list again.
        const auto profile = state().userInfoData;
        if (!profile) {
            co_return;
        }
        // The loop does not break, so every matching entry emits a state and the last match wins.
        // The selected index is that entry's position in the list.
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).id == profile->trade) {
                emitState(state().copyWith({.tradeId = zuno::Optional(list.at(i).id),
                                            .tradeName = list.at(i).name,
                                            .customTrade = profile->customTrade,
                                            .selectTradeIndex = i}));
            }
        }
    } catch (...) {
        emitState(state().errorMsgState(errorText()));
    }
}

QCoro::Task<> AccountUserBloc::on(const account_user::NicknameChangedEvent &event)
{
    emitState(state().copyWith({.nickname = event.nickname}));
    co_return;
}

QCoro::Task<> AccountUserBloc::on(const account_user::SaveNicknameEvent &)
{
    const QString nickname = state().nickname;
    // An empty nickname warns and sends no request.
    if (nickname.isEmpty()) {
        warn(S::current().account_nickname_input_hint());
        co_return;
    }
    emitState(state().loadingMsgState(S::current().saving()));
    try {
        auto saving = m_clientRepository->editQvUserInfo(nickname, userId());
        co_await saving;
        // The reload refreshes the profile, which the nickname dialog's listener watches.
        add(account_user::GetUserInfoEvent{});
        notice(NoticeKind::Plain, S::current().modify_success());
    } catch (...) {
        emitState(state().errorMsgState(errorText()));
    }
}

QCoro::Task<> AccountUserBloc::on(const account_user::AccountChangedEvent &event)
{
    emitState(state().copyWith({.account = event.account}));
    co_return;
}

QCoro::Task<> AccountUserBloc::on(const account_user::CodeChangedEvent &event)
{
    emitState(state().copyWith({.code = event.code}));
    co_return;
}

QCoro::Task<> AccountUserBloc::on(const account_user::NewPasswordChangedEvent &event)
{
    emitState(state().copyWith({.newPassword = event.password}));
    co_return;
}

QCoro::Task<> AccountUserBloc::on(const account_user::ConfigPasswordChangedEvent &event)
{
    emitState(state().copyWith({.configPassword = event.password}));
    co_return;
}

QCoro::Task<> AccountUserBloc::on(const account_user::SendCodeEvent &event)
{
    const QString account = state().account;
    if (account.isEmpty()) {
        warn(S::current().login_account_hint());
        co_return;
    }
    // While a request is in flight, further clicks are dropped. The flag is cleared after both
    // success and failure, because the catch block does not return.
    if (state().sendingCode) {
        co_return;
    }
    emitState(state().copyWith({.sendingCode = true}));
    try {
        auto sending = CodeSender::send(m_clientRepository,
                                        event.codeType,
                                        account,
                                        RegExpUtil::isEmail(account),
                                        event.verifyCode,
                                        event.sessionId);
        co_await sending;
        // After the page closes, no countdown starts on the dialog's route.
        if (!isClosed()) {
            CodeSender::codeSent(m_hooks, event.context);
        }
    } catch (...) {
        // A failure with no message text shows nothing.
        if (const auto text = errorText()) {
            notice(NoticeKind::Error, *text);
        }
    }
    emitState(state().copyWith({.sendingCode = false}));
}

QCoro::Task<> AccountUserBloc::on(const account_user::SavePasswordEvent &)
{
    // The copy keeps the typed passwords for the request below, after the emitted state has
    // cleared them.
    const AccountUserState current = state();
    const S &s = S::current();
    if (current.account.isEmpty()) {
        warn(s.login_account_hint());
        co_return;
    }
    if (current.code.isEmpty()) {
        warn(s.code_input_hint());
        co_return;
    }
    if (current.newPassword.isEmpty()) {
        warn(s.account_set_new_password_hint());
        co_return;
    }
    if (current.configPassword.isEmpty()) {
        warn(s.account_set_new_password_confirm_hint());
        co_return;
    }
    // The checks run in order, so only the first missing or mismatched field is warned about.
    if (current.newPassword != current.configPassword) {
        warn(s.reset_password_not_same());
        co_return;
    }
    // The typed passwords leave the state as the request goes: the dialog that showed them is
    // closed, and the next one starts empty.
    emitState(current.loadingMsgState(s.saving()).copyWith({.newPassword = QString(), .configPassword = QString()}));
    // Any account that does not match the e-mail pattern is treated as a phone number.
    const AccountType type = RegExpUtil::isEmail(current.account) ? AccountType::Email : AccountType::Phone;
    try {
        auto changing = m_clientRepository->forgetPassword(current.account, type, current.code, current.newPassword);
        co_await changing;
        notice(NoticeKind::Success, s.reset_password_success());
        add(account_user::GetUserInfoEvent{});
    } catch (...) {
        emitState(state().errorMsgState(errorText()));
    }
}

QCoro::Task<> AccountUserBloc::on(const account_user::ShowTradeListViewEvent &event)
{
    emitState(state().copyWith({.isShowTradeListView = event.show}));
    co_return;
}

QCoro::Task<> AccountUserBloc::on(const account_user::TradeChangeEvent &event)
{
    emitState(state().copyWith({.selectTradeIndex = event.index}));
    co_return;
}

QCoro::Task<> AccountUserBloc::on(const account_user::SaveTradeEvent &event)
{
    const AccountUserState current = state();
    // An index out of range, such as -1 or any index before the list loads, returns without a
    // request or a notice.
    if (current.selectTradeIndex < 0 || current.selectTradeIndex >= current.tradeDataList.size()) {
        co_return;
    }
    const qint64 id = current.tradeDataList.at(current.selectTradeIndex).id;
    emitState(current.loadingMsgState(S::current().saving()));
    try {
        // Only the entry with id 0 sends the typed text; any other id sends an empty string.
        auto saving = m_clientRepository->editTrade(id == 0 ? event.customTrade : QString(), id, userId());
        co_await saving;
        notice(NoticeKind::Success, S::current().modify_success());
        add(account_user::GetUserInfoEvent{});
    } catch (...) {
        emitState(state().errorMsgState(errorText()));
    }
}

QCoro::Task<> AccountUserBloc::on(const account_user::ShowEditAvatarEvent &event)
{
    emitState(state().copyWith({.isShowEditAvatar = event.show}));
    co_return;
}

QCoro::Task<> AccountUserBloc::on(const account_user::ClickAvatarChangedEvent &)
{
    // Cancelling the picker yields nothing, and nothing happens.
    if (const std::optional<QString> file = m_hooks.pickImage()) {
        if (FileUtils::isSpecialFile(*file)) {
            emitState(state().errorMsgState(S::current().pdf_not_a_file()));
            co_return;
        }
        add(account_user::GetQiNiuTokenEvent{*file});
    }
    co_return;
}

QCoro::Task<> AccountUserBloc::on(const account_user::GetQiNiuTokenEvent &event)
{
    emitState(state().loadingMsgState(S::current().processing()));
    emitState(state().loadingMsgState(S::current().upload()));
    try {
        auto granting = m_resourceRepository->getQiNiuToken();
        const QiNiuData grant = co_await granting;
        // Clearing the overlay here lets the upload step set its own loading message.
        emitState(state().overlayCleared());
        add(account_user::UploadQiNiuEvent{event.file, grant.url, grant.data});
    } catch (...) {
        emitState(state().errorMsgState(errorText()));
    }
}

QCoro::Task<> AccountUserBloc::on(const account_user::UploadQiNiuEvent &event)
{
    emitState(state().loadingMsgState(S::current().processing()));
    emitState(state().loadingMsgState(S::current().upload()));
    // The key is built from the file's name and the current time, so uploading the same file again
    // gives a new key.
    const QString key = avatarKey(QFileInfo(event.file).fileName(), QDateTime::currentMSecsSinceEpoch());
    try {
        auto putting = m_hooks.putObject(event.file, key, event.token);
        const QString stored = co_await putting;
        emitState(state().overlayCleared());
        // The avatar address is the grant's URL with the returned stored key appended.
        add(account_user::UploadAvatarEvent{event.url + stored});
    } catch (...) {
        // Any upload failure shows the fixed upload message, not the exception's text.
        emitState(state().errorMsgState(S::current().upload_fail()));
    }
}

QCoro::Task<> AccountUserBloc::on(const account_user::UploadAvatarEvent &event)
{
    emitState(state().loadingMsgState(S::current().saving()));
    try {
        auto saving = m_clientRepository->editAvatar(event.url, userId());
        co_await saving;
        notice(NoticeKind::Success, S::current().modify_success());
        emitState(state().overlayCleared());
        add(account_user::GetUserInfoEvent{});
    } catch (...) {
        emitState(state().errorMsgState(errorText()));
    }
}

QCoro::Task<> AccountUserBloc::on(const account_user::ShowLogoutAccountEvent &event)
{
    emitState(state().copyWith({.isShowLogoutDialog = event.show}));
    co_return;
}

QCoro::Task<> AccountUserBloc::on(const account_user::LogoutAccountEvent &event)
{
    // The account and code are read from this copy for the request and the local cleanup.
    const AccountUserState current = state();
    if (current.account.isEmpty()) {
        warn(S::current().login_account_hint());
        co_return;
    }
    if (current.code.isEmpty()) {
        warn(S::current().code_input_hint());
        co_return;
    }
    emitState(current.loadingMsgState(S::current().processing()));
    try {
        auto cancelling = m_clientRepository->accountLogout(current.account, current.code);
        co_await cancelling;
    } catch (...) {
        // A refusal clears the loading message and warns, but does not set isLogout, so the dialog
        // stays open.
        emitState(state().copyWith({.loadingMsg = zuno::Optional<QString>()}));
        if (const auto text = errorText()) {
            warn(*text);
        }
        co_return;
    }
    // The account is gone on the service: nothing of it stays here either.
    if (current.clientEntity) {
        auto forgetting = forgetUser(current.clientEntity->clientId);
        co_await forgetting;
    }
    notice(NoticeKind::Success, S::current().account_logout_success());
    // Setting isLogout is what makes the cancellation dialog's listener dismiss it.
    emitState(state().overlayCleared().copyWith({.isLogout = true}));
    // If the page is already gone, the app state and navigation are left untouched.
    if (event.context) {
        read<AppBloc>(event.context).add(app::AppEvent::loginStatusChange(nullptr));
        RouterExtension::pushReplacement(event.context);
    }
    try {
        // A failure here is only logged, because the account is already gone on the service.
        CacheUtil::setLoginClientId(std::nullopt);
    } catch (const std::exception &e) {
        LogUtil::d(lcApp(), QStringLiteral("the signed-in user stays named -> %1").arg(QString::fromUtf8(e.what())));
    }
}

// Runs three cleanup steps in order: the stored client record, the saved connections, and each
// connection's stored password. A failure in one step is logged and the next still runs. If
// removing the connections throws, the list stays empty, so no passwords are removed.
QCoro::Task<> AccountUserBloc::forgetUser(qint64 clientId)
{
    const auto logFailure = [clientId](const char *what, const std::exception &e) {
        LogUtil::d(lcApp(),
                   QStringLiteral("cancelled user %1: %2 stay -> %3")
                       .arg(QString::number(clientId), QLatin1String(what), QString::fromUtf8(e.what())));
    };
    try {
        auto removing = m_clientRepository->deleteClient(clientId);
        co_await removing;
    } catch (const std::exception &e) {
        logFailure("the stored sign-in may", e);
    }
    QList<zuno::editor::DataSource> connections;
    try {
        connections = CacheUtil::removeUserConnectSql(clientId);
    } catch (const std::exception &e) {
        logFailure("the saved connections", e);
    }
    // Each password is removed on its own, so one failure does not stop the others.
    for (const zuno::editor::DataSource &connection : connections) {
        try {
            auto removing = sql::deletePassword(sql::DataBaseModel::fromConnectionString(connection.connectionStr));
            co_await removing;
        } catch (const std::exception &e) {
            logFailure("a saved database password may", e);
        }
    }
}

} // namespace tessivane
