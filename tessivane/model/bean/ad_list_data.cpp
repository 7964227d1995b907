/*
 * Turns the JSON of a banner position into an `AdListData` with its list of `Advertise` banners,
 * and names the two banner positions. `AdListData::fromJson` reads the name and checks an optional
 * parameter object. It then hands each element of "advertise" to `Advertise::fromJson` through
 * `JsonRead::requiredList`. Several fields go through the required readers only to be checked, and
 * their values are dropped.
 */
#include "model/bean/ad_list_data.h"

#include "util/json_read.h"

namespace tessivane {

namespace {

// The display parameters of a position: read to check them, nothing is kept.
void checkParameter(const QJsonObject &json)
{
    // The values are discarded; only the checks made by the required readers have any effect.
    JsonRead::requiredInteger(json, QStringLiteral("exhibit_count"));
    JsonRead::requiredInteger(json, QStringLiteral("exhibit_time"));
    JsonRead::requiredText(json, QStringLiteral("jump_over"));
}

} // namespace

Advertise Advertise::fromJson(const QJsonObject &json)
{
    JsonRead::requiredInteger(json, QStringLiteral("a_id"));
    Advertise banner;
    banner.file = JsonRead::requiredText(json, QStringLiteral("file"));
    JsonRead::requiredInteger(json, QStringLiteral("a_weight"));
    banner.aUrl = JsonRead::requiredText(json, QStringLiteral("a_url"));
    JsonRead::requiredText(json, QStringLiteral("remark"));
    banner.aUrlType = JsonRead::requiredInteger(json, QStringLiteral("a_url_type"));
    return banner;
}

AdListData AdListData::fromJson(const QJsonObject &json)
{
    AdListData position;
    position.name = JsonRead::requiredText(json, QStringLiteral("name"));
    const QJsonValue parameter = json.value(QStringLiteral("parameter"));
    // A JSON null is treated like an absent parameter, so neither is checked.
    if (!parameter.isUndefined() && !parameter.isNull()) {
        checkParameter(JsonRead::object(parameter, QStringLiteral("parameter")));
    }
    position.advertise = JsonRead::requiredList(json,
                                                QStringLiteral("advertise"),
                                                Advertise::fromJson);
    return position;
}

QString bannerLocation(BannerLocationType type)
{
    // Any value other than `HomePage` gives "MyPage_1".
    return type == BannerLocationType::HomePage ? QStringLiteral("HomePage_1")
                                                : QStringLiteral("MyPage_1");
}

QString toString(BannerLocationType type)
{
    return type == BannerLocationType::HomePage ? QStringLiteral("BannerLocationType.homePage")
                                                : QStringLiteral("BannerLocationType.myPage");
}

} // namespace tessivane
