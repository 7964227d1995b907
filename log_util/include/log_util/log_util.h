#pragma once

#include <QLoggingCategory>
#include <QString>

/// The debug-line facade: every package writes its diagnostic lines ("enqueue request -> ...",
/// "updateSize -> width: ...") through one logging category of its own. Release builds compile
/// the lines away; nothing reads them.
Q_DECLARE_LOGGING_CATEGORY(lcEditor)
Q_DECLARE_LOGGING_CATEGORY(lcProtocol)
Q_DECLARE_LOGGING_CATEGORY(lcBle)
Q_DECLARE_LOGGING_CATEGORY(lcImage)
Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace LogUtil {

/// Writes one debug line under the given category.
void d(const QLoggingCategory &category, const QString &line);

/// Whether a debug line of `category` would be written: never in a release build, so a caller
/// can skip building a costly line (one per element on every repaint).
inline bool enabled(const QLoggingCategory &category)
{
#ifdef QT_NO_DEBUG_OUTPUT
    Q_UNUSED(category);
    return false;
#else
    return category.isDebugEnabled();
#endif
}

/// Hex dump of bytes as "0a ff 00" (used for printer-link traces).
QString hex(const QByteArray &bytes, int maxBytes = 64);

} // namespace LogUtil
