#pragma once

#include "column_read.h"
#include "data_base_model.h"
#include "tessivane_export.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

/// The MySQL reader. Each call resolves the password (the model's, else the one saved in the
/// credential store for its user, host and port), then opens its own connection in a worker
/// thread, runs one fixed statement forward-only and closes the connection before it returns,
/// whatever the outcome. Table and column names reach a statement only as quoted identifiers;
/// no statement carries a value. Values are the server's own texts; SQL NULL reads as "".
/// A connection that cannot be made shows the notice `sql_connect_fail`, a failed statement
/// `sql_connect_query_fail` (sql_notice.h), and the result is empty.
namespace tessivane::sql::DatabaseSqlUtil {

/// A name as a MySQL quoted identifier: backquotes around it, each backquote in it doubled.
/// None for a name that is empty, holds a NUL or is longer than 64 characters.
TESSIVANE_EXPORT std::optional<QString> quoteIdent(const QString &name);

/// The first column of "SHOW DATABASES" (the model's database is not used).
TESSIVANE_EXPORT QCoro::Task<QStringList> queryAllDatabase(DataBaseModel model);
/// The first column of "SHOW TABLES".
TESSIVANE_EXPORT QCoro::Task<QStringList> queryAllTables(DataBaseModel model);
/// The field names of "SHOW COLUMNS FROM" the table.
TESSIVANE_EXPORT QCoro::Task<QStringList> queryAllColumnName(DataBaseModel model, QString table);
/// Every row of "SELECT * FROM" the table, one text per result column, in result order.
TESSIVANE_EXPORT QCoro::Task<QList<QStringList>> queryTableAllData(DataBaseModel model,
                                                                   QString table);
/// Every value of "SELECT" column "FROM" table, in result order. Empty without connecting
/// unless host, port, user, password (the model's or the saved one), database, table and column
/// are all given.
TESSIVANE_EXPORT QCoro::Task<QStringList> queryData(QString column, DataBaseModel model,
                                                    QString table);
/// The first value of the same statement; "" when there is no row or no connection.
TESSIVANE_EXPORT QCoro::Task<QString> queryDataWithIndex(QString column, DataBaseModel model,
                                                         QString table);
/// The same column as `queryData`, for printing: shows no notice, and says whether the column
/// could be read (a missing parameter is a connection failure) or is merely empty.
TESSIVANE_EXPORT QCoro::Task<ColumnRead> readColumn(QString column, DataBaseModel model,
                                                    QString table);

} // namespace tessivane::sql::DatabaseSqlUtil
