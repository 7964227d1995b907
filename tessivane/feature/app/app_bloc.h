#pragma once

#include "common/bloc.h"
#include "feature/app/app_event.h"
#include "feature/app/app_state.h"

#include <functional>

namespace tessivane {

/// The app-wide state machine: current user, expired sign-in, locale and colour theme. Every
/// event gives exactly one new state.
class AppBloc final : public Bloc<AppBloc, app::AppEvent, app::AppState>
{
public:
    /// Stores the chosen locale before it takes effect (the settings store by default).
    using LocaleSaver = std::function<QCoro::Task<>(intl::Locale)>;

    AppBloc(std::optional<ColorTheme> colorTheme,
            std::optional<intl::Locale> locale,
            PackageInfo packageInfo,
            LocaleSaver saveLocale = {});

    QCoro::Task<> on(const app::LoginStatusChangeEvent &event);
    QCoro::Task<> on(const app::LoginExpiresEvent &event);
    QCoro::Task<> on(const app::ColorBrightnessNotifyEvent &event);
    QCoro::Task<> on(const app::LocaleChangeEvent &event);

private:
    LocaleSaver m_saveLocale;
};

namespace app {

/// Tells the app state of the screen on top that the sign-in has expired; nothing while no
/// screen is up. The program hands it to ErrorExt::setLoginExpiredHandler.
void reportLoginExpired();

} // namespace app

} // namespace tessivane
