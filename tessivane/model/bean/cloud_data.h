#pragma once

#include "tessivane_export.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace tessivane {

/// One file kept in the user's cloud: a picture or an Excel table.
struct TESSIVANE_EXPORT CloudFileData
{
    qint64 id = 0;
    QString name;
    /// Where the file is downloaded from.
    QString url;
    /// When it was added, as the service writes it.
    QString addTime;

    /// `id` a whole number; `name`, `url`, `add_time` and `size` texts (the size is not kept);
    /// all required.
    static CloudFileData fromJson(const QJsonObject &json);

    /// The list icon of the file, from the text after the last dot of `url` (lower-cased):
    /// empty for a picture (jpg, png, jpeg), which is shown itself; "data_csv.svg" for "scv";
    /// "data_excel.svg" for xlsx and xls; "data_image.svg" for anything else.
    QString getAsset() const;

    friend bool operator==(const CloudFileData &, const CloudFileData &) = default;
};

/// One listing of cloud files.
struct TESSIVANE_EXPORT CloudData
{
    qint64 count = 0;
    QList<CloudFileData> list;

    /// `count` a whole number and `list` a list of cloud files, both required.
    static CloudData fromJson(const QJsonObject &json);

    friend bool operator==(const CloudData &, const CloudData &) = default;
};

/// The kinds of cloud files; pictures are listed with the kind code "1" (all kinds "0", Excel
/// tables "2").
enum class CloudDataType {
    Image
};

/// The kind code of the cloud-file list call.
TESSIVANE_EXPORT QString cloudDataTypeCode(CloudDataType type);
/// "CloudDataType.image".
TESSIVANE_EXPORT QString toString(CloudDataType type);

} // namespace tessivane
