#pragma once

#include "tessivane_export.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tessivane {

/// The installer step of a software update: hands the verified package to the operating system
/// and ends the application so that the new version can be installed.
namespace SoftwareUpdateUtil {

/// How long the system's opener may take to take the package over.
constexpr int kHandOverMs = 15000;

/// Starts the system's opener ("open" on macOS; "xdg-open" elsewhere, or "gio open" where
/// xdg-open is missing) with the package path as its last argument (no shell is involved) in the
/// package's folder, and waits until it has taken the package over. When it ends well the
/// process ends with code 0 one second after the opener started. Throws `AppException` with the
/// reason when no opener can be started, the opener ends with an error or does not end within
/// `kHandOverMs`: the application then keeps running.
TESSIVANE_EXPORT QCoro::Task<> installApp(QString packagePath);

/// Replaces the opener (program and leading arguments) and the exit (tests); empty values
/// restore the real ones.
TESSIVANE_EXPORT void setForTesting(const QStringList &opener, std::function<void(int)> exit);

} // namespace SoftwareUpdateUtil

} // namespace tessivane
