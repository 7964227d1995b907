/*
 * Reads a listing of cloud files from JSON, and picks an icon name for each file from the
 * extension of its address. `CloudData::fromJson` takes the count and passes each listed element
 * to `CloudFileData::fromJson`. `getAsset` returns an empty name for pictures and an icon file
 * name for everything else.
 */
#include "model/bean/cloud_data.h"

#include "util/json_read.h"

namespace tessivane {

CloudFileData CloudFileData::fromJson(const QJsonObject &json)
{
    CloudFileData file;
    file.id = JsonRead::requiredInteger(json, QStringLiteral("id"));
    file.name = JsonRead::requiredText(json, QStringLiteral("name"));
    file.url = JsonRead::requiredText(json, QStringLiteral("url"));
    file.addTime = JsonRead::requiredText(json, QStringLiteral("add_time"));
    // The size is checked as a required text but not kept.
    JsonRead::requiredText(json, QStringLiteral("size"));
    return file;
}

QString CloudFileData::getAsset() const
{
    // With no dot, `lastIndexOf` gives -1 and the whole lowercased address is compared. A query
    // string stays attached: "a.xlsx?v=1" yields "xlsx?v=1" and gets the general icon.
    const QString extension = url.mid(url.lastIndexOf(u'.') + 1).toLower();
    if (extension == u"jpg" || extension == u"png" || extension == u"jpeg") {
        // Pictures get an empty name rather than an icon; "PHOTO.JPG" is lowercased to "jpg"
        // first.
        return {};
    }
    // Only "scv" takes the table icon; a "csv" address falls through to the general one.
    if (extension == u"scv") {
        return QStringLiteral("data_csv.svg");
    }
    if (extension == u"xlsx" || extension == u"xls") {
        return QStringLiteral("data_excel.svg");
    }
    return QStringLiteral("data_image.svg");
}

CloudData CloudData::fromJson(const QJsonObject &json)
{
    CloudData listing;
    listing.count = JsonRead::requiredInteger(json, QStringLiteral("count"));
    listing.list = JsonRead::requiredList(json, QStringLiteral("list"), CloudFileData::fromJson);
    return listing;
}

QString cloudDataTypeCode(CloudDataType type)
{
    // The one case only breaks out, so every value returns "1".
    switch (type) {
    case CloudDataType::Image:
        break;
    }
    return QStringLiteral("1");
}

QString toString(CloudDataType type)
{
    switch (type) {
    case CloudDataType::Image:
        break;
    }
    return QStringLiteral("CloudDataType.image");
}

} // namespace tessivane
