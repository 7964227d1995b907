#pragma once

#include <common/provider.h>
#include <common/server_consent.h>
#include <feature/sql/sql_bloc.h>

#include <memory>

namespace tessivane {

/// Provides `bloc` under `host` as the editor's route does: as the data-source state machine and
/// as the one that answers whether a label's server may be contacted.
inline void provideSqlBloc(QWidget *host, const std::shared_ptr<SqlBloc> &bloc)
{
    ProviderScope *scope = ProviderScope::of(host);
    scope->provideValue(bloc);
    scope->provideValue<ServerConsent>(bloc);
}

} // namespace tessivane
