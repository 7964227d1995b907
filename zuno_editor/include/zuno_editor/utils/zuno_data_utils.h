#pragma once

#include <QString>

namespace zuno::editor::ZunoDataUtils {

/// A new element identifier: a random integer 0 .. 4294967295 in decimal. Not checked against
/// the document; where an identifier names an element, the first one carrying it is meant.
QString getElementId();

} // namespace zuno::editor::ZunoDataUtils
