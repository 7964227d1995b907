#pragma once

#include <QObject>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace tessivane {

/// Ends one wait of `BlocBase::waitUnlessClosed`; not for use on its own.
class BlocWaitLatch final : public QObject
{
    Q_OBJECT

public:
    void fire(bool signalled) { Q_EMIT fired(signalled); }

Q_SIGNALS:
    void fired(bool signalled);
};

/// The untyped half of a state machine: what the view tree needs without knowing its events and
/// states. A state machine lives in a `std::shared_ptr`: the route that provides it holds one and
/// every running event handler holds another, so a handler still waiting when its route closes
/// finishes against a live, closed object instead of a freed one.
class BlocBase : public QObject, public std::enable_shared_from_this<BlocBase>
{
    Q_OBJECT

public:
    /// Ends the state machine: later states are dropped, listeners are no longer called and new
    /// events are ignored. Handlers still waiting finish quietly.
    void close();
    bool isClosed() const { return m_closed; }

Q_SIGNALS:
    /// A new state was emitted (after the listeners of `Bloc::listen` ran).
    void stateChanged();
    /// Emitted once, when `close` ends the state machine: a handler waiting on something that
    /// may never come (an adapter turning on, a stalled transfer) stops waiting on it.
    void closed();

protected:
    BlocBase() = default;

    /// Waits until `sender` emits `signal`, or until this state machine closes or `sender` goes
    /// away, whichever comes first; true when the signal came. A handler that waits on something
    /// that may never happen (an adapter turning on) waits through this and, on false, returns
    /// at once: its screen is gone.
    template<typename Sender, typename Signal>
    QCoro::Task<bool> waitUnlessClosed(Sender *sender, Signal signal)
    {
        if (m_closed || sender == nullptr) {
            co_return false;
        }
        BlocWaitLatch latch;
        QObject::connect(sender, signal, &latch, [&latch] { latch.fire(true); });
        QObject::connect(sender, &QObject::destroyed, &latch, [&latch] { latch.fire(false); });
        QObject::connect(this, &BlocBase::closed, &latch, [&latch] { latch.fire(false); });
        QCoro::Task<bool> waiting = qCoro(&latch, &BlocWaitLatch::fired);
        const bool signalled = co_await waiting;
        co_return signalled;
    }

    /// Logs an error that escaped an event handler (it never reaches the sender).
    static void handlerFailed(const QObject *bloc, const char *what);

    bool m_closed = false;
};

/// A state machine: events in, immutable states out. `add` starts the handler of each event at
/// once, in arrival order; a handler that waits (network, files, printer) does not hold back the
/// next event, so handlers may overlap, and each builds what it emits from `state()` at that
/// moment.
///
/// `Derived` implements one `QCoro::Task<> on(const SomeEvent &)` per alternative of `Event` (a
/// `std::variant`), reachable from this base (public, or private with `friend Bloc`), and
/// publishes with `emitState`:
///
///     class SplashBloc final
///         : public Bloc<SplashBloc, splash::SplashEvent, splash::SplashState> { ... };
template<typename Derived, typename Event, typename State>
class Bloc : public BlocBase
{
public:
    using EventType = Event;
    using StateType = State;
    /// Called with the previous and the new state on every emission, in the order added.
    using Listener = std::function<void(const State &previous, const State &current)>;

    const State &state() const { return m_state; }

    // g++ 12 at -O2 and above takes the storage of the alternatives an event does not hold for
    // uninitialized when it inlines the move of the event (a std::variant) into the handler's
    // coroutine frame (a known false positive of its -Wmaybe-uninitialized on std::variant and
    // std::optional moves): silenced for this move alone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
    /// Starts the handler of `event` (ignored once closed).
    void add(Event event)
    {
        if (m_closed) {
            return;
        }
        run(std::static_pointer_cast<Derived>(shared_from_this()), std::move(event));
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

    /// Calls `listener` with every later state for as long as `context` lives.
    void listen(const QObject *context, Listener listener)
    {
        const int id = ++m_nextListenerId;
        m_listeners.push_back({id, std::move(listener)});
        QObject::connect(context, &QObject::destroyed, this, [this, id] {
            std::erase_if(m_listeners, [id](const Entry &e) { return e.id == id; });
        });
    }

protected:
    explicit Bloc(State initial)
        : m_state(std::move(initial))
    {}

    /// Replaces the state and tells the listeners; dropped once the state machine is closed.
    void emitState(State next)
    {
        if (m_closed) {
            return;
        }
        const State previous = std::exchange(m_state, std::move(next));
        const State current = m_state;
        // A listener may add listeners or emit again: walk a copy.
        const auto listeners = m_listeners;
        for (const Entry &entry : listeners) {
            if (m_closed) {
                return;
            }
            // An earlier listener may have deleted this one's context (a view replacing another):
            // its listener is gone from the list and must not be called.
            if (std::none_of(m_listeners.cbegin(), m_listeners.cend(),
                             [id = entry.id](const Entry &e) { return e.id == id; })) {
                continue;
            }
            entry.listener(previous, current);
        }
        Q_EMIT stateChanged();
    }

private:
    struct Entry
    {
        int id;
        Listener listener;
    };

    // Holds the state machine alive until the handler is done; the event lives in this frame,
    // so handlers may take it by reference.
    static QCoro::Task<> run(std::shared_ptr<Derived> self, Event event)
    {
        try {
            QCoro::Task<> handler = std::visit(
                [&self](const auto &e) -> QCoro::Task<> { return self->on(e); }, event);
            co_await handler;
        } catch (const std::exception &error) {
            handlerFailed(self.get(), error.what());
        } catch (...) {
            handlerFailed(self.get(), "unknown error");
        }
    }

    State m_state;
    std::vector<Entry> m_listeners;
    int m_nextListenerId = 0;
};

/// Makes a state machine the way the view tree holds it.
template<typename B, typename... Args>
std::shared_ptr<B> makeBloc(Args &&...args)
{
    return std::make_shared<B>(std::forward<Args>(args)...);
}

} // namespace tessivane
