#pragma once

#include "tessivane_export.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace tessivane {

/// One downloadable font.
struct TESSIVANE_EXPORT FontModel
{
    /// The font family name.
    QString name;
    /// Where the font file is downloaded from.
    QString url;

    /// `name` and `url` kept; `md`, `img_url`, `install_name` (texts) and `is_me_sp`, `sort`
    /// (whole numbers) required but not kept.
    static FontModel fromJson(const QJsonObject &json);

    friend bool operator==(const FontModel &, const FontModel &) = default;
};

/// A group of downloadable fonts.
struct TESSIVANE_EXPORT FontData
{
    QString name;
    QList<FontModel> list;

    /// `name` a required text; `list` fonts, absent or null for none.
    static FontData fromJson(const QJsonObject &json);

    friend bool operator==(const FontData &, const FontData &) = default;
};

} // namespace tessivane
