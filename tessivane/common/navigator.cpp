/*
 * Implements the page stack shown in one widget. A push asks the generator for a route, appends it
 * and shows it over the previous top. The route slides in when animations are on and the navigator
 * is visible. The RouteObserver is then told which route was covered. Closing a route hides it,
 * stops its scope's state machines and emits popped, which ends the task returned by push, and
 * then deletes the route later. navigatorOf and the global key let code outside the stack reach a
 * navigator.
 */
#include "common/navigator.h"

#include "common/provider.h"

#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace tessivane {

namespace {
bool &animationsEnabled()
{
    // Shared by every navigator, so setAnimationsEnabled switches transitions for all of them at
    // once.
    static bool enabled = true;
    return enabled;
}
constexpr int slideMs = 250;
} // namespace

RouteException::RouteException(const QString &message)
    : std::runtime_error(message.toStdString())
{}

PageRoute::PageRoute(const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_scope(ProviderScope::attach(this))
{
    // Zero margins let the page fill the route exactly. The auto-filled background makes the route
    // paint its own backdrop over whatever lies beneath it.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setAutoFillBackground(true);
}

void PageRoute::setPage(QWidget *page)
{
    m_page = page;
    page->setParent(this);
    layout()->addWidget(page);
}

void RouteObserver::subscribe(RouteAware *subscriber, PageRoute *route)
{
    // Duplicates are not checked: subscribing the same pair twice gets it notified twice.
    m_entries.append({subscriber, route});
}

void RouteObserver::unsubscribe(RouteAware *subscriber)
{
    // Removes every entry of this subscriber, whatever route it watched.
    m_entries.removeIf([subscriber](const Entry &e) { return e.subscriber == subscriber; });
}

void RouteObserver::notifyPushNext(PageRoute *covered)
{
    // Loops over a copy, so a subscriber that subscribes or unsubscribes inside its callback does
    // not disturb the loop. An entry whose route was deleted holds a null pointer and never
    // matches.
    const auto entries = m_entries;
    for (const Entry &e : entries) {
        if (e.route == covered) {
            e.subscriber->didPushNext();
        }
    }
}

void RouteObserver::notifyPopNext(PageRoute *uncovered)
{
    const auto entries = m_entries;
    for (const Entry &e : entries) {
        if (e.route == uncovered) {
            e.subscriber->didPopNext();
        }
    }
}

Navigator::Navigator(RouteGenerator generator, RouteObserver *observer, QWidget *parent)
    : QWidget(parent)
    , m_generator(std::move(generator))
    , m_observer(observer)
{}

Navigator::~Navigator()
{
    // Routes end from the top down, as if popped.
    while (!m_stack.isEmpty()) {
        // Routes are deleted directly, so popped is not emitted. Each route's scope is destroyed
        // with it as a child and closes its state machines then.
        PageRoute *route = m_stack.takeLast();
        delete route;
    }
}

void Navigator::setAnimationsEnabled(bool enabled)
{
    animationsEnabled() = enabled;
}

PageRoute *Navigator::makeRoute(const QString &name, const std::any &arguments)
{
    PageRoute *route = nullptr;
    try {
        // The generator gets the navigator as parent. Only std::bad_any_cast is converted here;
        // any other exception the generator throws passes through unchanged.
        route = m_generator(name, arguments, this);
    } catch (const std::bad_any_cast &) {
        throw RouteException(QStringLiteral("Wrong argument for route ") + name);
    }
    // nullptr from the generator means the name is unknown.
    if (route == nullptr) {
        throw RouteException(QStringLiteral("No route named ") + name);
    }
    return route;
}

QCoro::Task<QVariant> Navigator::push(const QString &name, const std::any &arguments)
{
    // push is not itself a coroutine, so pushRoute runs before any task exists. A RouteException
    // therefore leaves push at once, and the stack is untouched because makeRoute fails before the
    // append.
    return resultOf(pushRoute(name, arguments));
}

QCoro::Task<QVariant> Navigator::resultOf(PageRoute *route)
{
    // The value emitted with popped becomes the task's result.
    const QVariant result = co_await qCoro(route, &PageRoute::popped);
    co_return result;
}

PageRoute *Navigator::pushRoute(const QString &name, const std::any &arguments)
{
    PageRoute *route = makeRoute(name, arguments);
    // Read before the append, so it is the previous top, or nullptr on the first push; then no
    // observer is told anything.
    PageRoute *below = currentRoute();
    m_stack.append(route);
    show(route, below);
    if (below != nullptr) {
        m_observer->notifyPushNext(below);
    }
    return route;
}

PageRoute *Navigator::pushReplacement(const QString &name, const std::any &arguments)
{
    PageRoute *route = makeRoute(name, arguments);
    PageRoute *old = currentRoute();
    m_stack.append(route);
    show(route, old);
    if (old != nullptr) {
        m_stack.removeOne(old);
        // The old route is closed with an invalid result right after the new one is shown, and no
        // observer is notified. The slide's finished handler then finds the old route gone.
        close(old, QVariant());
    }
    return route;
}

void Navigator::pop(const QVariant &result)
{
    // The bottom route is never popped; with zero or one route, the call does nothing and the
    // result is dropped.
    if (m_stack.size() < 2) {
        return;
    }
    PageRoute *top = m_stack.takeLast();
    PageRoute *uncovered = m_stack.last();
    uncovered->setGeometry(rect());
    // The uncovered route was hidden when it was covered. It is shown before the top one closes,
    // so a page is visible the moment the top hides.
    uncovered->show();
    close(top, result);
    m_observer->notifyPopNext(uncovered);
}

void Navigator::popUntil(const QString &name)
{
    // With a stack of [home, list, detail], popUntil("list") pops once. An absent name pops down
    // to home. Each pop notifies the observer.
    while (m_stack.size() > 1 && m_stack.last()->name() != name) {
        pop();
    }
}

void Navigator::show(PageRoute *route, PageRoute *below)
{
    route->setParent(this);
    route->setGeometry(rect());
    route->show();
    route->raise();
    if (below == nullptr) {
        return;
    }
    // Before the window is shown, or with transitions off, the covered route is hidden at once
    // instead of after a slide.
    if (!animationsEnabled() || !isVisible()) {
        below->hide();
        return;
    }
    // The animation starts at x = width, just past the right edge. It is deleted when it stops, or
    // with the route, its parent.
    auto *slide = new QPropertyAnimation(route, "pos", route);
    slide->setDuration(slideMs);
    slide->setStartValue(QPoint(width(), 0));
    slide->setEndValue(QPoint(0, 0));
    slide->setEasingCurve(QEasingCurve::OutCubic);
    QPointer<PageRoute> covered(below);
    // If the covered route was deleted meanwhile, nothing happens. If it is on top again because
    // the new route was popped mid-slide, it stays visible.
    connect(slide, &QPropertyAnimation::finished, this, [covered, this] {
        if (covered && covered != currentRoute()) {
            covered->hide();
        }
    });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void Navigator::close(PageRoute *route, const QVariant &result)
{
    // The order is: hide, stop the state machines, emit popped (resuming whoever awaits push),
    // then delete later. The route therefore still exists while receivers of popped run.
    route->hide();
    // Its state machines stop now; they are released with the route's views.
    route->scope()->closeBlocs();
    Q_EMIT route->popped(result);
    route->deleteLater();
}

void Navigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Covered routes are resized too, so a route uncovered by a pop already has the navigator's
    // size.
    for (PageRoute *route : std::as_const(m_stack)) {
        route->setGeometry(rect());
    }
}

PageRoute *Navigator::currentRoute() const
{
    return m_stack.isEmpty() ? nullptr : m_stack.last();
}

QWidget *Navigator::currentContext() const
{
    PageRoute *route = currentRoute();
    if (route == nullptr) {
        return nullptr;
    }
    // Falls back to the route itself when no page is set, so a lookup starting here still climbs
    // through the route's scope.
    return route->page() != nullptr ? route->page() : route;
}

QList<PageRoute *> Navigator::routes() const
{
    return m_stack;
}

GlobalNavigatorKey &globalNavigatorKey()
{
    static GlobalNavigatorKey key;
    return key;
}

RouteObserver &routeObserver()
{
    static RouteObserver observer;
    return observer;
}

Navigator *navigatorOf(const QWidget *context)
{
    // Climbs through lookupParent, which follows a recorded opener before the parent widget. The
    // fallback is null when no navigator is attached or it was deleted.
    for (const QWidget *w = context; w != nullptr; w = lookupParent(w)) {
        if (auto *navigator = qobject_cast<Navigator *>(const_cast<QWidget *>(w))) {
            return navigator;
        }
    }
    return globalNavigatorKey().currentState();
}

} // namespace tessivane
