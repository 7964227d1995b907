#pragma once

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace testsupport {

namespace detail {

template<typename T>
struct Outcome
{
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool done = false;
    QEventLoop *loop = nullptr;
};

template<typename T>
QCoro::Task<> runCapturing(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
        } else {
            T value = co_await task;
            outcome->value = std::move(value);
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    if (outcome->loop) {
        outcome->loop->quit();
    }
}

} // namespace detail

/// Runs a task to its end on a nested event loop and returns its result, or rethrows what it
/// threw (QCoro's own waitFor would swallow it and wait for ever). A task that has not ended
/// after `limit` throws, so that a broken test cannot hang the run.
template<typename T>
T await(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::minutes(2))
{
    auto outcome = std::make_shared<detail::Outcome<T>>();
    QEventLoop loop;
    outcome->loop = &loop;
    QCoro::Task<> runner = detail::runCapturing(std::move(task), outcome);
    if (!outcome->done) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    outcome->loop = nullptr;
    if (!outcome->done) {
        throw std::runtime_error("the task did not end in time");
    }
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*outcome->value);
    }
}

/// What the task threw, as `E`; none when it succeeded or threw something else (which is
/// reported as a test warning).
template<typename E, typename T>
std::optional<E> failureOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const E &e) {
        return e;
    } catch (const std::exception &e) {
        qWarning("task threw another error: %s", e.what());
    }
    return std::nullopt;
}

} // namespace testsupport
