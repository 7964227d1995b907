#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zuno::protocol {

/// A listener's hold on a stream; cancel() stops further deliveries. Copies share the hold.
class StreamSubscription
{
public:
    StreamSubscription() = default;
    explicit StreamSubscription(std::function<void()> onCancel)
        : m_state(std::make_shared<State>(State{true, std::move(onCancel)}))
    {}

    /// Stops deliveries to this listener; calling it again does nothing.
    void cancel()
    {
        if (!m_state || !m_state->active) {
            return;
        }
        m_state->active = false;
        auto onCancel = std::move(m_state->onCancel);
        if (onCancel) {
            onCancel();
        }
    }

    bool isActive() const { return m_state && m_state->active; }

private:
    struct State
    {
        bool active;
        std::function<void()> onCancel;
    };
    std::shared_ptr<State> m_state;
};

namespace detail {

// Runs fn in a later turn of the event loop; posted calls keep their order.
inline void postToLoop(std::function<void()> fn)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

} // namespace detail

/// A broadcast stream of T values: any number of listeners; each value added is delivered to the
/// listeners present when it was added, in a later turn of the event loop, in the order added.
/// Once closed, a stream delivers only its end, also to listeners that arrive later.
template<typename T>
class BroadcastStream : public std::enable_shared_from_this<BroadcastStream<T>>
{
public:
    using DataCallback = std::function<void(const T &)>;
    using DoneCallback = std::function<void()>;

    /// Called when the stream goes from no listener to one, and when its last listener cancels.
    void setOnListen(std::function<void()> fn) { m_onListen = std::move(fn); }
    void setOnCancel(std::function<void()> fn) { m_onCancel = std::move(fn); }

    StreamSubscription listen(DataCallback onData, DoneCallback onDone = {})
    {
        if (m_closed) {
            if (onDone) {
                detail::postToLoop(std::move(onDone));
            }
            return {};
        }
        auto listener = std::make_shared<Listener>(Listener{std::move(onData), std::move(onDone)});
        m_listeners.push_back(listener);
        // The subscription keeps its stream alive, as a listener of a temporary stream expects.
        auto self = this->shared_from_this();
        StreamSubscription subscription([self, listener] {
            listener->active = false;
            self->removeListener(listener);
        });
        if (m_listeners.size() == 1 && m_onListen) {
            m_onListen();
        }
        return subscription;
    }

    void add(const T &value)
    {
        if (m_closed) {
            return;
        }
        auto targets = m_listeners;
        detail::postToLoop([targets, value] {
            for (const auto &listener : targets) {
                if (listener->active && listener->onData) {
                    listener->onData(value);
                }
            }
        });
    }

    void close()
    {
        if (m_closed) {
            return;
        }
        m_closed = true;
        auto targets = std::exchange(m_listeners, {});
        detail::postToLoop([targets] {
            for (const auto &listener : targets) {
                if (listener->active) {
                    listener->active = false;
                    if (listener->onDone) {
                        listener->onDone();
                    }
                }
            }
        });
    }

    bool isClosed() const { return m_closed; }
    bool hasListener() const { return !m_listeners.empty(); }

private:
    struct Listener
    {
        DataCallback onData;
        DoneCallback onDone;
        bool active = true;
    };

    void removeListener(const std::shared_ptr<Listener> &listener)
    {
        const auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
        if (it == m_listeners.end()) {
            return;
        }
        m_listeners.erase(it);
        if (m_listeners.empty() && m_onCancel) {
            m_onCancel();
        }
    }

    std::vector<std::shared_ptr<Listener>> m_listeners;
    std::function<void()> m_onListen;
    std::function<void()> m_onCancel;
    bool m_closed = false;
};

/// Wraps source so that the first listener of the result first receives initial, then the
/// source's values. The source is attached when the first listener arrives and detached, with the
/// result closed for good, when its last listener cancels. The end of the source ends the result.
template<typename T>
std::shared_ptr<BroadcastStream<T>> newStreamWithInitialValue(
    std::shared_ptr<BroadcastStream<T>> source, T initial)
{
    auto wrapper = std::make_shared<BroadcastStream<T>>();
    struct Attachment
    {
        int count = 0;
        StreamSubscription sourceSubscription;
    };
    auto attachment = std::make_shared<Attachment>();
    std::weak_ptr<BroadcastStream<T>> weakWrapper = wrapper;
    wrapper->setOnListen([weakWrapper, source, initial, attachment] {
        auto self = weakWrapper.lock();
        if (!self) {
            return;
        }
        self->add(initial);
        if (attachment->count == 0) {
            attachment->sourceSubscription = source->listen(
                [weakWrapper](const T &value) {
                    if (auto w = weakWrapper.lock()) {
                        w->add(value);
                    }
                },
                [weakWrapper] {
                    if (auto w = weakWrapper.lock()) {
                        w->close();
                    }
                });
        }
        ++attachment->count;
    });
    wrapper->setOnCancel([weakWrapper, attachment] {
        --attachment->count;
        if (attachment->count == 0) {
            attachment->sourceSubscription.cancel();
            if (auto w = weakWrapper.lock()) {
                w->close();
            }
        }
    });
    return wrapper;
}

/// Keeps the last value and replays it: listen() hands the kept value over at once, then every
/// later one; stream() gives a fresh stream that starts with the value kept at the moment it was
/// asked for. A printer link publishes its ConnectionStatus through one of these.
template<typename T>
class ZStreamControllerReEmit
{
public:
    explicit ZStreamControllerReEmit(T initial)
        : m_value(std::move(initial))
        , m_channel(std::make_shared<BroadcastStream<T>>())
    {}

    const T &value() const { return m_value; }

    /// Keeps v and broadcasts it to the current listeners (delivered in a later loop turn).
    void add(T v)
    {
        m_value = std::move(v);
        m_channel->add(m_value);
    }

    /// Calls callback now with the kept value, then with every later value until cancelled.
    StreamSubscription listen(std::function<void(const T &)> callback)
    {
        callback(m_value);
        return m_channel->listen(std::move(callback));
    }

    std::shared_ptr<BroadcastStream<T>> stream() const
    {
        return newStreamWithInitialValue(m_channel, m_value);
    }

private:
    T m_value;
    std::shared_ptr<BroadcastStream<T>> m_channel;
};

} // namespace zuno::protocol
