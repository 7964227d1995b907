/*
 * Turns errors into single debug lines in the application's log category, and turns a stored
 * exception into its text.
 */
#include "common/error_hooks.h"

#include <log_util/log_util.h>

namespace tessivane::ErrorHooks {

void toolkitError(const QString &error, const QString &stack)
{
    LogUtil::d(lcApp(), QStringLiteral("globe -> ") + error + QLatin1Char('\n') + stack);
}

void uncaughtError(const QString &error, const QString &stack)
{
    // The prefix has two spaces where toolkitError's has one; that is the only difference between
    // the two kinds of line in the log.
    LogUtil::d(lcApp(), QStringLiteral("globe ->  ") + error + QLatin1Char('\n') + stack);
}

QString describe(const std::exception_ptr &error)
{
    try {
        // Rethrowing is how the exception object inside the pointer is reached. Anything not
        // derived from std::exception lands in the catch-all.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace tessivane::ErrorHooks
