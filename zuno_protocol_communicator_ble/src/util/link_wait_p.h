#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <optional>
#include <tuple>
#include <utility>

namespace zuno::ble::detail {

/// Waits for one emission of `signal` by `sender`, at most `limit`. Gives the signal's first
/// argument (true for a signal without arguments), or nothing when the time ran out or the sender
/// was destroyed meanwhile. The timer waited on and both connections belong to this coroutine's
/// frame, not to the sender: destroying the sender (a link released mid-connect) ends the wait
/// in the next turn of the event loop instead of leaving the caller pending for ever.
template<typename Result, typename Sender, typename Signal>
QCoro::Task<std::optional<Result>> waitForSignal(QPointer<Sender> sender,
                                                 Signal signal,
                                                 std::chrono::milliseconds limit)
{
    std::optional<Result> result;
    if (!sender) {
        co_return result;
    }
    QTimer wake;
    wake.setSingleShot(true);
    wake.setInterval(limit);
    // Declared after the timer, so the connections go before it does.
    QObject context;
    QObject::connect(sender.data(), signal, &context, [&result, &wake](auto &&...args) {
        if (result) {
            return;
        }
        if constexpr (sizeof...(args) == 0) {
            result.emplace(true);
        } else {
            result.emplace(std::get<0>(std::forward_as_tuple(args...)));
        }
        wake.start(0);
    });
    QObject::connect(sender.data(), &QObject::destroyed, &context, [&wake] { wake.start(0); });
    wake.start();
    co_await wake;
    co_return result;
}

} // namespace zuno::ble::detail
