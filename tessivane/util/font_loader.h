#pragma once

#include "exception/app_exception.h"
#include "tessivane_export.h"

#include <QString>

namespace tessivane {

/// A font file that cannot be read or holds no font the text renderer takes.
class TESSIVANE_EXPORT FontLoadException : public AppException
{
public:
    using AppException::AppException;
};

/// Registers downloaded font files with the text renderer, so that labels using their family
/// draw with them.
namespace FontLoader {

/// Registers the font file at `path` for the label family `family` and gives the family name
/// written inside the file. Labels name families as the font catalogue does, which need not be
/// that name: from now on `family` draws with the file's family. A file is taken into the font
/// database once per content; registering it again only renews the family link. Throws
/// FontLoadException.
TESSIVANE_EXPORT QString loadFont(const QString &path, const QString &family);

} // namespace FontLoader

} // namespace tessivane
