/*
 * Builds each new account state from a copy of the current one. `copyWith` is the one place fields
 * change, and the helpers below combine it with the transient loading and error texts.
 */
#include "feature/account/user/account_user_state.h"

namespace tessivane {

AccountUserState AccountUserState::copyWith(const Patch &patch) const
{
    using zuno::applyOptional;
    using zuno::applyValue;
    // Starts from a full copy, so any field missing from the list below keeps its old value.
    AccountUserState next = *this;
    next.userInfoData = applyValue(userInfoData, patch.userInfoData);
    next.account = applyValue(account, patch.account);
    next.code = applyValue(code, patch.code);
    // `tradeId`, `loadingMsg` and `errorMsg` are `std::optional` fields. They go through
    // `applyOptional`, whose zuno argument can carry an empty value, and the helpers below use
    // such empty values to clear the texts.
    next.tradeId = applyOptional(tradeId, patch.tradeId);
    next.tradeName = applyValue(tradeName, patch.tradeName);
    next.customTrade = applyValue(customTrade, patch.customTrade);
    next.isShowTradeListView = applyValue(isShowTradeListView, patch.isShowTradeListView);
    next.selectTradeIndex = applyValue(selectTradeIndex, patch.selectTradeIndex);
    next.newPassword = applyValue(newPassword, patch.newPassword);
    next.configPassword = applyValue(configPassword, patch.configPassword);
    next.nickname = applyValue(nickname, patch.nickname);
    next.clientEntity = applyValue(clientEntity, patch.clientEntity);
    next.tradeDataList = applyValue(tradeDataList, patch.tradeDataList);
    next.isShowEditAvatar = applyValue(isShowEditAvatar, patch.isShowEditAvatar);
    next.isShowLogoutDialog = applyValue(isShowLogoutDialog, patch.isShowLogoutDialog);
    next.isLogout = applyValue(isLogout, patch.isLogout);
    next.sendingCode = applyValue(sendingCode, patch.sendingCode);
    next.loadingMsg = applyOptional(loadingMsg, patch.loadingMsg);
    next.errorMsg = applyOptional(errorMsg, patch.errorMsg);
    return next;
}

AccountUserState AccountUserState::loadingMsgState(const QString &text) const
{
    return copyWith({.loadingMsg = zuno::Optional(text), .errorMsg = zuno::Optional<QString>()});
}

AccountUserState AccountUserState::errorMsgState(const std::optional<QString> &text) const
{
    zuno::Optional<QString> error;
    // The given text becomes the argument's value as it is, so `errorMsgState(std::nullopt)`
    // clears the error as well as the loading text.
    error.value = text;
    return copyWith({.loadingMsg = zuno::Optional<QString>(), .errorMsg = error});
}

AccountUserState AccountUserState::tradeDataListState(const QList<TradeData> &list) const
{
    // Clears the transient texts first, then replaces the industry list.
    return overlayCleared().copyWith({.tradeDataList = list});
}

AccountUserState AccountUserState::overlayCleared() const
{
    return copyWith({.loadingMsg = zuno::Optional<QString>(), .errorMsg = zuno::Optional<QString>()});
}

QString AccountUserState::accountOf(const ClientEntity *user)
{
    if (user == nullptr) {
        return {};
    }
    // A phone number that is present but empty counts as none, so "" with an e-mail address set
    // gives the e-mail address, and with neither set gives "".
    if (user->phone && !user->phone->isEmpty()) {
        return *user->phone;
    }
    return user->email.value_or(QString());
}

} // namespace tessivane
