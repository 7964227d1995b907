/*
 * Reads the icon library's class tree, going down through each node's `son` list to whatever depth
 * the reply has, and the icons of one class. Members that are checked but not used are dropped.
 */
#include "model/bean/icon_class_data.h"

#include "util/json_read.h"

namespace tessivane {

IconClassData IconClassData::fromJson(const QJsonObject &json)
{
    IconClassData node;
    // Each child is read by this same method; `expanded` stays false for every node read here.
    node.son = JsonRead::optionalList(json, QStringLiteral("son"), IconClassData::fromJson);
    node.id = JsonRead::requiredInteger(json, QStringLiteral("id"));
    node.name = JsonRead::requiredText(json, QStringLiteral("name"));
    JsonRead::requiredInteger(json, QStringLiteral("parent_id"));
    return node;
}

bool operator==(const IconClassData &a, const IconClassData &b)
{
    // The `son` lists are compared by QList, which calls this operator on each pair of children,
    // so whole subtrees are compared.
    return a.id == b.id && a.name == b.name && a.expanded == b.expanded && a.son == b.son;
}

IconListData IconListData::fromJson(const QJsonObject &json)
{
    // Read first and thrown away: only checks that `id` is a whole number.
    JsonRead::requiredInteger(json, QStringLiteral("id"));
    IconListData icon;
    icon.name = JsonRead::requiredText(json, QStringLiteral("name"));
    icon.url = JsonRead::requiredText(json, QStringLiteral("url"));
    return icon;
}

} // namespace tessivane
