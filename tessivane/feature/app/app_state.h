#pragma once

#include "generated/intl/locale.h"
#include "common/color_palette.h"
#include "common/package_info.h"
#include "common/text_style_builder.h"
#include "model/enums/enum.h"

#include <zuno_optional/optional.h>

#include <memory>
#include <optional>

namespace tessivane {

struct ClientEntity;

namespace app {

/// The app-wide state: who is signed in, whether the sign-in expired, the package information,
/// the chosen locale and colour theme, and the palette and text styles every screen is built
/// with. A new palette object comes with every state, so every emitted state reaches the screens;
/// states are never compared.
struct AppState
{
    /// The signed-in user; compared by object, so a new record for the same user is a change.
    std::shared_ptr<const ClientEntity> currentUser;
    bool showLoginExpires = false;
    PackageInfo packageInfo;
    /// None follows the platform's languages.
    std::optional<intl::Locale> locale;
    /// None follows the platform's brightness.
    std::optional<ColorTheme> colorTheme;
    std::shared_ptr<const ColorPalette> colorPalette;
    const TextStyleBuilder *textStyleBuilder = &TextStyleBuilder::instance();

    static AppState initial(std::optional<ColorTheme> colorTheme,
                            std::optional<intl::Locale> locale,
                            PackageInfo packageInfo);

    struct Patch
    {
        zuno::OptionalArg<ColorTheme> colorTheme;
        std::optional<zuno::Optional<std::shared_ptr<const ClientEntity>>> currentUser;
        zuno::OptionalArg<intl::Locale> locale;
        std::optional<bool> showLoginExpires;
    };
    /// A copy with the patched fields; the palette is made anew from the resulting theme.
    AppState copyWith(const Patch &patch) const;
};

} // namespace app
} // namespace tessivane
