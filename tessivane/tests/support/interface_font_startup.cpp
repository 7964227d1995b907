// Compiled into every test of the application (an interface source of the test support): the
// tests draw and measure their widgets in the interface font, as the application does.
#include <common/interface_font.h>

#include <QCoreApplication>
#include <QGuiApplication>

namespace {

void useInterfaceFont()
{
    // Only where there is a screen to draw on: tests without one have no fonts.
    if (!QGuiApplication::platformName().isEmpty()) {
        tessivane::InterfaceFont::apply();
    }
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(useInterfaceFont)
