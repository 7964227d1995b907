/*
 * Builds the two protocol exceptions. The unconnected one writes its status into the message, as
 * ZUNOUnConnectedException{connectionStatus:...}, and the timeout one keeps its limit next to the
 * given message.
 */
#include "zuno_protocol_handler/exception/zuno_timeout_exception.h"
#include "zuno_protocol_handler/exception/zuno_un_connected_exception.h"

namespace zuno::protocol {

ZUNOUnConnectedException::ZUNOUnConnectedException(ConnectionStatus status)
    : std::runtime_error(
        ("ZUNOUnConnectedException{connectionStatus:" + connectionStatusText(status) + "}")
            .toStdString())
    , m_connectionStatus(status)
{}

ZUNOTimeoutException::ZUNOTimeoutException(const std::string &what, std::chrono::milliseconds limit)
    : std::runtime_error(what)
    , m_limit(limit)
{}

} // namespace zuno::protocol
