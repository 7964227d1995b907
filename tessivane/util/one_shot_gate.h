#pragma once

#include <coroutine>
#include <memory>
#include <utility>

namespace tessivane {

/// Something one coroutine waits for that happens once: `open` lets the waiter go on at once,
/// inside the call, rather than in a later turn of the event loop, so the wait also ends while
/// the application shuts down and no further events are handled. Opening twice, or before
/// anybody waits, is fine. Held in a `std::shared_ptr` by the waiter and by whoever opens it.
///
///     auto gate = std::make_shared<OneShotGate>();
///     connect(bloc, &BlocBase::closed, [gate] { gate->open(); });
///     co_await gate->wait();
class OneShotGate : public std::enable_shared_from_this<OneShotGate>
{
public:
    void open()
    {
        if (m_open) {
            return;
        }
        m_open = true;
        if (auto waiter = std::exchange(m_waiter, {})) {
            waiter.resume();
        }
    }

    bool isOpen() const { return m_open; }

    /// Awaiting the result suspends until `open` (not at all when already open).
    auto wait()
    {
        struct Awaiter
        {
            std::shared_ptr<OneShotGate> gate;
            bool await_ready() const noexcept { return gate->m_open; }
            void await_suspend(std::coroutine_handle<> waiter) noexcept { gate->m_waiter = waiter; }
            void await_resume() const noexcept {}
        };
        return Awaiter{shared_from_this()};
    }

private:
    bool m_open = false;
    std::coroutine_handle<> m_waiter;
};

} // namespace tessivane
