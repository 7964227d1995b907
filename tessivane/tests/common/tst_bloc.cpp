/*
 * Tests the Bloc state machine and the ProviderScope lookups used with it, through a CounterBloc
 * that handles four kinds of event. Events go in through add() on the bloc, or through
 * send(widget), which finds the bloc provided by the nearest scope above that widget. A handler is
 * a coroutine that builds a new state from state() and passes it to emitState(). Listeners are
 * tied to a QObject context and get the previous and current state. The tests cover how handlers
 * are ordered and can overlap, handler exceptions, closing, listener lifetime, lazy creation of
 * provided objects, and handlers that are still waiting when their route goes away.
 */
#include "common/base_bloc_event.h"
#include "common/bloc.h"
#include "common/provider.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <variant>

using namespace tessivane;
using namespace std::chrono_literals;

namespace {

class CounterBloc;

// Naming CounterBloc as the event's bloc is what lets send(widget) in the tests below reach the
// CounterBloc provided above that widget.
struct AddEvent : BaseBlocEvent<CounterBloc, AddEvent>
{
    int amount = 1;
};
struct SlowAddEvent : BaseBlocEvent<CounterBloc, SlowAddEvent>
{
    // This is how long the handler waits before it reads the state. The default of zero still
    // suspends the handler once on a single-shot timer.
    std::chrono::milliseconds delay{};
    int amount = 1;
};
struct FailEvent : BaseBlocEvent<CounterBloc, FailEvent>
{};
/// Waits for the adapter to turn on, which may never happen.
struct WaitForAdapterEvent : BaseBlocEvent<CounterBloc, WaitForAdapterEvent>
{};

/// Stands in for a device the state machine waits on.
class Adapter : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void poweredOn();
};

struct CounterState
{
    int value = 0;
    QStringList log;
    friend bool operator==(const CounterState &, const CounterState &) = default;
};

using CounterEvent = std::variant<AddEvent, SlowAddEvent, FailEvent, WaitForAdapterEvent>;

// There is one on() overload for each alternative of CounterEvent. Each is a QCoro task, so a
// handler may suspend while later events start.
class CounterBloc final : public Bloc<CounterBloc, CounterEvent, CounterState>
{
public:
    CounterBloc()
        : Bloc(CounterState{})
    {}
    explicit CounterBloc(Adapter *adapter)
        : Bloc(CounterState{})
        , m_adapter(adapter)
    {}

    QCoro::Task<> on(const AddEvent &event)
    {
        // The handler never suspends, so the new state is already emitted when add() returns. The
        // test at 559 sees value 1 straight after the add.
        CounterState next = state();
        next.value += event.amount;
        next.log << QStringLiteral("add %1").arg(event.amount);
        emitState(next);
        co_return;
    }

    QCoro::Task<> on(const SlowAddEvent &event)
    {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(event.delay);
        co_await timer;
        // Built from the state current after the wait, not the one at arrival.
        CounterState next = state();
        next.value += event.amount;
        next.log << QStringLiteral("slow %1").arg(event.amount);
        emitState(next);
    }

    QCoro::Task<> on(const FailEvent &)
    {
        // The throw happens inside the coroutine body. failingHandlerDoesNotReachTheSender shows
        // that add() does not pass it on to its caller, and the next event is still handled.
        throw std::runtime_error("boom");
        co_return;
    }

    QCoro::Task<> on(const WaitForAdapterEvent &)
    {
        // Per the data rows at 673–675: the wait yields true when poweredOn fires and false when
        // the adapter is destroyed. When the route closes, the handler ends without going on to
        // emitState.
        const bool on = co_await waitUnlessClosed(m_adapter.data(), &Adapter::poweredOn);
        // Emitted either way: once closed, the state goes nowhere and reaches no screen.
        CounterState next = state();
        next.log << (on ? QStringLiteral("adapter on") : QStringLiteral("stopped waiting"));
        emitState(next);
    }

private:
    // QPointer reads as null once the adapter is deleted, instead of leaving a dangling pointer
    // for waitUnlessClosed.
    QPointer<Adapter> m_adapter;
};

struct Repository
{
    int id = 0;
};

} // namespace

class BlocTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Trace: the slow add of 10 suspends for 50 ms, and the add of 1 runs at once, giving 0→1.
    // When the timer fires, the slow handler reads the current state 1 and emits 11. The listener
    // therefore sees the pairs (0,1) then (1,11).
    void handlersStartInArrivalOrderAndOverlap()
    {
        auto bloc = makeBloc<CounterBloc>();
        QObject context;
        QList<QPair<int, int>> seen;
        bloc->listen(&context, [&](const CounterState &prev, const CounterState &cur) {
            seen.append({prev.value, cur.value});
        });
        bloc->add(SlowAddEvent{.delay = 50ms, .amount = 10});
        bloc->add(AddEvent{.amount = 1});
        // The quick event is not held back by the waiting one.
        QCOMPARE(bloc->state().value, 1);
        QTRY_COMPARE(bloc->state().value, 11);
        QCOMPARE(bloc->state().log, (QStringList{"add 1", "slow 10"}));
        QCOMPARE(seen, (QList<QPair<int, int>>{{0, 1}, {1, 11}}));
    }

    void failingHandlerDoesNotReachTheSender()
    {
        // FailEvent throws and leaves the state alone. The AddEvent sent after it still brings the
        // value from 0 to 1.
        auto bloc = makeBloc<CounterBloc>();
        bloc->add(FailEvent{});
        bloc->add(AddEvent{});
        QCOMPARE(bloc->state().value, 1);
    }

    void closedBlocDropsStatesAndEvents()
    {
        // The slow handler resumes after close(), so its emit of 5 is dropped. The AddEvent sent
        // after close() is not handled at all. Waiting 60 ms, well past the 20 ms delay, leaves
        // the value at 0.
        auto bloc = makeBloc<CounterBloc>();
        bloc->add(SlowAddEvent{.delay = 20ms, .amount = 5});
        bloc->close();
        bloc->add(AddEvent{});
        QTest::qWait(60);
        QCOMPARE(bloc->state().value, 0);
    }

    void listenerEndsWithItsContext()
    {
        auto bloc = makeBloc<CounterBloc>();
        int calls = 0;
        {
            // The listener lives only as long as this context. Only the first add reaches it, so
            // calls ends at 1.
            QObject context;
            bloc->listen(&context, [&](const CounterState &, const CounterState &) { ++calls; });
            bloc->add(AddEvent{});
        }
        bloc->add(AddEvent{});
        QCOMPARE(calls, 1);
    }

    // A view that an earlier listener of the same state deletes (a panel replaced by another)
    // is not called with that state.
    void listenerOfAContextDeletedByAnEarlierListenerIsSkipped()
    {
        auto bloc = makeBloc<CounterBloc>();
        auto *replaced = new QObject;
        QObject keeper;
        int laterCalls = 0;
        bloc->listen(&keeper, [&](const CounterState &, const CounterState &) {
            // The first listener deletes the second listener's context during this same state
            // change. The second listener must then be skipped rather than called on a freed
            // object.
            delete std::exchange(replaced, nullptr);
        });
        bloc->listen(replaced, [&](const CounterState &, const CounterState &) { ++laterCalls; });
        bloc->add(AddEvent{});
        QCOMPARE(bloc->state().value, 1);
        QCOMPARE(laterCalls, 0);
    }

    void lookupsWalkUpTheViewTreeAndCreateOnFirstUse()
    {
        QWidget root;
        ProviderScope *rootScope = ProviderScope::attach(&root);
        int made = 0;
        // The factory runs lazily, and only once for the scope. made is 0 before any read, and 1
        // after reads from both leaf and root, which return the same object.
        rootScope->provide<Repository>([&] {
            ++made;
            return std::make_shared<Repository>(Repository{.id = 7});
        });
        auto *route = new QWidget(&root);
        ProviderScope::attach(route)->provide<CounterBloc>([] { return makeBloc<CounterBloc>(); });
        auto *page = new QWidget(route);
        auto *leaf = new QWidget(page);

        QCOMPARE(made, 0);
        QCOMPARE(read<Repository>(leaf).id, 7);
        QCOMPARE(&read<Repository>(leaf), &read<Repository>(&root));
        QCOMPARE(made, 1);

        // A dialog opened from the page shares the route's state machine.
        QDialog dialog(page);
        // The dialog is a child of page, so send walks up page → route and reaches the route's
        // CounterBloc.
        AddEvent{.amount = 3}.send(&dialog);
        QCOMPARE(read<CounterBloc>(leaf).state().value, 3);

        // Nothing above the root provides the route's state machine.
        QVERIFY_THROWS_EXCEPTION(ProviderNotFoundException, read<CounterBloc>(&root));
        QVERIFY_THROWS_EXCEPTION(ProviderNotFoundException, AddEvent{}.send(&root));
    }

    void sameTypeInTwoRoutesGivesTwoInstances()
    {
        QWidget root;
        auto *first = new QWidget(&root);
        auto *second = new QWidget(&root);
        for (QWidget *route : {first, second}) {
            // Each route gets its own scope and runs its own factory. An event sent to one route
            // leaves the other route's counter at 0.
            ProviderScope::attach(route)->provide<CounterBloc>([] { return makeBloc<CounterBloc>(); });
        }
        AddEvent{}.send(first);
        QCOMPARE(read<CounterBloc>(first).state().value, 1);
        QCOMPARE(read<CounterBloc>(second).state().value, 0);
    }

    void closingARouteClosesItsBlocsAndWaitingHandlersEndSafely()
    {
        QWidget root;
        auto *route = new QWidget(&root);
        ProviderScope::attach(route)->provide<CounterBloc>([] { return makeBloc<CounterBloc>(); });
        // Only a weak_ptr is kept here, so the test itself does not extend the bloc's life and can
        // watch when it is freed.
        std::weak_ptr<CounterBloc> weak = readShared<CounterBloc>(route);
        SlowAddEvent{.delay = 30ms}.send(route);
        // Deleting the route closes its bloc. The suspended slow handler still holds the bloc
        // until its timer ends, and then it is freed.
        delete route;
        // The waiting handler keeps its state machine alive, closed, until it ends.
        QVERIFY(!weak.expired());
        QVERIFY(weak.lock()->isClosed());
        QTRY_VERIFY(weak.expired());
    }

    void aHandlerWaitingOnSomethingEndlessStopsWhenItsScreenGoes_data()
    {
        // ending picks how the wait finishes; log is the state log expected once it has.
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("the adapter turns on") << "signal" << QStringList{"adapter on"};
        QTest::newRow("the screen closes") << "close" << QStringList{};
        QTest::newRow("the adapter goes away") << "sender gone" << QStringList{"stopped waiting"};
    }
    void aHandlerWaitingOnSomethingEndlessStopsWhenItsScreenGoes()
    {
        QFETCH(QString, ending);
        QFETCH(QStringList, log);
        auto adapter = std::make_unique<Adapter>();
        QWidget root;
        auto *route = new QWidget(&root);
        ProviderScope::attach(route)->provide<CounterBloc>(
            [&adapter] { return makeBloc<CounterBloc>(adapter.get()); });
        // The screen shows every state in a label of its own.
        auto *label = new QLabel(route);
        // The listener is tied to the label, which is a child of the route, so it goes away when
        // the route is deleted.
        read<CounterBloc>(label).listen(label, [label](const CounterState &, const CounterState &current) {
            label->setText(current.log.join(u','));
        });
        std::weak_ptr<CounterBloc> weak = readShared<CounterBloc>(route);
        WaitForAdapterEvent{}.send(label);
        // 30 ms pass without poweredOn, so the handler must still be suspended and nothing has
        // been emitted yet.
        QTest::qWait(30);
        QVERIFY(weak.lock()->state().log.isEmpty()); // still waiting

        if (ending == u"signal") {
            Q_EMIT adapter->poweredOn();
            QTRY_COMPARE(label->text(), log.join(u','));
            QCOMPARE(weak.lock()->state().log, log);
            return;
        }
        if (ending == u"sender gone") {
            // Destroying the adapter ends the wait with false, so the handler logs "stopped
            // waiting" even though no signal came.
            adapter.reset();
            QTRY_COMPARE(weak.lock()->state().log, log);
            return;
        }
        // The route closes with the label: the handler ends at once, without reaching the label
        // (a touch of the freed label would stop this test under the address sanitizer), and
        // the state machine is freed.
        delete route;
        // The one-second limit bounds how long the closed handler may keep the bloc alive after
        // its route is gone.
        QTRY_VERIFY_WITH_TIMEOUT(weak.expired(), 1000);
    }
};

QTEST_MAIN(BlocTest)
#include "tst_bloc.moc"
