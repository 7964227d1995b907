#pragma once

#include <feature/account/code/countdown_timer.h>

#include <QList>

#include <memory>

namespace tessivane::test {

/// A clock for count-downs that moves only when the test says so: every tick source it makes
/// fires once per `tick()` while it runs.
class ManualClock
{
public:
    ManualClock();
    ~ManualClock();

    /// Makes tick sources on this clock.
    TickSourceFactory factory();
    /// One interval passes for every running source.
    void tick(int times = 1);
    /// How many sources are running now.
    int running() const;

    /// The sources running now, shared by the clock and the sources it made.
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace tessivane::test
