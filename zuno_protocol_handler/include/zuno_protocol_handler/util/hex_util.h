#pragma once

#include <QByteArray>
#include <QString>

namespace zuno::protocol::HexUtil {

/// Printer-link trace form of bytes: two lower-case hex digits per byte separated by spaces, at
/// most the first 128 bytes, then " ..." when the block is longer.
QString toHexString(const QByteArray &bytes);

} // namespace zuno::protocol::HexUtil
