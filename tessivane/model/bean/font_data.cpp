/*
 * Reads groups of downloadable fonts from a reply; each group reads its fonts one by one through
 * FontModel::fromJson, keeping only name and address.
 */
#include "model/bean/font_data.h"

#include "util/json_read.h"

namespace tessivane {

FontModel FontModel::fromJson(const QJsonObject &json)
{
    FontModel font;
    font.name = JsonRead::requiredText(json, QStringLiteral("name"));
    font.url = JsonRead::requiredText(json, QStringLiteral("url"));
    // These members are read only to check that each is there as a text; their values are dropped.
    for (const char *key : {"md", "img_url", "install_name"}) {
        JsonRead::requiredText(json, QString::fromLatin1(key));
    }
    JsonRead::requiredInteger(json, QStringLiteral("is_me_sp"));
    JsonRead::requiredInteger(json, QStringLiteral("sort"));
    return font;
}

FontData FontData::fromJson(const QJsonObject &json)
{
    FontData group;
    group.name = JsonRead::requiredText(json, QStringLiteral("name"));
    // A group without `list`, or with null there, gets an empty font list.
    group.list = JsonRead::optionalList(json, QStringLiteral("list"), FontModel::fromJson);
    return group;
}

} // namespace tessivane
