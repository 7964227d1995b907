#pragma once

#include "model/enums/enum.h"

#include <memory>
#include <optional>

namespace tessivane {

/// The palette every screen receives. It carries no colours (screens use the fixed colours of
/// their design); a new palette object with each app state is what tells the screen bases to
/// refresh.
class ColorPalette
{
public:
    virtual ~ColorPalette() = default;
    virtual bool isDark() const = 0;
};

class LightColorPalette final : public ColorPalette
{
public:
    bool isDark() const override { return false; }
};

class DarkColorPalette final : public ColorPalette
{
public:
    bool isDark() const override { return true; }
};

namespace ColorThemeExt {

/// A new palette for the theme; with none, the platform's current brightness decides.
std::shared_ptr<const ColorPalette> dispatchColorPalette(std::optional<ColorTheme> theme);

/// Whether the platform currently asks for a dark appearance (tests may override it).
bool platformIsDark();
void setPlatformDarkOverride(std::optional<bool> dark);

} // namespace ColorThemeExt

} // namespace tessivane
