#include "common/bloc.h"

#include <log_util/log_util.h>

namespace tessivane {

void BlocBase::close()
{
    m_closed = true;
}

void BlocBase::handlerFailed(const QObject *bloc, const char *what)
{
    Q_UNUSED(bloc)
    LogUtil::d(lcApp(), QStringLiteral("bloc handler -> ") + QString::fromUtf8(what));
}

} // namespace tessivane
