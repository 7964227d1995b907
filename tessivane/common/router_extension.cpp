/*
 * Forwards the screens' navigation calls to the navigator found for a widget. Pop and replacement
 * do nothing when no navigator is found. Push throws RouteException instead, so the caller
 * awaiting it sees the failure.
 */
#include "common/router_extension.h"

#include "common/navigator.h"

namespace tessivane {

void RouterHolder::pop(const QWidget *context, const QVariant &result)
{
    if (Navigator *navigator = navigatorOf(context)) {
        navigator->pop(result);
    }
}

QCoro::Task<QVariant> RouterExtension::push(const QWidget *context,
                                            const QString &name,
                                            const std::any &arguments)
{
    Navigator *navigator = navigatorOf(context);
    if (navigator == nullptr) {
        throw RouteException(QStringLiteral("No navigator for route ") + name);
    }
    // The navigator's own task is returned, so awaiting it ends with the pushed route's result.
    return navigator->push(name, arguments);
}

void RouterExtension::pushReplacement(const QWidget *context)
{
    if (Navigator *navigator = navigatorOf(context)) {
        navigator->pushReplacement(QStringLiteral("/portal"));
    }
}

} // namespace tessivane
