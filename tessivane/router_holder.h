#pragma once

#include <QDateTime>
#include <QString>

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

} // namespace RouterHolder

} // namespace tessivane
