#pragma once

#include "tessivane_export.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace tessivane {

/// A node of the icon library's class tree.
struct TESSIVANE_EXPORT IconClassData
{
    QList<IconClassData> son;
    /// Sent as `id` to ask for the class's icons.
    qint64 id = 0;
    QString name;
    /// Whether the icon dialog shows the class opened; closed after reading, toggled by the dialog.
    bool expanded = false;

    /// `son` child classes (absent or null for none); `id` a whole number and `name` a text, both
    /// required; `parent_id` a whole number, required but not kept.
    static IconClassData fromJson(const QJsonObject &json);

    /// Field by field, the sub-classes too. Written out: a defaulted comparison cannot see the
    /// list of its own type while the type is still incomplete, and would be deleted.
    friend TESSIVANE_EXPORT bool operator==(const IconClassData &a, const IconClassData &b);
};

/// One icon of a class.
struct TESSIVANE_EXPORT IconListData
{
    QString name;
    /// Address of the icon picture.
    QString url;

    /// `name` and `url` texts kept; `id` a whole number, required but not kept.
    static IconListData fromJson(const QJsonObject &json);

    friend bool operator==(const IconListData &, const IconListData &) = default;
};

} // namespace tessivane
