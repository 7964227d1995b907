/*
 * Classifies data-source bindings and sends sheet, column and first-value reads to the spreadsheet
 * reader or the MySQL reader. getSqlType decides each route from the connection text and the local
 * copy alone; getSqlConnectAddress and checkIfExists build on it. getAllSqlTypeDataSource merges
 * the user's saved connections, migrated by savedConnections, with the label's de-duplicated
 * bindings from getEditorAllSqlAddress. In the three reads, every source that is not Excel,
 * Unknown included, goes to the MySQL reader.
 */
#include "database_util.h"

#include "data_base_model.h"
#include "database_excel_utils.h"
#include "database_sql_util.h"
#include "model/local/cache_util.h"
#include "sql_password.h"

#include <log_util/log_util.h>

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/utils/work_pool.h>

#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace tessivane::sql::DatabaseUtil {

using zuno::editor::TextDataSourceType;

SQLType getSqlType(const DataSource &source)
{
    // "Data Source" is tested first, so a MySQL text that also holds "http" still counts as Sql;
    // both tests are case-sensitive.
    if (source.connectionStr.contains(QLatin1String("Data Source"))) {
        return SQLType::Sql;
    }
    // A text without "Data Source" but with a local copy is Excel even when the text is empty.
    if (source.connectionStr.contains(QLatin1String("http")) || !source.excelLocalPath.isEmpty()) {
        return SQLType::Excel;
    }
    return SQLType::Unknown;
}

QString getSqlConnectAddress(const DataSource &source)
{
    if (getSqlType(source) == SQLType::Sql) {
        const DataBaseModel model = DataBaseModel::fromConnectionString(source.connectionStr);
        // Example: host db1 and database shop give "db1/shop"; with no database the result is
        // "db1/".
        return model.host + u'/' + model.database.value_or(QString());
    }
    return source.connectionStr.mid(source.connectionStr.lastIndexOf(u'/') + 1);
}

bool checkIfExists(const DataSource &source, const QList<DataSource> &list)
{
    const SQLType type = getSqlType(source);
    if (type == SQLType::Unknown) {
        return false;
    }
    // The source's model is parsed once, outside the loop; Excel sources leave it unused.
    const DataBaseModel model = type == SQLType::Sql
                                    ? DataBaseModel::fromConnectionString(source.connectionStr)
                                    : DataBaseModel();
    for (const DataSource &other : list) {
        if (getSqlType(other) != type) {
            continue;
        }
        if (type == SQLType::Sql) {
            const DataBaseModel o = DataBaseModel::fromConnectionString(other.connectionStr);
            // Matching ignores user and password; unset databases on both sides compare equal.
            if (o.host == model.host && o.port == model.port && o.database == model.database) {
                return true;
            }
        } else if (!source.connectionStr.isEmpty() ? other.connectionStr == source.connectionStr
                                                   : other.excelLocalPath == source.excelLocalPath) {
            return true;
        }
    }
    return false;
}

QList<DataSource> getEditorAllSqlAddress(const zuno::editor::LabelEditorConfigController &controller)
{
    // order keeps the first appearance of each text and last keeps the latest binding for it; for
    // example, bindings A1, B, A2 with A1 and A2 sharing a text give [A2, B].
    QStringList order;
    QHash<QString, DataSource> last;
    for (const DataSource &source : controller.getEditorAllDataSource()) {
        if (source.type != TextDataSourceType::Sql || source.connectionStr.isEmpty()) {
            continue;
        }
        if (!last.contains(source.connectionStr)) {
            order.append(source.connectionStr);
        }
        last.insert(source.connectionStr, source);
    }
    QList<DataSource> result;
    result.reserve(order.size());
    for (const QString &key : std::as_const(order)) {
        result.append(last.value(key));
    }
    return result;
}

namespace {

/// The saved connections, with the passwords that older versions kept in them moved out.
QCoro::Task<QList<DataSource>> savedConnections()
{
    // Each connection is migrated in turn, awaiting the credential store per source; the cache is
    // written back once, and only when some text changed.
    QList<DataSource> saved = CacheUtil::getCurrentUserConnectSql();
    bool moved = false;
    for (DataSource &source : saved) {
        auto moving = moveLegacyPassword(source.connectionStr);
        const QString text = co_await moving;
        if (text != source.connectionStr) {
            // copyWith replaces only the connection text and keeps the source's other fields.
            source = source.copyWith({.connectionStr = text});
            moved = true;
        }
    }
    if (moved) {
        CacheUtil::setCurrentUserConnectSql(saved);
    }
    co_return saved;
}

} // namespace

QCoro::Task<QList<DataSource>> getAllSqlTypeDataSource(
    const zuno::editor::LabelEditorConfigController &controller)
{
    // Any std::exception, including one rethrown from the awaited task, is logged and turns the
    // whole result into an empty list.
    try {
        const QList<DataSource> label = getEditorAllSqlAddress(controller);
        auto reading = savedConnections();
        QList<DataSource> all = co_await reading;
        // A copy taken before appending, so label sources are checked only against saved
        // connections; getEditorAllSqlAddress has already removed repeated texts among them.
        const QList<DataSource> saved = all;
        for (const DataSource &source : label) {
            if (!checkIfExists(source, saved)) {
                all.append(source);
            }
        }
        co_return all;
    } catch (const std::exception &e) {
        LogUtil::d(lcApp(), QStringLiteral("getAllSqlTypeDataSource -> %1")
                                .arg(QString::fromUtf8(e.what())));
    }
    co_return QList<DataSource>();
}

// Awaited tasks live in named locals: g++ 12 mishandles temporaries inside co_await.

QCoro::Task<QStringList> getSheetList(DataSource source)
{
    if (getSqlType(source) == SQLType::Excel) {
        // Read in a worker thread: a large workbook does not hold the window.
        QStringList names;
        try {
            auto sheets = DatabaseExcelUtils::readExcelSheetNames(source.excelLocalPath);
            names = co_await sheets;
        } catch (const ExcelDataException &) {
            // An unreadable workbook has no sheets here; the reader has logged why.
        }
        co_return names;
    }
    // Everything that is not Excel, Unknown included, is read as MySQL from its parsed connection
    // text.
    auto tables = DatabaseSqlUtil::queryAllTables(
        DataBaseModel::fromConnectionString(source.connectionStr));
    QStringList names = co_await tables;
    co_return names;
}

QCoro::Task<QStringList> getColumnList(DataSource source, QString table)
{
    if (getSqlType(source) == SQLType::Excel) {
        // getExcelColumnNameList already returns empty for an unreadable file, so no catch is
        // needed here, unlike getSheetList.
        auto header = DatabaseExcelUtils::getExcelColumnNameList(source.excelLocalPath, table);
        QStringList names = co_await header;
        co_return names;
    }
    auto columns = DatabaseSqlUtil::queryAllColumnName(
        DataBaseModel::fromConnectionString(source.connectionStr), table);
    QStringList names = co_await columns;
    co_return names;
}

QCoro::Task<QString> getSqlFirstValue(DataSource source, QString table, QString column)
{
    if (getSqlType(source) == SQLType::Excel) {
        // The header and the first value are read in a worker thread, as the header alone is:
        // the sheet is inflated to its end for its check, which on a large one takes a while.
        QFuture<QString> reading = QtConcurrent::run(
            zuno::editor::workPool(), [column, path = source.excelLocalPath, table] {
                // This reader works in the calling thread, so it is wrapped in QtConcurrent::run
                // on the work pool; the lambda holds copies of column, path and table.
                return DatabaseExcelUtils::getExcelColumnFirstCellValue(column, path, table);
            });
        QString value = co_await reading;
        co_return value;
    }
    auto first = DatabaseSqlUtil::queryDataWithIndex(
        column, DataBaseModel::fromConnectionString(source.connectionStr), table);
    QString value = co_await first;
    co_return value;
}

} // namespace tessivane::sql::DatabaseUtil
