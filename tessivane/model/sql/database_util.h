#pragma once

#include "sql_type.h"
#include "tessivane_export.h"

#include <zuno_editor/public/data_source.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace zuno::editor {
class LabelEditorConfigController;
}

/// What a data-source binding is and where it reads from: its kind, its display address, whether
/// a list already holds its connection, the connections of a label and of the current user, and
/// the sheet or table, column and first-value reads dispatched to the spreadsheet or MySQL
/// reader by kind.
namespace tessivane::sql::DatabaseUtil {

using zuno::editor::DataSource;

/// `Sql` when the connection text names a "Data Source"; else `Excel` when it holds "http" or a
/// local copy is given; else `Unknown`.
TESSIVANE_EXPORT SQLType getSqlType(const DataSource &source);
/// The address shown for a source: host "/" database for MySQL, else the connection text after
/// its last "/" ("" when there is none).
TESSIVANE_EXPORT QString getSqlConnectAddress(const DataSource &source);
/// Whether `list` holds the same connection: MySQL by host, port and database (user and
/// password aside); spreadsheets by URL, or by local copy when the source has no URL.
TESSIVANE_EXPORT bool checkIfExists(const DataSource &source, const QList<DataSource> &list);
/// The label's data-source bindings, one per distinct non-empty connection text, in order of
/// first appearance, each the last binding met with that text.
TESSIVANE_EXPORT QList<DataSource>
getEditorAllSqlAddress(const zuno::editor::LabelEditorConfigController &controller);
/// The current user's saved connections, then the label's connections not among them; empty
/// when anything fails. A saved connection of an older version that holds its password has the
/// password moved to the credential store and is saved again without it.
TESSIVANE_EXPORT QCoro::Task<QList<DataSource>>
getAllSqlTypeDataSource(const zuno::editor::LabelEditorConfigController &controller);

/// Sheet names of a spreadsheet's local copy, or the tables of a MySQL database.
TESSIVANE_EXPORT QCoro::Task<QStringList> getSheetList(DataSource source);
/// Header names of a sheet, or column names of a table.
TESSIVANE_EXPORT QCoro::Task<QStringList> getColumnList(DataSource source, QString table);
/// The first data value of a column of a sheet or table.
TESSIVANE_EXPORT QCoro::Task<QString> getSqlFirstValue(DataSource source, QString table,
                                                       QString column);

} // namespace tessivane::sql::DatabaseUtil
