/*
 * Builds the interface font from one fixed family at 12 pixels and installs it as the
 * application's default font.
 */
#include "common/interface_font.h"

#include <QApplication>

namespace tessivane::InterfaceFont {

QString family()
{
    return QStringLiteral("WenQuanYi Micro Hei");
}

QFont font()
{
    QFont chosen(family());
    chosen.setPixelSize(12);
    // The hint guides font matching toward a sans-serif face when the named family cannot be used.
    chosen.setStyleHint(QFont::SansSerif);
    return chosen;
}

void apply()
{
    QApplication::setFont(font());
}

} // namespace tessivane::InterfaceFont
