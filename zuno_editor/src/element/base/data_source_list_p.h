#pragma once

#include "zuno_editor/exception/editor_exception.h"
#include "zuno_editor/public/data_source.h"

#include <QList>

#include <QString>

namespace zuno::editor {

/// Refuses an index outside a data-source list of `size` entries (any index when it is empty)
/// with the RangeError the element controllers share.
inline void checkDataSourceIndex(qsizetype size, int index)
{
    if (size == 0) {
        throw RangeError(
            QStringLiteral("RangeError (index): Invalid value: Valid value range is empty: %1")
                .arg(index));
    }
    if (index < 0 || index >= size) {
        throw RangeError(
            QStringLiteral("RangeError (index): Invalid value: Not in inclusive range 0..%1: %2")
                .arg(size - 1)
                .arg(index));
    }
}

/// The list with the source at `index` (checked) showing `value` by its type: a serial
/// number's value, a fixed text, a column's cell; a linked source is left as it is.
inline QList<DataSource> withShownValue(QList<DataSource> list, int index, const QString &value)
{
    checkDataSourceIndex(list.size(), index);
    const DataSource &s = list.at(index);
    switch (s.type) {
    case TextDataSourceType::SerialNumber:
        list[index] = s.copyWith({.serializeValue = value});
        break;
    case TextDataSourceType::Normal:
        list[index] = s.copyWith({.textValue = value});
        break;
    case TextDataSourceType::Sql:
        list[index] = s.copyWith({.cellValue = value});
        break;
    case TextDataSourceType::ElementValue:
        break;
    }
    return list;
}

/// The list with the source at `index` bound to a connection text and a spreadsheet copy (an
/// empty path clears the copy).
inline QList<DataSource> withDatabaseLink(QList<DataSource> list,
                                          const QString &connectionStr,
                                          const QString &excelLocalPath,
                                          int index)
{
    checkDataSourceIndex(list.size(), index);
    list[index] = list.at(index).copyWith(
        {.connectionStr = connectionStr, .excelLocalPath = excelLocalPath});
    return list;
}

/// The list with the source at `index` replaced by a fixed text (a non-empty list).
inline QList<DataSource> withFixedText(QList<DataSource> list, int index, const QString &text)
{
    checkDataSourceIndex(list.size(), index);
    list[index] = DataSource::initializeDataSource(TextDataSourceType::Normal, text);
    return list;
}

} // namespace zuno::editor
