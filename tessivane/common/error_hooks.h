#pragma once

#include <QString>

#include <exception>

namespace tessivane::ErrorHooks {

/// An error the view toolkit caught while handling an event: one debug line "globe -> ".
void toolkitError(const QString &error, const QString &stack = {});

/// An error nobody caught (a failed start-up step, a failed event handler): one debug line
/// "globe ->  "; the program goes on.
void uncaughtError(const QString &error, const QString &stack = {});

/// The text of a caught exception (its `what()`, or "unknown error").
QString describe(const std::exception_ptr &error);

} // namespace tessivane::ErrorHooks
