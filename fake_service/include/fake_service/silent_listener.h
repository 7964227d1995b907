#pragma once

#include <QUrl>

namespace tessivane::fake {

/// A port on 127.0.0.1 that never accepts a connection, to make a client wait in one phase.
class SilentListener
{
public:
    enum class Mode {
        /// Connection attempts hang: the one backlog place is taken, so the kernel drops new
        /// connection requests (a client's connect time-out).
        NeverConnect,
        /// Connections complete in the kernel, but nothing is ever read or answered: a large
        /// request body stops going out (a client's send time-out).
        NeverRead,
    };

    explicit SilentListener(Mode mode);
    ~SilentListener();
    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;

    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QUrl url(const QString &path = QString()) const;

private:
    int m_listener = -1;
    int m_filler = -1;
    quint16 m_port = 0;
};

} // namespace tessivane::fake
