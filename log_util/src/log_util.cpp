/*
 * Defines the five logging categories and the helpers declared with them. d writes a line only
 * when debug output is compiled in and the category enables it. hex prints at most maxBytes bytes
 * as spaced hex and appends the full size when it cuts.
 */
#include "log_util/log_util.h"

Q_LOGGING_CATEGORY(lcEditor, "tessivane.editor")
Q_LOGGING_CATEGORY(lcProtocol, "tessivane.protocol")
Q_LOGGING_CATEGORY(lcBle, "tessivane.ble")
Q_LOGGING_CATEGORY(lcImage, "tessivane.image")
Q_LOGGING_CATEGORY(lcApp, "tessivane.app")

namespace LogUtil {

void d(const QLoggingCategory &category, const QString &line)
{
#ifdef QT_NO_DEBUG_OUTPUT
    // Release builds discard debug lines.
    Q_UNUSED(category);
    Q_UNUSED(line);
#else
    if (category.isDebugEnabled()) {
        QMessageLogger(nullptr, 0, nullptr, category.categoryName()).debug().noquote() << line;
    }
#endif
}

QString hex(const QByteArray &bytes, int maxBytes)
{
    const QByteArray shown = bytes.left(maxBytes).toHex(' ');
    QString out = QString::fromLatin1(shown);
    if (bytes.size() > maxBytes) {
        out += QStringLiteral(" ... (%1 bytes)").arg(bytes.size());
    }
    return out;
}

} // namespace LogUtil
