/*
 * Registers the account screens' state machines as factories in a route's provider scope. Each
 * factory runs on first lookup and reads the repositories and the application state from the
 * scopes above the route at that moment. The no-hooks overloads use the application's hooks. The
 * feedback and reset-password builders register what they provide and then set their page.
 */
#include "feature/account/account_routes.h"

#include "common/navigator.h"
#include "common/provider.h"
#include "feature/account/bind/account_bind_bloc.h"
#include "feature/account/code/account_sms_code_bloc.h"
#include "feature/account/code/counter_bloc.h"
#include "feature/account/login/account_login_bloc.h"
#include "feature/account/register/account_register_bloc.h"
#include "feature/account/reset/account_reset_bloc.h"
#include "feature/account/reset/account_reset_dialog.h"
#include "feature/account/user/account_user_bloc.h"
#include "feature/app/app_bloc.h"
#include "feature/account/feedback/feedback_bloc.h"
#include "feature/account/feedback/feedback_page.h"
#include "feature/account/widget/account_dialog_kit.h"
#include "model/repository/client_repository.h"
#include "model/repository/resource_repository.h"

namespace tessivane {

namespace {

// The factory keeps the route and a copy of the hooks. If no ClientRepository is provided above
// the route by the first lookup, that lookup throws ProviderNotFoundException.
template<typename B>
void provideWithRepository(PageRoute *route, const AccountHooks &hooks)
{
    route->scope()->provide<B>([route, hooks] { return makeBloc<B>(readShared<ClientRepository>(route), hooks); });
}

/// A state machine for the user signed in when it is made, with both repositories.
template<typename B>
void provideForUser(PageRoute *route, const AccountHooks &hooks)
{
    // The user is read when the machine is made, so an instance already made keeps the user who
    // was signed in at its first lookup.
    route->scope()->provide<B>([route, hooks] {
        return makeBloc<B>(read<AppBloc>(route).state().currentUser,
                           readShared<ClientRepository>(route),
                           readShared<ResourceRepository>(route),
                           hooks);
    });
}

} // namespace

void AccountRoutes::provideUserBlocs(PageRoute *route)
{
    provideUserBlocs(route, applicationAccountHooks());
}

void AccountRoutes::provideUserBlocs(PageRoute *route, const AccountHooks &hooks)
{
    provideForUser<AccountUserBloc>(route, hooks);
    // Both register into the route's scope, and a type registered again there replaces its earlier
    // slot.
    provideForUser<FeedbackBloc>(route, hooks);
}

void AccountRoutes::buildFeedbackRoute(PageRoute *route)
{
    std::shared_ptr<const ClientEntity> user;
    // read makes the AppBloc if it is provided but not yet made.
    try {
        user = read<AppBloc>(route).state().currentUser;
    } catch (const ProviderNotFoundException &) {
        // No application state above: nobody is signed in.
    }
    if (!user) {
        // Thrown before anything is provided or any page is set, so a refused route leaves its
        // scope as it was.
        throw RouteException(QStringLiteral("/feedBackPage needs a signed-in user"));
    }
    provideForUser<FeedbackBloc>(route, applicationAccountHooks());
    route->setPage(new FeedbackRoutePage(route));
}

void AccountRoutes::provideAccountBlocs(PageRoute *route)
{
    provideAccountBlocs(route, applicationAccountHooks());
}

void AccountRoutes::provideAccountBlocs(PageRoute *route, const AccountHooks &hooks)
{
    provideWithRepository<AccountLoginBloc>(route, hooks);
    provideWithRepository<AccountBindBloc>(route, hooks);
    // The counter needs neither repository nor hooks.
    route->scope()->provide<CounterBloc>([] { return makeBloc<CounterBloc>(); });
    provideWithRepository<AccountSmsCodeBloc>(route, hooks);
    provideWithRepository<AccountRegisterBloc>(route, hooks);
    provideWithRepository<AccountResetBloc>(route, hooks);
}

// The hooks are read once and shared by the three factories below.
void AccountRoutes::buildResetPasswordRoute(PageRoute *route)
{
    const AccountHooks hooks = applicationAccountHooks();
    provideWithRepository<AccountResetBloc>(route, hooks);
    // Provides only the reset, counter and SMS-code machines, a subset of what provideAccountBlocs
    // registers.
    route->scope()->provide<CounterBloc>([] { return makeBloc<CounterBloc>(); });
    provideWithRepository<AccountSmsCodeBloc>(route, hooks);
    route->setPage(new AccountResetPasswordPage(route));
}

} // namespace tessivane
