/*
 * Reads an upload grant from a reply: `url` then `data`, both required texts.
 */
#include "model/bean/qi_niu_data.h"

#include "util/json_read.h"

namespace tessivane {

QiNiuData QiNiuData::fromJson(const QJsonObject &json)
{
    return {JsonRead::requiredText(json, QStringLiteral("url")),
            JsonRead::requiredText(json, QStringLiteral("data"))};
}

} // namespace tessivane
