#pragma once

#include "model/bean/user_info_data.h"
#include "model/entity/client_entity.h"
#include "tessivane_export.h"

#include <zuno_optional/optional.h>

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tessivane {

/// What the account page and its four dialogs show: the profile and the industries from the web
/// service, the user's industry as matched in that list, what the open dialog holds, and the
/// page's transient texts and requests. The typed passwords and code live here only while a
/// dialog is open: nothing writes them anywhere.
struct TESSIVANE_EXPORT AccountUserState
{
    /// The profile; a new object for every load, so each load is a change.
    std::shared_ptr<const UserInfoData> userInfoData;
    /// The phone number or e-mail address the password change and the cancellation act on.
    QString account;
    QString code;
    /// The id of the user's industry, unknown until the industry list matches the profile
    /// (0 is the entry that takes the user's own text).
    std::optional<qint64> tradeId;
    QString tradeName;
    QString customTrade;
    bool isShowTradeListView = false;
    /// The row of `tradeDataList` chosen in the industry dialog.
    int selectTradeIndex = 0;
    QString newPassword;
    QString configPassword;
    /// The nickname a save sends.
    QString nickname;
    std::shared_ptr<const ClientEntity> clientEntity;
    QList<TradeData> tradeDataList;
    /// The pointer is over the avatar.
    bool isShowEditAvatar = false;
    /// Asks the page to open the cancellation dialog.
    bool isShowLogoutDialog = false;
    /// The account has been cancelled.
    bool isLogout = false;
    /// A code request is on its way: the code link takes no tap meanwhile.
    bool sendingCode = false;
    std::optional<QString> loadingMsg;
    std::optional<QString> errorMsg;

    struct Patch
    {
        std::optional<std::shared_ptr<const UserInfoData>> userInfoData;
        std::optional<QString> account;
        std::optional<QString> code;
        zuno::OptionalArg<qint64> tradeId;
        std::optional<QString> tradeName;
        std::optional<QString> customTrade;
        std::optional<bool> isShowTradeListView;
        std::optional<int> selectTradeIndex;
        std::optional<QString> newPassword;
        std::optional<QString> configPassword;
        std::optional<QString> nickname;
        std::optional<std::shared_ptr<const ClientEntity>> clientEntity;
        std::optional<QList<TradeData>> tradeDataList;
        std::optional<bool> isShowEditAvatar;
        std::optional<bool> isShowLogoutDialog;
        std::optional<bool> isLogout;
        std::optional<bool> sendingCode;
        zuno::OptionalArg<QString> loadingMsg;
        zuno::OptionalArg<QString> errorMsg;
    };
    AccountUserState copyWith(const Patch &patch) const;

    /// `loadingMsg` = `text`, `errorMsg` cleared.
    AccountUserState loadingMsgState(const QString &text) const;
    /// `loadingMsg` cleared, `errorMsg` = `text` (cleared for none).
    AccountUserState errorMsgState(const std::optional<QString> &text) const;
    /// The industries replaced, both transient texts cleared.
    AccountUserState tradeDataListState(const QList<TradeData> &list) const;
    /// Both transient texts cleared.
    AccountUserState overlayCleared() const;

    /// The phone number of the user record, else its e-mail address, else "".
    static QString accountOf(const ClientEntity *user);

    friend bool operator==(const AccountUserState &, const AccountUserState &) = default;
};

} // namespace tessivane
