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
#include "feature/account/widget/account_dialog_kit.h"
#include "model/repository/client_repository.h"

namespace tessivane {

namespace {

template<typename B>
void provideWithRepository(PageRoute *route, const AccountHooks &hooks)
{
    route->scope()->provide<B>([route, hooks] { return makeBloc<B>(readShared<ClientRepository>(route), hooks); });
}

} // namespace

void AccountRoutes::provideAccountBlocs(PageRoute *route)
{
    provideAccountBlocs(route, applicationAccountHooks());
}

void AccountRoutes::provideAccountBlocs(PageRoute *route, const AccountHooks &hooks)
{
    provideWithRepository<AccountLoginBloc>(route, hooks);
    provideWithRepository<AccountBindBloc>(route, hooks);
    route->scope()->provide<CounterBloc>([] { return makeBloc<CounterBloc>(); });
    provideWithRepository<AccountSmsCodeBloc>(route, hooks);
    provideWithRepository<AccountRegisterBloc>(route, hooks);
    provideWithRepository<AccountResetBloc>(route, hooks);
}

void AccountRoutes::buildResetPasswordRoute(PageRoute *route)
{
    const AccountHooks hooks = applicationAccountHooks();
    provideWithRepository<AccountResetBloc>(route, hooks);
    route->scope()->provide<CounterBloc>([] { return makeBloc<CounterBloc>(); });
    provideWithRepository<AccountSmsCodeBloc>(route, hooks);
    route->setPage(new AccountResetPasswordPage(route));
}

} // namespace tessivane
