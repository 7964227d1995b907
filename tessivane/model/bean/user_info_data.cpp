/*
 * Reads the signed-in user's profile and the rows of the industry list from replies, checking
 * members that are not kept as strictly as those that are.
 */
#include "model/bean/user_info_data.h"

#include "util/json_read.h"

namespace tessivane {

UserInfoData UserInfoData::fromJson(const QJsonObject &json)
{
    // Checked and dropped, like `birthday`, `sex` and `autograph` below; reads run in this order,
    // so the first bad member met is the one named.
    JsonRead::requiredText(json, QStringLiteral("username"));
    UserInfoData info;
    info.headPic = JsonRead::requiredText(json, QStringLiteral("head_pic"));
    JsonRead::requiredInteger(json, QStringLiteral("birthday"));
    info.nickname = JsonRead::requiredText(json, QStringLiteral("nickname"));
    JsonRead::requiredInteger(json, QStringLiteral("sex"));
    JsonRead::requiredText(json, QStringLiteral("autograph"));
    // Together with `custom_trade`: 0 here means the user typed an industry of their own, held in
    // `custom_trade`.
    info.trade = JsonRead::requiredInteger(json, QStringLiteral("trade"));
    info.customTrade = JsonRead::requiredText(json, QStringLiteral("custom_trade"));
    return info;
}

TradeData TradeData::fromJson(const QJsonObject &json)
{
    // The industry id, which the profile's `trade` refers to, and its caption.
    return {JsonRead::requiredInteger(json, QStringLiteral("id")),
            JsonRead::requiredText(json, QStringLiteral("name"))};
}

} // namespace tessivane
