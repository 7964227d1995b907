/*
 * Opens a loopback TCP listener on a port the system picks, and never accepts on it. In
 * NeverConnect mode its queue is filled first so that later connects hang. m_port is set only when
 * every socket step succeeds, and the destructor closes whichever sockets were opened.
 */
#include "fake_service/silent_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tessivane::fake {

SilentListener::SilentListener(Mode mode)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listener < 0) {
        return;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // NeverConnect asks for the shortest queue; the other mode lets up to 16 connects complete
    // without ever being accepted.
    const int backlog = mode == Mode::NeverConnect ? 0 : 16;
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, backlog) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        return;
    }
    if (mode == Mode::NeverConnect) {
        // A backlog of 0 still holds one connection: take it, so that the next ones hang.
        m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_filler < 0
            || ::connect(m_filler, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            return;
        }
    }
    // Read back through getsockname, because port 0 asked the system for any free port.
    m_port = ntohs(address.sin_port);
}

SilentListener::~SilentListener()
{
    if (m_filler >= 0) {
        ::close(m_filler);
    }
    if (m_listener >= 0) {
        ::close(m_listener);
    }
}

QUrl SilentListener::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path));
}

} // namespace tessivane::fake
