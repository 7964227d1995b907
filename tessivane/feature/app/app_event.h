#pragma once

#include "generated/intl/locale.h"

#include <memory>
#include <variant>

namespace tessivane {

struct ClientEntity;

namespace app {

/// Somebody signed in, out, or was replaced (none: nobody is signed in).
struct LoginStatusChangeEvent
{
    std::shared_ptr<const ClientEntity> user;
};
/// The web service answered that the sign-in has expired.
struct LoginExpiresEvent
{};
/// The platform's brightness changed: make the palette again.
struct ColorBrightnessNotifyEvent
{};
/// The user chose another language.
struct LocaleChangeEvent
{
    intl::Locale locale;
};

/// The events of `AppBloc`. Senders look up `AppBloc` and add one of these.
struct AppEvent
    : std::variant<LoginStatusChangeEvent, LoginExpiresEvent, ColorBrightnessNotifyEvent, LocaleChangeEvent>
{
    using variant::variant;

    static AppEvent loginStatusChange(std::shared_ptr<const ClientEntity> user)
    {
        return LoginStatusChangeEvent{std::move(user)};
    }
    static AppEvent localeChange(intl::Locale locale) { return LocaleChangeEvent{std::move(locale)}; }
};

} // namespace app
} // namespace tessivane
