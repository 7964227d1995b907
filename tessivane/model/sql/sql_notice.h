#pragma once

#include "tessivane_export.h"

#include <QString>

#include <functional>

namespace tessivane::sql {

/// The error notices that the MySQL reader shows by itself.
enum class SqlNotice {
    /// "sql_connect_fail": the server cannot be reached or refused the login.
    ConnectFail,
    /// "sql_connect_query_fail": a statement failed.
    QueryFail,
};

/// The key of the notice's localized text.
TESSIVANE_EXPORT QString sqlNoticeKey(SqlNotice notice);
/// The notice's text in the current language.
TESSIVANE_EXPORT QString sqlNoticeText(SqlNotice notice);

using SqlNoticeHandler = std::function<void(SqlNotice)>;

/// Where the notices go: the application shows them as error notices. Until a handler is set
/// they only go to the log. Returns the handler that was set before. User-interface thread only.
TESSIVANE_EXPORT SqlNoticeHandler setSqlNoticeHandler(SqlNoticeHandler handler);

/// Shows one notice through the current handler.
TESSIVANE_EXPORT void showSqlNotice(SqlNotice notice);

} // namespace tessivane::sql
