// Data sources of table cells: each operation changes the first source of one cell and, mostly,
// carries the result over to the other selected cells of the same source type.
#include "zuno_editor/element/table/table_element_controller.h"

#include "zuno_editor/element/table/table_element_controller_ext.h"
#include "zuno_editor/exception/editor_exception.h"

#include <functional>

namespace zuno::editor {

namespace {

// This sets how changeTarget treats a matching cell that has no data source. Unchanged keeps it as
// it is, and Error throws RangeError before anything is published.
enum class WithoutSource { Unchanged, Error };

using SourceChange = std::function<QList<DataSource>(const QList<DataSource> &)>;

// The first source changed, the others kept.
SourceChange firstSource(std::function<DataSource(const DataSource &)> change)
{
    // The list must not be empty. changeTarget only calls this after checking that it is not, so
    // [A, B] becomes [change(A), B].
    return [change = std::move(change)](const QList<DataSource> &sources) {
        QList<DataSource> result = sources;
        result[0] = change(sources.first());
        return result;
    };
}

// The table's cells with the cell of `target`'s key changed; nothing is published here, so a
// throw leaves the table as it was.
QList<TextElementConfigPtr> changeTarget(const TableElementConfig &table,
                                         const TextElementConfig &target,
                                         WithoutSource withoutSource,
                                         const SourceChange &change)
{
    // Cells are matched by key, not by pointer, so every cell sharing the target's key is changed.
    // Order is kept, and other cells pass through as the same pointers.
    QList<TextElementConfigPtr> cells;
    cells.reserve(table.textList.size());
    for (const TextElementConfigPtr &cell : table.textList) {
        if (cell->key != target.key) {
            cells.append(cell);
            continue;
        }
        if (cell->dataSourceList.isEmpty()) {
            if (withoutSource == WithoutSource::Error) {
                throw RangeError(QStringLiteral("Index out of range: no indices are valid: 0"));
            }
            cells.append(cell);
            continue;
        }
        // Only the data sources are patched, and the rest of the cell is carried over by copyWith.
        TextElementPatch patch;
        patch.dataSourceList = change(cell->dataSourceList);
        cells.append(cell->copyWith(patch));
    }
    return cells;
}

// Changes the target, carries the change over when asked, then publishes through `install`.
void editCellSources(const TableElementController &controller,
                     const TextElementConfig &target,
                     WithoutSource withoutSource,
                     bool carryOver,
                     const SourceChange &change,
                     const std::function<void(const QList<TextElementConfigPtr> &)> &install)
{
    const auto table = controller.config();
    if (!table) {
        return;
    }
    // The change is built in full before any carry-over or install, so a RangeError thrown here
    // leaves the table untouched.
    QList<TextElementConfigPtr> cells = changeTarget(*table, target, withoutSource, change);
    if (carryOver) {
        // The cell given to batchSelectConfig is the caller's target as it was before the change.
        cells = TableElementControllerExt::batchSelectConfig(cells, target);
    }
    // The finished list is installed in a single call.
    install(cells);
}

} // namespace

// withoutSource names a WithoutSource enumerator. install calls installCells with only the cell
// list.
#define ZUNO_TABLE_SOURCE_EDIT(target, withoutSource, carryOver, change)                          \
    editCellSources(*this, target, WithoutSource::withoutSource, carryOver, change,                \
                    [this](const auto &cells) { installCells(cells); })

void TableElementController::updateDataSourceContent(const TextElementConfig &cell, const QString &text)
{
    // Which field takes the text depends on the first source's type: SerialNumber sets
    // serializeValue, Normal sets textValue, Sql sets cellValue and ElementValue sets
    // elementValue. Any other type sets no field in the patch.
    ZUNO_TABLE_SOURCE_EDIT(cell, Unchanged, true, firstSource([&text](const DataSource &s) {
                               DataSourcePatch patch;
                               switch (s.type) {
                               case TextDataSourceType::SerialNumber:
                                   patch.serializeValue = text;
                                   break;
                               case TextDataSourceType::Normal:
                                   patch.textValue = text;
                                   break;
                               case TextDataSourceType::Sql:
                                   patch.cellValue = text;
                                   break;
                               case TextDataSourceType::ElementValue:
                                   patch.elementValue = text;
                                   break;
                               }
                               return s.copyWith(patch);
                           }));
}

void TableElementController::updateSerialSequenceType(SequenceType type,
                                                      const TextElementConfig &cell,
                                                      const QString &startValue)
{
    // The start value is written both as the sequence start and as the serialised value, together
    // with the new sequence type.
    ZUNO_TABLE_SOURCE_EDIT(cell, Unchanged, true, firstSource([&](const DataSource &s) {
                               DataSourcePatch patch;
                               patch.sequenceType = type;
                               patch.startValue = startValue;
                               patch.serializeValue = startValue;
                               return s.copyWith(patch);
                           }));
}

void TableElementController::updateSerialContent(const TextElementConfig &cell, const QString &startValue)
{
    ZUNO_TABLE_SOURCE_EDIT(cell, Unchanged, true, firstSource([&](const DataSource &s) {
                               DataSourcePatch patch;
                               patch.startValue = startValue;
                               patch.serializeValue = startValue;
                               return s.copyWith(patch);
                           }));
}

void TableElementController::updateSerialStepValue(const TextElementConfig &cell, const QString &step)
{
    // This edit, the count edit and the database edits use Error, so a target cell without sources
    // throws instead of being skipped.
    ZUNO_TABLE_SOURCE_EDIT(cell, Error, true, firstSource([&](const DataSource &s) {
                               DataSourcePatch patch;
                               patch.addedValue = step;
                               return s.copyWith(patch);
                           }));
}

void TableElementController::updateSerialCountValue(const TextElementConfig &cell, const QString &count)
{
    ZUNO_TABLE_SOURCE_EDIT(cell, Error, true, firstSource([&](const DataSource &s) {
                               DataSourcePatch patch;
                               patch.quantity = count;
                               return s.copyWith(patch);
                           }));
}

void TableElementController::updateDatabaseLinkValue(const TextElementConfig &cell,
                                                     const QString &connection,
                                                     const QString &excelPath)
{
    ZUNO_TABLE_SOURCE_EDIT(cell, Error, true, firstSource([&](const DataSource &s) {
                               DataSourcePatch patch;
                               patch.connectionStr = connection;
                               patch.excelLocalPath = excelPath;
                               return s.copyWith(patch);
                           }));
}

void TableElementController::updateDatabaseLinkFirstValue(const TextElementConfig &cell,
                                                          const QString &connection,
                                                          const QString &excelPath,
                                                          const QString &tableName,
                                                          const QString &columnName,
                                                          const QString &firstValue)
{
    ZUNO_TABLE_SOURCE_EDIT(cell, Error, true, firstSource([&](const DataSource &s) {
                               DataSourcePatch patch;
                               patch.connectionStr = connection;
                               // An empty path is left out of the patch, while the connection,
                               // table, column and first value are always set.
                               if (!excelPath.isEmpty()) {
                                   patch.excelLocalPath = excelPath;
                               }
                               patch.tableName = tableName;
                               patch.columnName = columnName;
                               patch.cellValue = firstValue;
                               return s.copyWith(patch);
                           }));
}

void TableElementController::updateDatabaseColumnNameValue(const TextElementConfig &cell,
                                                           const QString &columnName,
                                                           const QString &firstValue)
{
    ZUNO_TABLE_SOURCE_EDIT(cell, Error, true, firstSource([&](const DataSource &s) {
                               DataSourcePatch patch;
                               patch.columnName = columnName;
                               patch.cellValue = firstValue;
                               // querySql joins the source's stored connection string and the new
                               // column with a comma, so connection "db1" and column "name" give
                               // "db1,name".
                               patch.querySql = s.connectionStr + QLatin1Char(',') + columnName;
                               return s.copyWith(patch);
                           }));
}

void TableElementController::updateDataSourceToNormal(const TextElementConfig &cell, const QString &text)
{
    // The whole list is replaced by one Normal source built from the first source, so any later
    // sources are dropped. Other selected cells are not carried along.
    ZUNO_TABLE_SOURCE_EDIT(cell, Unchanged, false, [&text](const QList<DataSource> &sources) {
        DataSourcePatch patch;
        patch.type = TextDataSourceType::Normal;
        patch.textValue = text;
        return QList<DataSource>{sources.first().copyWith(patch)};
    });
}

#undef ZUNO_TABLE_SOURCE_EDIT

// This works on every selected cell that has sources, not on a target found by key. Each such
// cell's list becomes one source built by getUpdatedDataSource from its first source, and
// unselected cells or cells without sources pass through. With no table, nothing is published.
void TableElementController::updateDataSourceType(TextDataSourceType type, const CellDataSourceValues &values)
{
    const auto table = config();
    if (!table) {
        return;
    }
    QList<TextElementConfigPtr> cells;
    cells.reserve(table->textList.size());
    for (const TextElementConfigPtr &cell : table->textList) {
        if (!cell->isSelected || cell->dataSourceList.isEmpty()) {
            cells.append(cell);
            continue;
        }
        TextElementPatch patch;
        patch.dataSourceList = QList<DataSource>{cell->dataSourceList.first().getUpdatedDataSource(
            type, values.textValue, values.cellValue, values.startValue, values.addedValue,
            values.quantity, values.elementValue)};
        cells.append(cell->copyWith(patch));
    }
    // All the changed cells are published together in one install.
    installCells(cells);
}

} // namespace zuno::editor
