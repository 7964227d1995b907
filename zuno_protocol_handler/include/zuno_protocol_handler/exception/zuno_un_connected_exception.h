#pragma once

#include "zuno_protocol_handler/communicator/connection_status.h"

#include <stdexcept>

namespace zuno::protocol {

/// A request or a write met a printer link that is not connected (or lost it on the way).
class ZUNOUnConnectedException : public std::runtime_error
{
public:
    explicit ZUNOUnConnectedException(ConnectionStatus status);

    ConnectionStatus connectionStatus() const { return m_connectionStatus; }

private:
    ConnectionStatus m_connectionStatus;
};

} // namespace zuno::protocol
