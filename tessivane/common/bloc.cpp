/*
 * close flags the state machine and emits closed only on its first call; handler errors go to the
 * uncaught-error hook.
 */
#include "common/bloc.h"

#include "common/error_hooks.h"

namespace tessivane {

void BlocBase::close()
{
    if (m_closed) {
        return;
    }
    m_closed = true;
    Q_EMIT closed();
}

void BlocBase::handlerFailed(const QObject *bloc, const char *what)
{
    Q_UNUSED(bloc)
    ErrorHooks::uncaughtError(QString::fromUtf8(what));
}

} // namespace tessivane
