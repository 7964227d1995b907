/*
 * Gives the debug text of a connection status: Connected has its own text, and every other value
 * reads as disconnected.
 */
#include "zuno_protocol_handler/communicator/connection_status.h"

namespace zuno::protocol {

QString connectionStatusText(ConnectionStatus status)
{
    switch (status) {
    case ConnectionStatus::Connected:
        return QStringLiteral("ConnectionStatus.connected");
    case ConnectionStatus::Disconnected:
        break;
    }
    return QStringLiteral("ConnectionStatus.disconnected");
}

} // namespace zuno::protocol
