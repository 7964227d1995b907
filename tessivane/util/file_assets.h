#pragma once

#include <QString>

namespace tessivane::FileAssets {

/// "assets/mac/<name>", or "assets/<name>" when `platform` is false.
QString get(const QString &name, bool platform = true);
/// The same asset as a Qt resource path (":/assets/mac/<name>").
QString resource(const QString &name, bool platform = true);

} // namespace tessivane::FileAssets
