#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <any>

class QWidget;

namespace tessivane {

class PageRoute;

/// The application's route table: each route name gives one screen and the state machines that
/// screen and its dialogs work with (each made on first lookup, closed with the route).
namespace RouterHolder {

/// The route of `name` with its argument, made under `parent` (the navigator), or nullptr for a
/// name that is not in the table (names are compared exactly). A route whose argument has the
/// wrong type throws `RouteException`.
PageRoute *generateRoutes(const QString &name,
                          const std::any &arguments,
                          const QDateTime &startTime,
                          QWidget *parent);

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
