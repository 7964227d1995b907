/*
 * Reads a version-check reply. All five members are required texts, including `is_force`, which
 * comes as text rather than a boolean.
 */
#include "model/bean/upgrade_app_data.h"

#include "util/json_read.h"

namespace tessivane {

UpgradeAppData UpgradeAppData::fromJson(const QJsonObject &json)
{
    return {JsonRead::requiredText(json, QStringLiteral("version")),
            JsonRead::requiredText(json, QStringLiteral("refresh_point_msg")),
            JsonRead::requiredText(json, QStringLiteral("file_url")),
            JsonRead::requiredText(json, QStringLiteral("is_force")),
            JsonRead::requiredText(json, QStringLiteral("md5"))};
}

} // namespace tessivane
