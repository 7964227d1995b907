/*
 * Tests the one-second count-down used after a code is sent. It reports the seconds left from one
 * below the start down to zero, keeps itself alive until it runs out, and can forward ticks to the
 * CounterBloc provided above a widget. ManualClock replaces the timer so ticks are stepped by
 * hand, and one test uses the real event-loop clock instead.
 */
#include "feature/account/code/countdown_timer.h"
#include "feature/account/code/counter_bloc.h"
#include "manual_clock.h"

#include <common/provider.h>

#include <QTest>
#include <QWidget>

using namespace tessivane;
using namespace tessivane::test;

class CountdownTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countsFiftyNineToZeroThenStops()
    {
        test::ManualClock clock;
        QList<int> reported;
        std::weak_ptr<CountdownTimer> weak;
        {
            // The strong pointer is dropped at the end of this block, leaving only the weak one.
            auto timer = CountdownTimer::startNew(60, [&](int s) { reported.append(s); },
                                                  clock.factory());
            weak = timer;
        }
        // Nobody holds the count-down but itself.
        QVERIFY(!weak.expired());
        clock.tick(60);
        QList<int> expected;
        for (int s = 59; s >= 0; --s) {
            expected.append(s);
        }
        QCOMPARE(reported, expected);
        // After 60 ticks the clock still runs: reaching zero does not stop it, the next tick does.
        QCOMPARE(clock.running(), 1);
        clock.tick();                 // the 61st tick stops it
        QCOMPARE(reported.size(), 60);
        QCOMPARE(clock.running(), 0);
        QTRY_VERIFY(weak.expired());  // and it lets go of itself
        clock.tick(5);
        QCOMPARE(reported.size(), 60);
    }

    void stopEndsTheTicks()
    {
        test::ManualClock clock;
        QList<int> reported;
        auto timer = CountdownTimer::startNew(60, [&](int s) { reported.append(s); }, clock.factory());
        clock.tick(3);
        timer->stop();
        QVERIFY(!timer->isActive());
        clock.tick(3);
        QCOMPARE(reported, (QList<int>{59, 58, 57}));
    }

    void eventLoopClockTicksOncePerSecond()
    {
        QList<int> reported;
        auto timer = CountdownTimer::startNew(2, [&](int s) { reported.append(s); });
        // The real clock ticks once a second, so two ticks take about 2 s, within the 5 s allowed.
        QTRY_COMPARE_WITH_TIMEOUT(reported, (QList<int>{1, 0}), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive(), 5000);
    }

    // Ticks reach the counter of the view that asked for the code while it is open; once it
    // has closed they go nowhere, and the count-down still runs out.
    void ticksFollowTheSendingView()
    {
        test::ManualClock clock;
        QWidget route;
        // The counter is provided on the route, the dialog's parent, and countdownTo(dialog) is
        // expected to reach it through the dialog.
        ProviderScope::attach(&route)->provide<CounterBloc>([] { return makeBloc<CounterBloc>(); });
        auto *dialog = new QWidget(&route);
        auto timer = CountdownTimer::startNew(60, countdownTo(dialog), clock.factory());
        clock.tick(2);
        CounterBloc &counter = read<CounterBloc>(&route);
        // Two ticks from 60 leave 58.
        QCOMPARE(counter.state(), 58);
        delete dialog;
        clock.tick(2);
        // With the dialog deleted, further ticks leave the counter at 58.
        QCOMPARE(counter.state(), 58);
        clock.tick(60);
        QVERIFY(!timer->isActive());
    }
};

QTEST_MAIN(CountdownTest)
#include "tst_countdown.moc"
