#pragma once

#include "tessivane_export.h"

#include <QJsonObject>
#include <QString>

namespace tessivane {

/// A successful version check: the newest version and where its installer is.
struct TESSIVANE_EXPORT UpgradeAppData
{
    QString version;
    /// What is new, shown in the update dialog.
    QString refreshPointMsg;
    /// Address of the installer package.
    QString fileUrl;
    /// "true" lets the main window announce the update at start without being asked.
    QString isForce;
    /// MD5 of the installer package as hexadecimal text; the download is checked against it.
    QString md5;

    /// `version`, `refresh_point_msg`, `file_url`, `is_force` and `md5`, all required texts.
    static UpgradeAppData fromJson(const QJsonObject &json);

    friend bool operator==(const UpgradeAppData &, const UpgradeAppData &) = default;
};

} // namespace tessivane
