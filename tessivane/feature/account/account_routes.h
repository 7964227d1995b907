#pragma once

#include "feature/account/account_hooks.h"
#include "tessivane_export.h"

namespace tessivane {

class PageRoute;

/// What the routes of the main window, the editor and the password reset page provide for the
/// account screens.
namespace AccountRoutes {

/// The six account state machines (sign-in, binding, count-down, image check, registration,
/// reset), each made on first use with the application's `ClientRepository` and ended with
/// `route`.
TESSIVANE_EXPORT void provideAccountBlocs(PageRoute *route);
/// As above, with other hooks (tests: their notices and clock).
TESSIVANE_EXPORT void provideAccountBlocs(PageRoute *route, const AccountHooks &hooks);

/// The account page's and the feedback dialog's state machines of the main window, each made on
/// first use for the user signed in then, with the application's repositories.
TESSIVANE_EXPORT void provideUserBlocs(PageRoute *route);
TESSIVANE_EXPORT void provideUserBlocs(PageRoute *route, const AccountHooks &hooks);

/// "/feedBackPage": the feedback form as a page, with a feedback state machine of its own.
/// Refused (`RouteException`) when nobody is signed in.
TESSIVANE_EXPORT void buildFeedbackRoute(PageRoute *route);

/// "/resetPassword": the reset page with its own reset, count-down and image-check state
/// machines.
TESSIVANE_EXPORT void buildResetPasswordRoute(PageRoute *route);

} // namespace AccountRoutes

} // namespace tessivane
