#pragma once

#include "tessivane_export.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace tessivane {

/// One banner.
struct TESSIVANE_EXPORT Advertise
{
    /// Address of the banner picture.
    QString file;
    /// The banner's target.
    QString aUrl;
    /// The kind of target, which the banner reads.
    qint64 aUrlType = 0;

    /// `file`, `a_url` (texts) and `a_url_type` (a whole number) kept; `a_id`, `a_weight` (whole
    /// numbers) and `remark` (a text) required but not kept.
    static Advertise fromJson(const QJsonObject &json);

    friend bool operator==(const Advertise &, const Advertise &) = default;
};

/// The content of one banner position.
struct TESSIVANE_EXPORT AdListData
{
    QString name;
    /// The banners, in the service's order.
    QList<Advertise> advertise;

    /// `name` a text and `advertise` a list of banners, both required. A `parameter` object,
    /// when present, must hold `exhibit_count`, `exhibit_time` (whole numbers) and `jump_over`
    /// (a text), though nothing of it is kept.
    static AdListData fromJson(const QJsonObject &json);

    friend bool operator==(const AdListData &, const AdListData &) = default;
};

/// The banner positions; `location` is what the banner call sends.
enum class BannerLocationType {
    HomePage,
    MyPage
};

/// "HomePage_1" or "MyPage_1".
TESSIVANE_EXPORT QString bannerLocation(BannerLocationType type);
/// "BannerLocationType.homePage" or "BannerLocationType.myPage".
TESSIVANE_EXPORT QString toString(BannerLocationType type);

} // namespace tessivane
