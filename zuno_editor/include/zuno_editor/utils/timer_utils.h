#pragma once

#include "zuno_editor/element/base/element_key.h"

#include <QPointer>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

namespace zuno::editor {

/// The date ticker: one process-wide one-second clock that hands the current time (milliseconds
/// since the epoch) to the function registered for each date element that shows the current
/// time. Functions are called in the order their keys were first registered. Every canvas that
/// shows dates counts as one user: the clock runs while at least one user is left, and
/// registrations stay until their owner removes them, so a second canvas or a load made before
/// any canvas cannot silence the dates of another document. A function that throws is logged and
/// the others still run.
class TimerUtils
{
public:
    using Callback = std::function<void(qint64 milliseconds)>;

    static TimerUtils &instance();

    /// Registers `callback` for `key`, replacing an earlier one in place.
    void addTimerCallback(ElementKey key, Callback callback);
    void removeTimerCallback(ElementKey key);
    /// One more user; the first starts the one-second clock.
    void startTimer();
    /// One user less; the clock stops when none is left. Extra calls do nothing.
    void cancelTimer();

    bool isRunning() const;
    int callbackCount() const;
    int userCount() const { return m_users; }
    /// Calls every registered function now, as one tick would.
    void tickNow() { tick(); }

private:
    TimerUtils();
    ~TimerUtils();
    void tick();

    std::vector<std::pair<ElementKey, Callback>> m_callbacks;
    int m_users = 0;
    // Parented to the application object, which deletes it at shut-down.
    QPointer<QTimer> m_timer;
};

} // namespace zuno::editor
