#pragma once

#include <qcoro/qcorotask.h>

#include <chrono>

namespace zuno::protocol::detail {

/// Suspends for at least `duration`, measured on a monotonic clock. The printer's firmware needs
/// its pause between requests: a coarse timer may fire up to 5 % early, so the wait runs on a
/// precise timer and sleeps again for whatever is still missing when it wakes too soon.
QCoro::Task<> sleepAtLeast(std::chrono::milliseconds duration);

} // namespace zuno::protocol::detail
