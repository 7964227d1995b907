#pragma once

// Waiting for work done on the event loop the way the application waits for it: a QEventLoop
// runs until a signal that marks the step has come and the condition holds, so a benchmark's
// figures are the program's. Polling with a fixed sleep between turns of the loop (as
// QTest::qWaitFor does, 10 ms a turn) adds that sleep to every step a job takes.
//
//     const bool done = bench::Wait()
//                           .on(bloc.get(), &BlocBase::stateChanged)
//                           .until([&] { return bloc->state().ready; }, 60000);
//
// The condition is checked before the loop runs and again after each of the given signals. A
// condition that can change without any signal one could name may add a coarse re-check with
// `orEvery`; the common path wakes on signals alone.

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

namespace bench {

class Wait
{
public:
    Wait() = default;
    Wait(const Wait &) = delete;
    Wait &operator=(const Wait &) = delete;

    /// Re-checks the condition each time `sender` emits `signal` (its arguments are ignored).
    /// The connection ends with the wait, or with the sender when it goes first.
    template<typename Sender, typename Signal>
    Wait &on(const Sender *sender, Signal signal)
    {
        QObject::connect(sender, signal, &m_context, [this] { recheck(); });
        return *this;
    }

    /// Also re-checks every `intervalMs`, for a condition that may change with no signal known
    /// to the caller. Keep it coarse: it is a safety net, not the way the wait ends.
    Wait &orEvery(int intervalMs)
    {
        m_fallback.setInterval(intervalMs);
        QObject::connect(&m_fallback, &QTimer::timeout, &m_context, [this] { recheck(); });
        m_useFallback = true;
        return *this;
    }

    /// Runs the event loop until `done()` holds or `limitMs` has passed; whether it holds.
    template<typename Predicate>
    [[nodiscard]] bool until(Predicate done, int limitMs)
    {
        if (done()) {
            return true;
        }
        m_done = std::move(done);
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        limit.start(limitMs);
        if (m_useFallback) {
            m_fallback.start();
        }
        m_loop.exec();
        m_fallback.stop();
        const bool held = m_done();
        m_done = {};
        return held;
    }

private:
    void recheck()
    {
        if (m_done && m_done()) {
            m_loop.quit();
        }
    }

    QEventLoop m_loop;
    // Owns the connections to the senders: they end with the wait.
    QObject m_context;
    QTimer m_fallback;
    bool m_useFallback = false;
    std::function<bool()> m_done;
};

/// Runs the event loop for `ms` as the idle application does: whatever arrives meanwhile (replies,
/// timers, repaints) is handled when it comes.
inline void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace bench
