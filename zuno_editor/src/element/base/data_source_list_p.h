#pragma once

#include "zuno_editor/exception/editor_exception.h"
#include "zuno_editor/public/data_source.h"

#include <QList>
#include <QString>

#include <optional>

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

// The list operations the element controllers share. Each checks the index the way the
// controllers promise (an index outside the list throws before anything changes) and gives the
// new list; measuring and publishing it is the controller's.

/// The list with the source at `index` (checked) replaced by `change` applied to it.
template<typename Change>
QList<DataSource> withChanged(QList<DataSource> list, int index, Change change)
{
    checkDataSourceIndex(list.size(), index);
    list[index] = change(list.at(index));
    return list;
}

/// The list with `source` appended; an empty list first takes a fixed text holding `content`,
/// the value the element showed without sources.
inline QList<DataSource> withAdded(QList<DataSource> list, const DataSource &source,
                                   const QString &content)
{
    if (list.isEmpty()) {
        list.append(DataSource::initializeDataSource(TextDataSourceType::Normal, content));
    }
    list.append(source);
    return list;
}

/// The list with the source at `from` taken out and put at `to` of the shortened list (which
/// may be its end). An empty list comes back unchanged.
inline QList<DataSource> withMoved(QList<DataSource> list, int from, int to)
{
    if (list.isEmpty()) {
        return list;
    }
    checkDataSourceIndex(list.size(), from);
    if (to < 0 || to > list.size() - 1) {
        throw RangeError(
            QStringLiteral("RangeError (index): Invalid value: Not in inclusive range 0..%1: %2")
                .arg(list.size() - 1)
                .arg(to));
    }
    const DataSource moved = list.takeAt(from);
    list.insert(to, moved);
    return list;
}

/// The list without the source at `index`; an empty list comes back unchanged.
inline QList<DataSource> withRemoved(QList<DataSource> list, int index)
{
    if (!list.isEmpty()) {
        checkDataSourceIndex(list.size(), index);
        list.removeAt(index);
    }
    return list;
}

/// The list with the source at `index` switched to `type` with that type's values; an empty
/// list becomes one new source of the type, whatever the index.
inline QList<DataSource> withType(QList<DataSource> list,
                                  TextDataSourceType type,
                                  int index,
                                  const QString &textValue,
                                  const QString &cellValue,
                                  const QString &startValue,
                                  const QString &addedValue,
                                  const QString &quantity,
                                  const QString &elementValue)
{
    if (list.isEmpty()) {
        return {DataSource::initializeDataSource(type, textValue, cellValue, startValue, addedValue,
                                                 quantity, elementValue)};
    }
    return withChanged(list, index, [&](const DataSource &s) {
        return s.getUpdatedDataSource(type, textValue, cellValue, startValue, addedValue, quantity,
                                      elementValue);
    });
}

/// The list with the source at `index` bound to a table or sheet column with its first value;
/// an empty spreadsheet path keeps the copy the source had.
inline QList<DataSource> withDatabaseLinkFirstValue(QList<DataSource> list,
                                                    const QString &connectionStr,
                                                    const QString &excelLocalPath,
                                                    const QString &tableName,
                                                    const QString &columnName,
                                                    const QString &firstValue,
                                                    int index)
{
    return withChanged(list, index, [&](const DataSource &s) {
        return s.copyWith({.cellValue = firstValue,
                           .tableName = tableName,
                           .columnName = columnName,
                           .connectionStr = connectionStr,
                           .excelLocalPath = excelLocalPath.isEmpty() ? s.excelLocalPath
                                                                      : excelLocalPath});
    });
}

/// The list with the source at `index` reading another column of its connection: the column,
/// its first value, and the query text "<connection>,<column>".
inline QList<DataSource> withColumnNameValue(QList<DataSource> list,
                                             const QString &columnName,
                                             const QString &firstValue,
                                             int index)
{
    return withChanged(list, index, [&](const DataSource &s) {
        return s.copyWith({.cellValue = firstValue,
                           .columnName = columnName,
                           .querySql = s.connectionStr + QLatin1Char(',') + columnName});
    });
}

/// The list with the source at `index` naming another element and its value (its type stays).
inline QList<DataSource> withElementValue(QList<DataSource> list, const QString &elementId,
                                          const QString &elementValue, int index)
{
    return withChanged(list, index, [&](const DataSource &s) {
        return s.copyWith({.elementId = elementId, .elementValue = elementValue});
    });
}

/// The list with the serial step (`addedValue`) of the source at `index` replaced.
inline QList<DataSource> withSerialStep(QList<DataSource> list, const QString &step, int index)
{
    return withChanged(list, index,
                       [&](const DataSource &s) { return s.copyWith({.addedValue = step}); });
}

/// The list with the serial count (`quantity`) of the source at `index` replaced.
inline QList<DataSource> withSerialCount(QList<DataSource> list, const QString &count, int index)
{
    return withChanged(list, index,
                       [&](const DataSource &s) { return s.copyWith({.quantity = count}); });
}

/// The list with the serial number at `index` starting (and showing) `startValue`, in base
/// `type` when one is given.
inline QList<DataSource> withSerialStart(QList<DataSource> list, std::optional<SequenceType> type,
                                         const QString &startValue, int index)
{
    return withChanged(list, index, [&](const DataSource &s) {
        return s.copyWith(
            {.startValue = startValue, .serializeValue = startValue, .sequenceType = type});
    });
}

} // namespace zuno::editor
