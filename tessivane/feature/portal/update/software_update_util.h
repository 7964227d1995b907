#pragma once

#include "tessivane_export.h"

#include <QString>

#include <functional>

namespace tessivane {

/// The installer step of a software update: hands the verified package to the operating system
/// and ends the application so that the new version can be installed.
namespace SoftwareUpdateUtil {

/// Starts the system's opener ("open" on macOS, "xdg-open" elsewhere) with the package path as
/// its one argument (no shell is involved) in the package's folder, and ends the process with
/// code 0 one second after the opener started, whatever the opener does then. Throws
/// `AppException` when the opener cannot be started; the exit is not scheduled then.
TESSIVANE_EXPORT void installApp(const QString &packagePath);

/// Replaces the opener program and the exit (tests); empty values restore the real ones.
TESSIVANE_EXPORT void setForTesting(const QString &openerProgram, std::function<void(int)> exit);

} // namespace SoftwareUpdateUtil

} // namespace tessivane
