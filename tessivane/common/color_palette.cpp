/*
 * Chooses the palette object for a theme. An explicit theme wins; without one, platformIsDark
 * decides, and it prefers the override set by setPlatformDarkOverride over the application
 * palette's brightness. Each call makes a new palette object.
 */
#include "common/color_palette.h"

#include <QGuiApplication>
#include <QPalette>

namespace tessivane::ColorThemeExt {

namespace {
std::optional<bool> &darkOverride()
{
    // Empty until setPlatformDarkOverride stores a value; passing std::nullopt clears it, so the
    // palette decides again.
    static std::optional<bool> value;
    return value;
}
} // namespace

void setPlatformDarkOverride(std::optional<bool> dark)
{
    darkOverride() = dark;
}

bool platformIsDark()
{
    if (darkOverride()) {
        return *darkOverride();
    }
    // Qt 6.4 has no colour-scheme query: a dark window background is the platform's dark mode.
    const QPalette palette = QGuiApplication::palette();
    // Dark when the window background is less light than its text. For example, a background of
    // lightness 30 with text of 220 is dark. Equal lightness counts as light.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

std::shared_ptr<const ColorPalette> dispatchColorPalette(std::optional<ColorTheme> theme)
{
    const bool dark = theme ? *theme == ColorTheme::Dark : platformIsDark();
    if (dark) {
        return std::make_shared<DarkColorPalette>();
    }
    return std::make_shared<LightColorPalette>();
}

} // namespace tessivane::ColorThemeExt
