#pragma once

#include <QString>

namespace zuno::protocol {

/// Whether a printer link can carry data.
enum class ConnectionStatus {
    Connected,
    Disconnected,
};

/// "ConnectionStatus.connected" / "ConnectionStatus.disconnected".
QString connectionStatusText(ConnectionStatus status);

} // namespace zuno::protocol
