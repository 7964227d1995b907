#pragma once

#include <QString>

namespace tessivane {

/// What the platform tells about the running application.
struct PackageInfo
{
    QString appName;
    QString packageName;
    QString version;
    QString buildNumber;

    /// The running application's information (its version is the build's version).
    static PackageInfo fromPlatform();

    friend bool operator==(const PackageInfo &, const PackageInfo &) = default;
};

} // namespace tessivane
