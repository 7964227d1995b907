/*
 * Turns app events into new app states. Each handler emits one patched copy of the current state.
 * reportLoginExpired raises the expired-sign-in event from code that has no screen of its own.
 */
#include "feature/app/app_bloc.h"

#include "common/navigator.h"
#include "common/provider.h"

namespace tessivane {

AppBloc::AppBloc(std::optional<ColorTheme> colorTheme,
                 std::optional<intl::Locale> locale,
                 PackageInfo packageInfo,
                 LocaleSaver saveLocale)
    : Bloc(app::AppState::initial(colorTheme, std::move(locale), std::move(packageInfo)))
    , m_saveLocale(std::move(saveLocale))
{}

QCoro::Task<> AppBloc::on(const app::LoginStatusChangeEvent &event)
{
    // A new sign-in status also clears the expired-sign-in notice; a null user means nobody is
    // signed in.
    emitState(state().copyWith({.currentUser = zuno::Optional(event.user), .showLoginExpires = false}));
    co_return;
}

QCoro::Task<> AppBloc::on(const app::LoginExpiresEvent &)
{
    emitState(state().copyWith({.showLoginExpires = true}));
    co_return;
}

QCoro::Task<> AppBloc::on(const app::ColorBrightnessNotifyEvent &)
{
    // Same theme; the new state's palette follows the platform's brightness of now.
    zuno::Optional<ColorTheme> sameTheme;
    // Patching in the same theme makes copyWith build the palette again.
    sameTheme.value = state().colorTheme;
    emitState(state().copyWith({.colorTheme = sameTheme}));
    co_return;
}

QCoro::Task<> AppBloc::on(const app::LocaleChangeEvent &event)
{
    // Stored first: a failing store leaves the locale as it was.
    if (m_saveLocale) {
        QCoro::Task<> saving = m_saveLocale(event.locale);
        // A saver that throws ends the handler here, before any state is emitted.
        co_await saving;
    }
    emitState(state().copyWith({.locale = zuno::Optional(event.locale)}));
}

void app::reportLoginExpired()
{
    QWidget *context = globalNavigatorKey().currentContext();
    if (context == nullptr) {
        return;
    }
    try {
        // If there is no AppBloc above the top screen, the report is ignored.
        read<AppBloc>(context).add(LoginExpiresEvent{});
    } catch (const ProviderNotFoundException &) {
    }
}

} // namespace tessivane
