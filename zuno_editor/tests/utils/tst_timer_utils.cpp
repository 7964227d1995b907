/*
 * Tests the process-wide TimerUtils: callbacks keyed by ElementKey run in first-registration order
 * with one timestamp per tick; starts and cancels are counted per user, so clients share one
 * clock; a throwing callback is isolated. A further test checks the extents from PositionUtils.
 * Because the instance outlives each test, every test removes the keys it added and cleanup
 * cancels one start after each test.
 */
#include <zuno_editor/element/line/line_element_config.h>
#include <zuno_editor/exception/editor_exception.h>
#include <zuno_editor/utils/position_utils.h>
#include <zuno_editor/utils/timer_utils.h>

#include <QDateTime>
#include <QTest>

using namespace zuno::editor;

class TimerUtilsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function and balances the one start that each test leaves behind.
    void cleanup() { TimerUtils::instance().cancelTimer(); }

    // Functions run in first-registration order, all with the same milliseconds.
    void tickOrder()
    {
        TimerUtils &ticker = TimerUtils::instance();
        ticker.startTimer();
        const ElementKey a = ElementKey::create();
        const ElementKey b = ElementKey::create();
        QList<QPair<QString, qint64>> calls;
        // A second registration under key a replaces the first callback ("old A" never runs) but
        // keeps a's original place ahead of b, so only two callbacks remain.
        ticker.addTimerCallback(a, [&](qint64 ms) { calls.append({QStringLiteral("old A"), ms}); });
        ticker.addTimerCallback(b, [&](qint64 ms) { calls.append({QStringLiteral("B"), ms}); });
        ticker.addTimerCallback(a, [&](qint64 ms) { calls.append({QStringLiteral("A"), ms}); });
        // Removing a key that was never registered changes nothing.
        ticker.removeTimerCallback(ElementKey::create());
        QCOMPARE(ticker.callbackCount(), 2);

        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        // Waits up to 3000 ms for the first real tick. Both callbacks then get the same epoch
        // milliseconds, and that time is not earlier than before.
        QTRY_COMPARE_WITH_TIMEOUT(calls.size(), 2, 3000);
        QCOMPARE(calls.at(0).first, QStringLiteral("A"));
        QCOMPARE(calls.at(1).first, QStringLiteral("B"));
        QCOMPARE(calls.at(0).second, calls.at(1).second);
        QVERIFY(calls.at(0).second >= before);

        ticker.removeTimerCallback(a);
        // After a is removed, the next tick runs only B.
        QTRY_COMPARE_WITH_TIMEOUT(calls.size(), 3, 3000);
        QCOMPARE(calls.at(2).first, QStringLiteral("B"));
        ticker.removeTimerCallback(b);
    }

    // Two canvases share the clock: closing one keeps the other's dates ticking, and neither
    // start nor cancel drops a registration that its owner still holds.
    void usersShareTheClock()
    {
        TimerUtils &ticker = TimerUtils::instance();
        const ElementKey key = ElementKey::create();
        // A callback registered before the clock starts is kept.
        ticker.addTimerCallback(key, [](qint64) {});
        ticker.startTimer();
        // Two starts are two users. The first cancel leaves the clock running, the second stops
        // it, and a third cancel leaves the user count at zero without going lower.
        ticker.startTimer();
        QCOMPARE(ticker.callbackCount(), 1);
        ticker.cancelTimer();
        QVERIFY(ticker.isRunning());
        QCOMPARE(ticker.callbackCount(), 1);
        ticker.cancelTimer();
        QVERIFY(!ticker.isRunning());
        ticker.cancelTimer();
        QCOMPARE(ticker.userCount(), 0);
        // Stopping did not drop the registration: the restarted clock still holds one callback.
        ticker.startTimer();
        QVERIFY(ticker.isRunning());
        QCOMPARE(ticker.callbackCount(), 1);
        ticker.removeTimerCallback(key);
    }

    // A function that throws (a date pushed past the calendar) is skipped; the rest still run.
    void throwingCallbackDoesNotStopOthers()
    {
        TimerUtils &ticker = TimerUtils::instance();
        const ElementKey bad = ElementKey::create();
        const ElementKey good = ElementKey::create();
        int calls = 0;
        ticker.addTimerCallback(bad, [](qint64) { throw RangeError(QStringLiteral("Time out of range")); });
        ticker.addTimerCallback(good, [&](qint64) { ++calls; });
        // tickNow runs the callbacks at once, without waiting for the timer. calls == 1 shows that
        // good ran although bad threw first.
        ticker.tickNow();
        QCOMPARE(calls, 1);
        ticker.removeTimerCallback(bad);
        ticker.removeTimerCallback(good);
    }

    void extents()
    {
        auto view = [](double x, double y, double w, double h) {
            auto line = std::make_shared<LineElementConfig>();
            line->x = x;
            line->y = y;
            line->width = w;
            line->height = h;
            return line->toElementWidget();
        };
        // Max x is the larger right edge, max(10 + 30, 50 + 5) = 55. Max y is max(5 + 2, -3 + 4) =
        // 7.
        const QList<ElementWidgetPtr> views{view(10, 5, 30, 2), view(50, -3, 5, 4)};
        QCOMPARE(PositionUtils::getMinX(views), 10.0);
        QCOMPARE(PositionUtils::getMaxX(views), 55.0);
        QCOMPARE(PositionUtils::getMinY(views), -3.0);
        QCOMPARE(PositionUtils::getMaxY(views), 7.0);
        // An empty list has no extent and throws StateError instead of returning a value.
        QVERIFY_THROWS_EXCEPTION(StateError, PositionUtils::getMinX({}));
    }
};

// QTEST_MAIN rather than the GUI-less variant gives the test the application object that the
// element widgets above use.
QTEST_MAIN(TimerUtilsTest)
#include "tst_timer_utils.moc"
