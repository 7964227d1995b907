#pragma once

#include "tessivane_export.h"

#include <QJsonObject>
#include <QString>

namespace tessivane {

/// An object-storage upload grant: an uploaded object's public address is `url` followed by its
/// key; `data` is the upload token.
struct TESSIVANE_EXPORT QiNiuData
{
    QString url;
    QString data;

    /// `url` and `data`, both required texts.
    static QiNiuData fromJson(const QJsonObject &json);

    friend bool operator==(const QiNiuData &, const QiNiuData &) = default;
};

} // namespace tessivane
