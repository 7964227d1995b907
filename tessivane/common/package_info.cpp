#include "common/package_info.h"

#include <QCoreApplication>

namespace tessivane {

PackageInfo PackageInfo::fromPlatform()
{
    // The package name is the one the web service knows this desktop build by.
    return PackageInfo{
        .appName = QCoreApplication::applicationName(),
        .packageName = QStringLiteral("tessivane_macos"),
        .version = QCoreApplication::applicationVersion(),
        .buildNumber = QCoreApplication::applicationVersion().section(QLatin1Char('.'), -1),
    };
}

} // namespace tessivane
