#pragma once

#include "tessivane_export.h"

#include <functional>

class QWidget;

namespace tessivane {

class ProviderScope;

namespace LoginGate {

/// What opens the sign-in dialog over the window of its context. The shell provides it to its
/// routes; a view tree without a route (a test's) provides its own in a scope above its pages.
struct Opener
{
    std::function<void(QWidget *context)> open;
};

/// Provides `open` as the sign-in dialog to everything below `scope`.
TESSIVANE_EXPORT void provide(ProviderScope *scope, std::function<void(QWidget *context)> open);

/// Opens the sign-in dialog provided above `context` over its window. A successful sign-in
/// reaches the main window through the app state's current user; the user then repeats what
/// asked for it. Nothing provided above `context` is a programming error: it is reported to
/// the error hooks and nothing opens.
TESSIVANE_EXPORT void openLoginDialog(QWidget *context);

} // namespace LoginGate

} // namespace tessivane
