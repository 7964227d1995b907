#pragma once

// Waiting for a task in a test, shared with the engine's tests, under the names the
// application's tests use.
#include <coroutine_wait.h>

namespace tessivane::test {

using testsupport::await;
using testsupport::failureOf;

} // namespace tessivane::test
