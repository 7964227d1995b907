#pragma once

#include "tessivane_export.h"

class QWidget;

namespace tessivane {

/// Builds the application's main window. The host program shows it; the window owns everything
/// the application creates below it.
TESSIVANE_EXPORT QWidget *createMainWindow();

} // namespace tessivane
