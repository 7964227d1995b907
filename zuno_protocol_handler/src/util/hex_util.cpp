/*
 * Formats bytes for logs as space-separated hex of at most 128 bytes, adding " ..." after a longer
 * input.
 */
#include "zuno_protocol_handler/util/hex_util.h"

namespace zuno::protocol::HexUtil {

QString toHexString(const QByteArray &bytes)
{
    constexpr qsizetype shownBytes = 128;
    QString out = QString::fromLatin1(bytes.left(shownBytes).toHex(' '));
    if (bytes.size() > shownBytes) {
        out += QStringLiteral(" ...");
    }
    return out;
}

} // namespace zuno::protocol::HexUtil
