/*
 * Builds the first app state and its patched copies, making the palette from the theme each time.
 */
#include "feature/app/app_state.h"

namespace tessivane {

app::AppState app::AppState::initial(std::optional<ColorTheme> colorTheme,
                           std::optional<intl::Locale> locale,
                           PackageInfo packageInfo)
{
    app::AppState state;
    state.packageInfo = std::move(packageInfo);
    state.locale = std::move(locale);
    state.colorTheme = colorTheme;
    state.colorPalette = ColorThemeExt::dispatchColorPalette(colorTheme);
    return state;
}

app::AppState app::AppState::copyWith(const Patch &patch) const
{
    app::AppState next = *this;
    next.colorTheme = zuno::applyOptional(colorTheme, patch.colorTheme);
    if (patch.currentUser) {
        // A patch holding an empty user gives null, meaning signed out; a patch without the entry
        // keeps the current user.
        next.currentUser = patch.currentUser->value.value_or(nullptr);
    }
    next.locale = zuno::applyOptional(locale, patch.locale);
    next.showLoginExpires = zuno::applyValue(showLoginExpires, patch.showLoginExpires);
    // The palette is made on every copy, even when the theme is unchanged, so each state carries a
    // new palette object.
    next.colorPalette = ColorThemeExt::dispatchColorPalette(next.colorTheme);
    return next;
}

} // namespace tessivane
