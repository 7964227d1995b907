#pragma once

#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <any>

class QWidget;

namespace tessivane {

/// Closing a route, for the screens: the route table itself is the shell's.
namespace RouterHolder {

/// Closes the current route of `context`'s navigator, ending its push with `result` (none by
/// default).
void pop(const QWidget *context, const QVariant &result = {});

} // namespace RouterHolder

/// The navigation calls screens use.
namespace RouterExtension {

/// Pushes the route `name`; ends with the route's result when it closes. Throws
/// `RouteException` at once for an unknown name or a bad argument.
QCoro::Task<QVariant> push(const QWidget *context, const QString &name, const std::any &arguments = {});

/// Replaces the current route by "/portal" (a fresh main window with fresh state machines).
void pushReplacement(const QWidget *context);

} // namespace RouterExtension

} // namespace tessivane
