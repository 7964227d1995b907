/*
 * Stores a sign-in opener in a provider scope and later finds the nearest one by walking the
 * scopes from a view upward.
 */
#include "common/login_gate.h"

#include "common/error_hooks.h"
#include "common/provider.h"

namespace tessivane {

void LoginGate::provide(ProviderScope *scope, std::function<void(QWidget *context)> open)
{
    scope->provideValue(std::make_shared<Opener>(Opener{std::move(open)}));
}

void LoginGate::openLoginDialog(QWidget *context)
{
    // scopesAbove lists the nearest scope first, so an opener closer to the view shadows one
    // provided higher up. An opener whose function is empty is passed over and the search goes on
    // upward.
    for (ProviderScope *scope : detail::scopesAbove(context)) {
        if (const std::shared_ptr<Opener> opener = scope->find<Opener>(); opener && opener->open) {
            opener->open(context);
            return;
        }
    }
    ErrorHooks::uncaughtError(QStringLiteral("No sign-in dialog is provided above this view"));
}

} // namespace tessivane
