#pragma once

#include "tessivane_export.h"

#include <qcoro/qcorotask.h>

namespace tessivane {

class TessivaneApp;

/// What the host program calls once, after it registered its components: runs the start-up
/// sequence. When a step fails, the user is told why and the program ends with exit code 1.
TESSIVANE_EXPORT void startApplication();

/// The start-up sequence, step by step: today's log file, the window's show action, the error
/// hooks, the local store and its version check, the saved locale and theme, the package
/// information, the screen breakpoints, then the application object in the window. Throws at
/// the first step that fails; the later steps do not run.
TESSIVANE_EXPORT QCoro::Task<TessivaneApp *> main();

} // namespace tessivane
