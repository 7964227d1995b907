#pragma once

#include "tessivane_export.h"

#include <QFont>
#include <QString>

namespace tessivane {

/// The typeface of the whole interface: one family with both Han and Latin letters (installed
/// with the application's packages), the same in Chinese and English and whatever the system's
/// locale or desktop, so that every fixed-width row is laid out for the font it is drawn in.
namespace InterfaceFont {

/// "WenQuanYi Micro Hei".
TESSIVANE_EXPORT QString family();
/// The family at the interface's plain size, 12 pixels; the system's fonts stand in for a glyph
/// it lacks.
TESSIVANE_EXPORT QFont font();
/// Makes it the font of every widget of the application.
TESSIVANE_EXPORT void apply();

} // namespace InterfaceFont

} // namespace tessivane
