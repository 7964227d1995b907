#pragma once

#include <QByteArray>
#include <QString>

namespace tessivane::fake::detail {

/// The file name the update of this platform comes as: "Tessivane.dmg" on macOS,
/// "Tessivane.deb" elsewhere (what the system's opener hands to its package installer).
QString installerPackageName();

/// An installer package of this platform's kind for `version` that installs nothing: on Debian
/// a real package ("tessivane-fake-update", no files), so that opening it shows the system's
/// installer; on macOS only a file with the disk image's name.
QByteArray installerPackage(const QString &version);

} // namespace tessivane::fake::detail
