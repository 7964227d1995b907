#pragma once

#include "zuno_editor/public/element_enums.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace zuno::editor {

struct DataSourcePatch;

/// Where one piece of an element's shown text comes from: a fixed text, a database or
/// spreadsheet column, a serial number or another element's content. An immutable value: every
/// change builds a new one. Fields not used by `type` keep whatever they held, so switching the
/// type back restores the former values.
struct DataSource
{
    TextDataSourceType type = TextDataSourceType::Normal;
    QString textValue;
    QString cellValue;
    QString tableName;
    QString columnName;
    QString querySql;
    QString connectionStr;
    QString excelLocalPath;
    QString startValue;
    QString serializeValue;
    QString addedValue;
    QString quantity;
    SequenceType sequenceType = SequenceType::Base10;
    QString elementId;
    QString elementValue;

    /// The fifteen members in field order ("type" and "sequenceType" as indexes). A QJsonObject
    /// sorts its keys; `toJsonString` keeps the field order.
    QJsonObject toJson() const;
    /// Compact JSON text, members in field order.
    QString toJsonString() const;
    /// Reads the JSON form. Missing or null members read as empty / index 0; throws TypeError for
    /// a member of the wrong type and RangeError for an index outside its enumeration.
    static DataSource fromJson(const QJsonObject &json);

    DataSource copyWith(const DataSourcePatch &patch) const;

    /// A new source of `type`; a serial number starts at "0" with step "0" and quantity "1"
    /// where those are not given. Throws ArgumentError for a type outside the four.
    static DataSource initializeDataSource(TextDataSourceType type,
                                           const QString &textValue,
                                           const QString &cellValue = {},
                                           const QString &startValue = {},
                                           const QString &addedValue = {},
                                           const QString &quantity = {},
                                           const QString &elementValue = {});
    /// A copy switched to `type`, replacing only that type's fields (empty texts stored as
    /// given). Throws ArgumentError for a type outside the four.
    DataSource getUpdatedDataSource(TextDataSourceType type,
                                    const QString &textValue,
                                    const QString &cellValue = {},
                                    const QString &startValue = {},
                                    const QString &addedValue = {},
                                    const QString &quantity = {},
                                    const QString &elementValue = {}) const;

    /// Diagnostic text: "DataSource{type: ..., textValue: ..., ...}".
    QString toString() const;

    friend bool operator==(const DataSource &, const DataSource &) = default;
};

/// Fields a DataSource copy may replace; a left-out field keeps its value.
struct DataSourcePatch
{
    std::optional<TextDataSourceType> type;
    std::optional<QString> textValue;
    std::optional<QString> cellValue;
    std::optional<QString> tableName;
    std::optional<QString> columnName;
    std::optional<QString> querySql;
    std::optional<QString> connectionStr;
    std::optional<QString> excelLocalPath;
    std::optional<QString> startValue;
    std::optional<QString> serializeValue;
    std::optional<QString> addedValue;
    std::optional<QString> quantity;
    std::optional<SequenceType> sequenceType;
    std::optional<QString> elementId;
    std::optional<QString> elementValue;
};

} // namespace zuno::editor
