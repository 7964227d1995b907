#include "common/bloc.h"
#include "common/navigator.h"
#include "common/provider.h"

#include <QLabel>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace tessivane;

namespace {

struct PageState
{
    int value = 0;
};
struct Touch
{};
class PageBloc final : public Bloc<PageBloc, std::variant<Touch>, PageState>
{
public:
    PageBloc()
        : Bloc(PageState{})
    {}
    QCoro::Task<> on(const Touch &)
    {
        emitState({state().value + 1});
        co_return;
    }
};

struct EditorArgument
{
    QString name;
};

/// A small route table: "/home" and "/editor" (which needs an EditorArgument).
PageRoute *routes(const QString &name, const std::any &arguments, QWidget *parent)
{
    if (name == "/home") {
        auto *route = new PageRoute(name, parent);
        route->scope()->provide<PageBloc>([] { return makeBloc<PageBloc>(); });
        route->setPage(new QLabel("home"));
        return route;
    }
    if (name == "/editor") {
        const auto argument = std::any_cast<EditorArgument>(arguments);
        auto *route = new PageRoute(name, parent);
        route->scope()->provide<PageBloc>([] { return makeBloc<PageBloc>(); });
        route->setPage(new QLabel(argument.name));
        return route;
    }
    return nullptr;
}

class Watcher : public RouteAware
{
public:
    int pushedNext = 0;
    int poppedNext = 0;
    void didPushNext() override { ++pushedNext; }
    void didPopNext() override { ++poppedNext; }
};

} // namespace

class NavigatorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Navigator::setAnimationsEnabled(false); }

    void namesAreExactAndArgumentsChecked()
    {
        RouteObserver observer;
        Navigator navigator(routes, &observer);
        navigator.pushRoute("/home");
        QVERIFY_THROWS_EXCEPTION(RouteException, navigator.pushRoute("/Home"));
        QVERIFY_THROWS_EXCEPTION(RouteException, navigator.pushRoute("/editor"));
        QVERIFY_THROWS_EXCEPTION(RouteException, navigator.pushRoute("/editor", QString("x")));
        QCOMPARE(navigator.routes().size(), 1);
        navigator.pushRoute("/editor", EditorArgument{"label"});
        QCOMPARE(qobject_cast<QLabel *>(navigator.currentContext())->text(), "label");
    }

    void twoPushesGiveTwoStateMachines()
    {
        RouteObserver observer;
        Navigator navigator(routes, &observer);
        navigator.pushRoute("/home");
        PageRoute *first = navigator.pushRoute("/editor", EditorArgument{"a"});
        PageRoute *second = navigator.pushRoute("/editor", EditorArgument{"b"});
        read<PageBloc>(first->page()).add(Touch{});
        QCOMPARE(read<PageBloc>(first->page()).state().value, 1);
        QCOMPARE(read<PageBloc>(second->page()).state().value, 0);
    }

    void popGivesTheResultAndUncoversTheRouteBelow()
    {
        RouteObserver observer;
        Navigator navigator(routes, &observer);
        PageRoute *home = navigator.pushRoute("/home");
        Watcher watcher;
        observer.subscribe(&watcher, home);

        QCoro::Task<QVariant> editor = navigator.push("/editor", EditorArgument{"e"});
        QCOMPARE(watcher.pushedNext, 1);
        std::weak_ptr<PageBloc> bloc = readShared<PageBloc>(navigator.currentContext());
        navigator.pop(42);
        QCOMPARE(QCoro::waitFor(editor), QVariant(42));
        QCOMPARE(watcher.poppedNext, 1);
        QCOMPARE(navigator.currentRoute(), home);
        // The popped route's state machine ends with it.
        QTRY_VERIFY(bloc.expired());
        // The last route is never popped.
        navigator.pop();
        QCOMPARE(navigator.currentRoute(), home);
        observer.unsubscribe(&watcher);
    }

    // Routes above the named one close, each without a result; a name that is not open stops
    // at the last route.
    void popUntil_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("home below two editors") << "/home" << QStringList{"/home"};
        QTest::newRow("already on top") << "/editor" << QStringList{"/home", "/editor", "/editor"};
        QTest::newRow("not open") << "/portal" << QStringList{"/home"};
    }
    void popUntil()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, left);
        RouteObserver observer;
        Navigator navigator(routes, &observer);
        navigator.pushRoute("/home");
        QCoro::Task<QVariant> first = navigator.push("/editor", EditorArgument{"a"});
        QCoro::Task<QVariant> second = navigator.push("/editor", EditorArgument{"b"});
        navigator.popUntil(name);
        QStringList names;
        for (PageRoute *route : navigator.routes()) {
            names.append(route->name());
        }
        QCOMPARE(names, left);
        if (left.size() == 1) {
            QCOMPARE(QCoro::waitFor(first), QVariant());
            QCOMPARE(QCoro::waitFor(second), QVariant());
        }
    }

    void replacementClosesTheOldRoute()
    {
        RouteObserver observer;
        Navigator navigator(routes, &observer);
        navigator.pushRoute("/home");
        std::shared_ptr<PageBloc> old = readShared<PageBloc>(navigator.currentContext());
        navigator.pushReplacement("/home");
        QCOMPARE(navigator.routes().size(), 1);
        QVERIFY(old->isClosed());
        QVERIFY(readShared<PageBloc>(navigator.currentContext()) != old);
    }

    void unknownPushFails()
    {
        RouteObserver observer;
        Navigator navigator(routes, &observer);
        QVERIFY_THROWS_EXCEPTION(RouteException, navigator.push("/nowhere"));
        QVERIFY(navigator.routes().isEmpty());
    }
};

QTEST_MAIN(NavigatorTest)
#include "tst_navigator.moc"
