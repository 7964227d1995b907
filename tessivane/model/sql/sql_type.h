#pragma once

namespace tessivane::sql {

/// The kind of a data-source binding: a spreadsheet, a MySQL table, or neither.
enum class SQLType { Unknown, Excel, Sql };

} // namespace tessivane::sql
