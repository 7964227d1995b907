/*
 * Tests the re-emitting stream controller. Listening to it replays the kept value at once, while
 * added values reach listeners only after the event loop runs. A stream taken from it starts from
 * the value kept when it was taken and gives that value only to its first listener. Once the
 * stream's last listener cancels, the stream stays closed while the controller keeps serving
 * others.
 */
#include <zuno_protocol_handler/communicator/z_stream_controller_re_emit.h>

#include <QTest>

using namespace zuno::protocol;

namespace {

// Runs the loop long enough for values that hop through a wrapping stream.
void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
    }
}

// Cancels on scope exit, so a failed check cannot leave a callback on a dead list.
struct Scoped
{
    StreamSubscription subscription;
    ~Scoped() { subscription.cancel(); }
};

} // namespace

class ZStreamControllerReEmitTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listenReplaysTheKeptValueAtOnce()
    {
        ZStreamControllerReEmit<int> holder(7);
        QList<int> seen;
        Scoped sub{holder.listen([&seen](const int &v) { seen << v; })};
        // The kept value arrives during listen itself, with no pass of the event loop.
        QCOMPARE(seen, QList<int>{7});
        sub.subscription.cancel();
    }

    void laterValuesArriveAfterTheStepInOrder()
    {
        ZStreamControllerReEmit<int> holder(0);
        QList<int> seen;
        Scoped sub{holder.listen([&seen](const int &v) { seen << v; })};
        holder.add(1);
        holder.add(2);
        QCOMPARE(holder.value(), 2);
        // value() changes at once, but delivery waits for the loop.
        QCOMPARE(seen, QList<int>{0});
        settle();
        QCOMPARE(seen, (QList<int>{0, 1, 2}));
        sub.subscription.cancel();
        holder.add(3);
        settle();
        // Nothing reaches a cancelled listener.
        QCOMPARE(seen, (QList<int>{0, 1, 2}));
    }

    void streamStartsWithTheValueKeptWhenItWasTaken()
    {
        ZStreamControllerReEmit<int> holder(0);
        auto stream = holder.stream();
        holder.add(1);
        settle();
        QList<int> seen;
        Scoped sub{stream->listen([&seen](const int &v) { seen << v; })};
        settle();
        // The value added after the stream was taken is not replayed; only the value kept at that
        // moment is.
        QCOMPARE(seen, QList<int>{0});
        holder.add(2);
        settle();
        QCOMPARE(seen, (QList<int>{0, 2}));
        sub.subscription.cancel();
    }

    void secondListenerGetsOnlyLaterValues()
    {
        ZStreamControllerReEmit<int> holder(0);
        auto stream = holder.stream();
        QList<int> first;
        QList<int> second;
        Scoped a{stream->listen([&first](const int &v) { first << v; })};
        settle();
        Scoped b{stream->listen([&second](const int &v) { second << v; })};
        holder.add(5);
        settle();
        QCOMPARE(first, (QList<int>{0, 5}));
        // The second listener joined after the replay, so it sees only 5.
        QCOMPARE(second, QList<int>{5});
        a.subscription.cancel();
        b.subscription.cancel();
    }

    void cancellingTheOnlyListenerClosesThatStreamOnly()
    {
        ZStreamControllerReEmit<int> holder(0);
        auto stream = holder.stream();
        Scoped sub{stream->listen([](const int &) {})};
        settle();
        sub.subscription.cancel();
        QVERIFY(stream->isClosed());

        QList<int> late;
        bool ended = false;
        Scoped again{
            stream->listen([&late](const int &v) { late << v; }, [&ended] { ended = true; })};
        QList<int> direct;
        Scoped viaHolder{holder.listen([&direct](const int &v) { direct << v; })};
        QList<int> fresh;
        Scoped freshSub{holder.stream()->listen([&fresh](const int &v) { fresh << v; })};
        holder.add(9);
        settle();
        // Listening to a closed stream ends at once and delivers nothing, while direct listeners
        // and a new stream still get the kept value and the next one.
        QVERIFY(ended);
        QVERIFY(late.isEmpty());
        QCOMPARE(direct, (QList<int>{0, 9}));
        QCOMPARE(fresh, (QList<int>{0, 9}));
        viaHolder.subscription.cancel();
        freshSub.subscription.cancel();
    }
};

QTEST_GUILESS_MAIN(ZStreamControllerReEmitTest)
#include "tst_z_stream_controller_re_emit.moc"
