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
/// time. Functions are called in the order their keys were first registered. Starting and
/// cancelling both forget every registration.
class TimerUtils
{
public:
    using Callback = std::function<void(qint64 milliseconds)>;

    static TimerUtils &instance();

    /// Registers `callback` for `key`, replacing an earlier one in place.
    void addTimerCallback(ElementKey key, Callback callback);
    void removeTimerCallback(ElementKey key);
    /// Forgets all registrations and (re)starts the one-second ticker.
    void startTimer();
    /// Forgets all registrations and stops the ticker.
    void cancelTimer();

    bool isRunning() const;
    int callbackCount() const;

private:
    TimerUtils();
    ~TimerUtils();
    void tick();

    std::vector<std::pair<ElementKey, Callback>> m_callbacks;
    // Parented to the application object, which deletes it at shut-down.
    QPointer<QTimer> m_timer;
};

} // namespace zuno::editor
