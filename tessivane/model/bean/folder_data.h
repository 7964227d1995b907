#pragma once

#include "model/entity/template_data.h"
#include "tessivane_export.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace tessivane {

/// A cloud folder, of templates or of cloud files. Template folders carry their templates where
/// the call sends them.
struct TESSIVANE_EXPORT FolderData
{
    /// The folder id as text: a number in decimal, "null" when the reply had none.
    QString folderId;
    QString name;
    QList<TemplateData> templateList;

    /// `id` any value or absent; `name` a text; `data` a list of template objects, absent or null
    /// for none. Throws ParseException otherwise.
    static FolderData fromJson(const QJsonObject &json);
    /// "FolderData{folderId: ..., name: ..., templateList: [...]}".
    QString toString() const;

    friend bool operator==(const FolderData &, const FolderData &) = default;
};

/// One page of the user's cloud templates.
struct TESSIVANE_EXPORT CloudTemplateData
{
    /// All templates of the folder.
    qint64 count = 0;
    QList<TemplateData> templateList;

    /// `count` a whole number and `list` a list of template objects, both required.
    static CloudTemplateData fromJson(const QJsonObject &json);
    /// "CloudTemplateData{count: ..., templateList: [...]}".
    QString toString() const;

    friend bool operator==(const CloudTemplateData &, const CloudTemplateData &) = default;
};

/// One page of the shared template library: the number of matching templates and the page.
struct TESSIVANE_EXPORT ShareTemplateData
{
    qint64 count = 0;
    QList<TemplateData> templateList;

    friend bool operator==(const ShareTemplateData &, const ShareTemplateData &) = default;
};

/// "[a, b]" of the records' text forms.
TESSIVANE_EXPORT QString listText(const QList<TemplateData> &templates);

} // namespace tessivane
