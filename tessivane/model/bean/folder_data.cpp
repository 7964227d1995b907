/*
 * Parses template folders and pages of cloud templates from service replies, and gives each a
 * bracketed text form. Both records hold TemplateData entries, each read by
 * TemplateData::fromJson. listText joins the text form of each template inside brackets, and both
 * toString methods use it.
 */
#include "model/bean/folder_data.h"

#include "util/json_read.h"

namespace tessivane {

FolderData FolderData::fromJson(const QJsonObject &json)
{
    FolderData folder;
    // anyText turns whatever the id holds into text, so a numeric id 42 becomes "42" and a missing
    // one "null"; the folder id itself never stops the read.
    folder.folderId = JsonRead::anyText(json, QStringLiteral("id"));
    folder.name = JsonRead::requiredText(json, QStringLiteral("name"));
    // A folder may come without `data`; optionalList then leaves the list empty instead of
    // failing.
    folder.templateList = JsonRead::optionalList(json,
                                                 QStringLiteral("data"),
                                                 TemplateData::fromJson);
    return folder;
}

QString FolderData::toString() const
{
    return QStringLiteral("FolderData{folderId: %1, name: %2, templateList: %3}")
        .arg(folderId, name, listText(templateList));
}

CloudTemplateData CloudTemplateData::fromJson(const QJsonObject &json)
{
    CloudTemplateData page;
    page.count = JsonRead::requiredInteger(json, QStringLiteral("count"));
    page.templateList = JsonRead::requiredList(json, QStringLiteral("list"), TemplateData::fromJson);
    return page;
}

QString CloudTemplateData::toString() const
{
    return QStringLiteral("CloudTemplateData{count: %1, templateList: %2}")
        .arg(count)
        .arg(listText(templateList));
}

QString listText(const QList<TemplateData> &templates)
{
    QStringList texts;
    for (const TemplateData &t : templates) {
        texts.append(t.toString());
    }
    // An empty list gives "[]"; two templates give "[a, b]", each shown by its own toString.
    return QLatin1Char('[') + texts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace tessivane
