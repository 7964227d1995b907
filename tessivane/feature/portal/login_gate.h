#pragma once

#include "tessivane_export.h"

#include <functional>

class QWidget;

namespace tessivane::LoginGate {

/// What opens the sign-in dialog over the window of its context.
using Opener = std::function<void(QWidget *context)>;

/// The sign-in side puts its dialog here once (at start-up); an empty opener brings back the
/// stand-in panel that is shown until then.
TESSIVANE_EXPORT void setOpener(Opener opener);

/// Opens the sign-in dialog over the window of `context` under a new tag. A successful sign-in
/// reaches the main window through the app state's current user; the user then repeats what
/// asked for it.
TESSIVANE_EXPORT void openLoginDialog(QWidget *context);

} // namespace tessivane::LoginGate
