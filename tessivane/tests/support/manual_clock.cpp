/*
 * Drives count-down ticks by hand. The clock and every source it makes share one `Shared` list of
 * running entries. A source adds itself on `start` and removes itself on `stop` or destruction.
 * `tick` fires a copy of the list taken before each tick.
 */
#include "manual_clock.h"

#include <algorithm>
#include <functional>

namespace tessivane::test {

struct ManualClock::Shared
{
    struct Entry
    {
        // Identifies the source; `start` first stops the source, so each owner has at most one
        // entry.
        const void *owner;
        std::function<void()> onTick;
    };
    QList<Entry> running;
};

namespace {

class ManualTickSource final : public TickSource
{
public:
    explicit ManualTickSource(std::shared_ptr<ManualClock::Shared> shared)
        : m_shared(std::move(shared))
    {}
    // Stopping here keeps a destroyed source from ever firing.
    ~ManualTickSource() override { stop(); }

    void start(std::chrono::milliseconds, std::function<void()> onTick) override
    {
        // A restart replaces the callback; the interval is ignored, since ticks come only from
        // `tick()`.
        stop();
        m_shared->running.append({this, std::move(onTick)});
    }
    void stop() override
    {
        m_shared->running.removeIf([this](const auto &entry) { return entry.owner == this; });
    }

private:
    std::shared_ptr<ManualClock::Shared> m_shared;
};

} // namespace

ManualClock::ManualClock()
    : m_shared(std::make_shared<Shared>())
{}

ManualClock::~ManualClock() = default;

TickSourceFactory ManualClock::factory()
{
    // Each source holds the shared list, so it stays alive even after the clock is gone.
    return [shared = m_shared] { return std::make_unique<ManualTickSource>(shared); };
}

void ManualClock::tick(int times)
{
    for (int i = 0; i < times; ++i) {
        // A tick may stop its own or another source: fire those running before this tick.
        const QList<Shared::Entry> now = m_shared->running;
        for (const auto &entry : now) {
            // Checks the live list before each call. Example: if A's callback stops B, then B is
            // skipped in that tick. A source started during a tick first fires on the next one.
            const bool stillRunning = std::any_of(m_shared->running.cbegin(),
                                                  m_shared->running.cend(),
                                                  [&](const auto &e) { return e.owner == entry.owner; });
            if (stillRunning) {
                entry.onTick();
            }
        }
    }
}

int ManualClock::running() const
{
    return m_shared->running.size();
}

} // namespace tessivane::test
