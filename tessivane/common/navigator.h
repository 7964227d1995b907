#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <any>
#include <functional>
#include <stdexcept>

namespace tessivane {

class ProviderScope;

/// Raised by a push the route table cannot serve (unknown name, or an argument of the wrong type).
class RouteException : public std::runtime_error
{
public:
    explicit RouteException(const QString &message);
};

/// One full page of the navigator: its screen, under a scope that provides the route's state
/// machines to the screen and to every dialog it opens. The scope (and with it the state
/// machines) ends when the route is popped or replaced.
class PageRoute final : public QWidget
{
    Q_OBJECT

public:
    explicit PageRoute(const QString &name, QWidget *parent = nullptr);

    const QString &name() const { return m_name; }
    ProviderScope *scope() const { return m_scope; }

    /// Puts the screen in place; it fills the route.
    void setPage(QWidget *page);
    QWidget *page() const { return m_page; }

Q_SIGNALS:
    /// The route was closed with `result` (invalid for none).
    void popped(const QVariant &result);

private:
    QString m_name;
    ProviderScope *m_scope;
    QWidget *m_page = nullptr;
};

/// Told when another route covers or uncovers the route it subscribed to.
class RouteAware
{
public:
    virtual ~RouteAware() = default;
    virtual void didPushNext() {}
    virtual void didPopNext() {}
};

/// Keeps, per route, who wants to hear when that route is covered or uncovered.
class RouteObserver
{
public:
    void subscribe(RouteAware *subscriber, PageRoute *route);
    void unsubscribe(RouteAware *subscriber);

    void notifyPushNext(PageRoute *covered);
    void notifyPopNext(PageRoute *uncovered);

private:
    struct Entry
    {
        RouteAware *subscriber;
        QPointer<PageRoute> route;
    };
    QList<Entry> m_entries;
};

/// A stack of page routes, built by a route generator from a route name and an argument. The top
/// route is shown; covered routes keep their screens' state. New routes slide in from the right.
class Navigator final : public QWidget
{
    Q_OBJECT

public:
    /// Makes the route of `name` with `arguments` as a child of `parent` (so its screen can look
    /// up the root's objects while it is built), or returns nullptr when the name is unknown;
    /// throws `RouteException` (or `std::bad_any_cast`) for an argument of the wrong type.
    using RouteGenerator
        = std::function<PageRoute *(const QString &name, const std::any &arguments, QWidget *parent)>;

    Navigator(RouteGenerator generator, RouteObserver *observer, QWidget *parent = nullptr);
    ~Navigator() override;

    /// Shows the route `name` on top; the task ends with the route's result when it is closed.
    /// An unknown name or a bad argument throws `RouteException` at once and leaves the stack
    /// as it was.
    QCoro::Task<QVariant> push(const QString &name, const std::any &arguments = {});
    /// As `push`, without waiting for the result; throws at once when the route cannot be made.
    PageRoute *pushRoute(const QString &name, const std::any &arguments = {});
    /// Replaces the top route by the route `name`.
    PageRoute *pushReplacement(const QString &name, const std::any &arguments = {});
    /// Closes the top route with `result` (nothing happens for the last route).
    void pop(const QVariant &result = {});
    /// Closes routes from the top, each without a result, until the route `name` is on top;
    /// stops at the last route when no route of that name is open.
    void popUntil(const QString &name);

    PageRoute *currentRoute() const;
    /// The top route's screen, or nullptr before the first route.
    QWidget *currentContext() const;
    QList<PageRoute *> routes() const;

    /// Route transitions can be switched off (tests, screenshots).
    static void setAnimationsEnabled(bool enabled);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static QCoro::Task<QVariant> resultOf(PageRoute *route);
    PageRoute *makeRoute(const QString &name, const std::any &arguments);
    void show(PageRoute *route, PageRoute *below);
    void close(PageRoute *route, const QVariant &result);

    RouteGenerator m_generator;
    RouteObserver *m_observer;
    QList<PageRoute *> m_stack;
};

/// The way to the application's navigator from code that has no view: its top route's screen
/// reaches everything provided at the root.
class GlobalNavigatorKey
{
public:
    Navigator *currentState() const { return m_navigator; }
    QWidget *currentContext() const { return m_navigator ? m_navigator->currentContext() : nullptr; }
    void attach(Navigator *navigator) { m_navigator = navigator; }

private:
    QPointer<Navigator> m_navigator;
};

/// The application's navigator key and route observer, made at first use.
GlobalNavigatorKey &globalNavigatorKey();
RouteObserver &routeObserver();

/// The navigator of the view `context` belongs to.
Navigator *navigatorOf(const QWidget *context);

} // namespace tessivane
