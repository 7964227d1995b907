#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace tessivane::test {

/// The widest wait between the ticks of a 20 ms timer on the window's thread, from its making to
/// `widest`: how long the window stopped answering at most.
class WindowGap
{
public:
    WindowGap()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_timer.start(20);
    }
    qint64 widest()
    {
        tick();
        return m_widest;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        m_widest = std::max(m_widest, now - m_last);
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_widest = 0;
};

} // namespace tessivane::test
