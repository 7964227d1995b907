/*
 * Waits at least the given time on the event loop, checking a monotonic clock after each wake.
 */
#include "precise_sleep_p.h"

#include <QElapsedTimer>
#include <QTimer>
#include <qcoro/qcorotimer.h>

namespace zuno::protocol::detail {

QCoro::Task<> sleepAtLeast(std::chrono::milliseconds duration)
{
    QElapsedTimer clock;
    clock.start();
    const std::chrono::nanoseconds wanted = duration;
    for (;;) {
        const std::chrono::nanoseconds passed(clock.nsecsElapsed());
        // A zero or negative duration returns without waiting.
        if (passed >= wanted) {
            co_return;
        }
        // Rounded up to whole milliseconds, the unit of the timer.
        const auto missing = std::chrono::ceil<std::chrono::milliseconds>(wanted - passed);
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        timer.start(missing);
        co_await timer;
    }
}

} // namespace zuno::protocol::detail
