/*
 * Builds asset paths: the plain relative path, or the same path prefixed with ":/" to address the
 * Qt resource.
 */
#include "util/file_assets.h"

namespace tessivane::FileAssets {

QString get(const QString &name, bool platform)
{
    return (platform ? QStringLiteral("assets/mac/") : QStringLiteral("assets/")) + name;
}

QString resource(const QString &name, bool platform)
{
    return QStringLiteral(":/") + get(name, platform);
}

} // namespace tessivane::FileAssets
