#pragma once

#include <QByteArray>

// The printer firmware's two ASCII bytes that accept the link handshake. Set at build time with
// the CMake cache variable ZUNO_HANDSHAKE_ACK; the application and the printer emulator of the
// tests both read it from here.
#ifndef ZUNO_HANDSHAKE_ACK
#define ZUNO_HANDSHAKE_ACK "OK"
#endif

namespace zuno::protocol {

inline constexpr char kHandshakeAckText[] = ZUNO_HANDSHAKE_ACK;
static_assert(sizeof(kHandshakeAckText) == 3, "the handshake acknowledgement is two bytes");

/// The acknowledgement as the bytes the printer sends.
inline QByteArray handshakeAcknowledgement()
{
    return QByteArray(kHandshakeAckText, 2);
}

} // namespace zuno::protocol
