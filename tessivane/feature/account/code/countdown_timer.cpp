/*
 * Counts seconds down on a replaceable tick source. startNew builds the timer on the given source,
 * or the default QTimer one, and starts it. Each one-second tick lowers the count and reports it,
 * and the tick after reaching 0 stops the timer. A running timer holds a shared reference to
 * itself, so callers need not keep it.
 */
#include "feature/account/code/countdown_timer.h"

#include <QTimer>

namespace tessivane {

namespace {

class EventLoopTickSource final : public TickSource
{
public:
    void start(std::chrono::milliseconds interval, std::function<void()> onTick) override
    {
        m_timer.stop();
        // Drops a previous start's handler, so a restarted source calls only the new one.
        QObject::disconnect(&m_timer, nullptr, nullptr, nullptr);
        // The timer is also the connection's context object, so the connection ends with the
        // timer.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(onTick));
        m_timer.start(interval);
    }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

} // namespace

TickSource::~TickSource() = default;

TickSourceFactory CountdownTimer::defaultTickSource()
{
    return [] { return std::make_unique<EventLoopTickSource>(); };
}

std::shared_ptr<CountdownTimer> CountdownTimer::startNew(int seconds,
                                                         OnTick onTick,
                                                         const TickSourceFactory &tickSource)
{
    // An empty factory falls back to the QTimer-based source.
    auto clock = tickSource ? tickSource() : defaultTickSource()();
    auto timer = std::make_shared<CountdownTimer>(seconds, std::move(onTick), std::move(clock));
    timer->start();
    return timer;
}

CountdownTimer::CountdownTimer(int seconds, OnTick onTick, std::unique_ptr<TickSource> clock)
    : m_timer(std::move(clock))
    , m_seconds(seconds)
    , m_onTick(std::move(onTick))
{}

CountdownTimer::~CountdownTimer()
{
    if (m_timer) {
        m_timer->stop();
    }
}

void CountdownTimer::start()
{
    // Requires that a shared_ptr already owns this object, as startNew ensures; otherwise
    // shared_from_this throws.
    m_self = shared_from_this();
    std::weak_ptr<CountdownTimer> weak = m_self;
    m_timer->start(std::chrono::seconds(1), [weak] {
        if (auto self = weak.lock()) {
            self->tick();
        }
    });
}

void CountdownTimer::stop()
{
    m_timer->stop();
    // The caller may hold the last other reference only through this one: let go after
    // returning, not while a member function of this object still runs.
    std::shared_ptr<CountdownTimer> self = std::move(m_self);
    if (self) {
        QTimer::singleShot(0, [self] {});
    }
}

void CountdownTimer::tick()
{
    // With 60 seconds, the ticks report 59 down to 0; the 61st tick finds 0 and stops without
    // reporting.
    if (m_seconds <= 0) {
        stop();
        return;
    }
    --m_seconds;
    if (m_onTick) {
        m_onTick(m_seconds);
    }
}

} // namespace tessivane
