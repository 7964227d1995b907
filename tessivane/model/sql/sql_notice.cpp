/*
 * Keeps one process-wide notice handler, created empty on first use, so notices only reach the log
 * until a handler is set. showSqlNotice logs each notice's key, then passes the notice on only
 * when a handler is set.
 */
#include "sql_notice.h"

#include "generated/l10n.h"

#include <log_util/log_util.h>

namespace tessivane::sql {

namespace {

SqlNoticeHandler &currentHandler()
{
    static SqlNoticeHandler handler;
    return handler;
}

} // namespace

QString sqlNoticeKey(SqlNotice notice)
{
    return notice == SqlNotice::ConnectFail ? QStringLiteral("sql_connect_fail")
                                            : QStringLiteral("sql_connect_query_fail");
}

QString sqlNoticeText(SqlNotice notice)
{
    return notice == SqlNotice::ConnectFail ? S::current().sql_connect_fail()
                                            : S::current().sql_connect_query_fail();
}

SqlNoticeHandler setSqlNoticeHandler(SqlNoticeHandler handler)
{
    // The old handler comes back so a caller can put it back later.
    return std::exchange(currentHandler(), std::move(handler));
}

void showSqlNotice(SqlNotice notice)
{
    LogUtil::d(lcApp(), QStringLiteral("data source notice -> %1").arg(sqlNoticeKey(notice)));
    if (const SqlNoticeHandler &handler = currentHandler()) {
        handler(notice);
    }
}

} // namespace tessivane::sql
