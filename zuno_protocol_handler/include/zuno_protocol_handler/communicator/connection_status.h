#pragma once

#include <QString>

namespace zuno::protocol {

/// Whether a printer link can carry data.
enum class ConnectionStatus {
    Connected,
    Disconnected,
};

/// "ConnectionStatus.connected" / "ConnectionStatus.disconnected".
QString toString(ConnectionStatus status);

} // namespace zuno::protocol
