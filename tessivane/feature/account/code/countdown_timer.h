#pragma once

#include "tessivane_export.h"

#include <chrono>
#include <functional>
#include <memory>

namespace tessivane {

/// The clock of a count-down: calls back at a fixed interval until stopped.
class TESSIVANE_EXPORT TickSource
{
public:
    virtual ~TickSource();
    /// Calls `onTick` every `interval` from now on; a second start replaces the first.
    virtual void start(std::chrono::milliseconds interval, std::function<void()> onTick) = 0;
    virtual void stop() = 0;
};

/// Makes the clock of each new count-down.
using TickSourceFactory = std::function<std::unique_ptr<TickSource>()>;

/// The wait before the next verification code may be asked for. Started with 60 it reports
/// 59, 58, ..., 0, one value a second, and stops by itself at the tick after 0. A started
/// count-down keeps itself alive until it stops: the screen that started it may close
/// meanwhile.
class TESSIVANE_EXPORT CountdownTimer final : public std::enable_shared_from_this<CountdownTimer>
{
public:
    using OnTick = std::function<void(int secondsLeft)>;

    /// A one-second timer of the event loop.
    static TickSourceFactory defaultTickSource();

    /// Makes and starts a count-down from `seconds`; the clock comes from `tickSource`, or the
    /// event loop's when none is given.
    static std::shared_ptr<CountdownTimer> startNew(int seconds,
                                                    OnTick onTick,
                                                    const TickSourceFactory &tickSource = {});

    CountdownTimer(int seconds, OnTick onTick, std::unique_ptr<TickSource> clock);
    ~CountdownTimer();

    /// Starts the ticks (the object must be held by a `std::shared_ptr`).
    void start();
    /// Stops the ticks; the count-down lets go of itself.
    void stop();

    int seconds() const { return m_seconds; }
    bool isActive() const { return m_self != nullptr; }

private:
    void tick();

    std::unique_ptr<TickSource> m_timer;
    int m_seconds;
    OnTick m_onTick;
    std::shared_ptr<CountdownTimer> m_self;
};

} // namespace tessivane
