#pragma once

#include "tessivane_export.h"

#include <QJsonObject>
#include <QString>

namespace tessivane {

/// The signed-in user's profile.
struct TESSIVANE_EXPORT UserInfoData
{
    /// Address of the user's picture.
    QString headPic;
    QString nickname;
    /// The industry's id; 0 when the user typed an industry of their own.
    qint64 trade = 0;
    QString customTrade;

    /// `head_pic`, `nickname`, `trade` (a whole number) and `custom_trade` kept; `username`,
    /// `autograph` (texts), `birthday` and `sex` (whole numbers) required but not kept.
    static UserInfoData fromJson(const QJsonObject &json);

    friend bool operator==(const UserInfoData &, const UserInfoData &) = default;
};

/// One industry of the profile's industry list.
struct TESSIVANE_EXPORT TradeData
{
    /// Sent as `trade`.
    qint64 id = 0;
    QString name;

    /// `id` a whole number and `name` a text, both required.
    static TradeData fromJson(const QJsonObject &json);

    friend bool operator==(const TradeData &, const TradeData &) = default;
};

} // namespace tessivane
