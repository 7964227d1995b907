#pragma once

#include "model/enums/enum.h"
#include "tessivane_export.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <limits>
#include <optional>

namespace tessivane {

struct TemplateDataPatch;

/// A label template: the item the web service lists (cloud templates, the shared library, recent
/// templates), the record of a template saved on this computer, and what the editor, the
/// new-label dialog and the print preview work on. Sizes are millimetres as text, whatever
/// `templateUnit` says. A plain value: a record read from the local store can be changed in place
/// and stored again under its `id`.
struct TESSIVANE_EXPORT TemplateData
{
    /// The identity of a record that has not been stored yet; storing it assigns the next free one.
    static constexpr qint64 autoIncrement = std::numeric_limits<qint64>::min();

    qint64 id = autoIncrement;
    /// The template's id on the web service; 0 for a template that exists only here.
    qint64 templateId = 0;
    QString name;
    /// The cloud folder that holds the template.
    qint64 parentId = 0;
    QString width;
    QString height;
    qint64 row = 1;
    double rowSpace = 0.0;
    qint64 column = 1;
    double columnSpace = 0.0;
    /// Address of the preview picture on the server.
    QString imageAddress;
    QString filePc;
    /// Address of the template file on the server.
    QString fileWeb;
    QString addTime;
    QString remark;
    QString size;
    /// Last change, "yyyy-MM-dd HH:mm:ss" for records written here; orders the local list.
    QString updateTime;
    QString unitSize;
    QString shopUrl;
    /// Addresses of the canvas (background) images.
    QStringList canvasImg;
    qint64 appSort = 0;
    TemplateUnit templateUnit = TemplateUnit::Mm;
    /// Whether the record says its unit. An item of the web service says none: its
    /// `templateUnit` is only the default, and the editor tells inches from millimetres by size.
    bool hasUnit = true;
    /// Object-storage keys of the uploaded template file and preview picture.
    QString uploadTemplateKey;
    QString uploadTemplateImageKey;
    /// For a template saved here: its creation time in milliseconds, which later saves use to find
    /// the record again; 0 for a cloud template.
    qint64 localTemplateId = 0;
    /// Set by the shared library before opening the editor: a cloud save then makes a new template.
    bool isShareTemplate = false;
    QString localTemplatePath;
    QString localImagePath;

    /// Reads one template item of a web-service reply. Throws ParseException for a member of the
    /// wrong kind ("name" not a text, an "id" text that is not a number, a "canvas_img" element
    /// that is not a text); members not read keep their defaults.
    static TemplateData fromJson(const QJsonObject &json);

    /// A copy with the given fields replaced. The copy is never the stored record: its `id` is
    /// `autoIncrement`, so storing it adds a record.
    TemplateData copyWith(const TemplateDataPatch &patch) const;

    /// The size as lists show it: "40mm", " \u00D7 " (a multiplication sign between blanks) and
    /// "30mm"; for an inch template "1.575'", the sign and "1.181'". Throws NumberFormatException
    /// when an inch template's width or height is not a number.
    QString getTemplateSize() const;
    /// The width (height) in the template's own unit: the stored millimetres, or for inch the
    /// millimetres / 25.4 with three decimals. Same failure as `getTemplateSize`.
    QString getChangeUnitWidth() const;
    QString getChangeUnitHeight() const;

    /// Diagnostic text "TemplateData{templateId: ..., name: ..., ...}".
    QString toString() const;

    friend bool operator==(const TemplateData &, const TemplateData &) = default;
};

/// Fields a TemplateData copy may replace; a left-out field keeps its value.
struct TemplateDataPatch
{
    std::optional<qint64> templateId;
    std::optional<QString> name;
    std::optional<qint64> parentId;
    std::optional<QString> width;
    std::optional<QString> height;
    std::optional<qint64> row;
    std::optional<double> rowSpace;
    std::optional<qint64> column;
    std::optional<double> columnSpace;
    std::optional<QString> imageAddress;
    std::optional<QString> filePc;
    std::optional<QString> fileWeb;
    std::optional<QString> addTime;
    std::optional<QString> remark;
    std::optional<QString> size;
    std::optional<QString> updateTime;
    std::optional<QString> unitSize;
    std::optional<QString> shopUrl;
    std::optional<QStringList> canvasImg;
    std::optional<qint64> appSort;
    std::optional<TemplateUnit> templateUnit;
    std::optional<QString> uploadTemplateKey;
    std::optional<QString> uploadTemplateImageKey;
    std::optional<qint64> localTemplateId;
    std::optional<bool> isShareTemplate;
    std::optional<QString> localTemplatePath;
    std::optional<QString> localImagePath;
};

} // namespace tessivane
