/*
 * Drives ZUNOProtocolHandler against a FakeCommunicator to pin down its request loop. Requests run
 * one at a time, in the order they were enqueued, with a pause between them. Answers are assembled
 * from the received-data buffer across several notifications, and failures reach the caller's
 * future without stopping the loop. Further tests check what happens to buffered bytes on a
 * timeout and on a dropped link, and how dispose releases waiting callers. The last two tests
 * cover a request's text form and its wrapping pack number.
 */
#include "fake_communicator.h"

#include <zuno_protocol_handler/core/zuno_protocol_handler.h>
#include <zuno_protocol_handler/exception/zuno_timeout_exception.h>
#include <zuno_protocol_handler/exception/zuno_un_connected_exception.h>

#include <QTest>
#include <QTimer>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <stdexcept>

using namespace std::chrono_literals;
using namespace zuno::protocol;

namespace {

// Waits for a request's future and returns its error, or null when it succeeded.
template<typename T>
std::exception_ptr failureOf(QFuture<T> future)
{
    // waitForFuture rethrows the request's error here, so keeping it as an exception_ptr lets a
    // test inspect the error after the future has finished.
    try {
        waitForFuture(future);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Turns an error into text for QCOMPARE. It gives the message when the error is an E, "<other
// exception>" for any other type and "<no exception>" for null. Tests therefore check the kind by
// looking for a leading '<'.
template<typename E>
QString messageIf(std::exception_ptr error)
{
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const E &e) {
        return QString::fromStdString(e.what());
    } catch (...) {
        return QStringLiteral("<other exception>");
    }
    return QStringLiteral("<no exception>");
}

class FailingRequest final : public BaseRequestWithoutResponse
{
public:
    // The co_return makes this a coroutine, so the throw is raised inside the task the loop awaits
    // rather than at the call itself. The test then sees whether the loop passes the error on to
    // the caller.
    QCoro::Task<QByteArray> toProtocolData() override
    {
        throw std::runtime_error("lzo compress error");
        co_return QByteArray();
    }
    QString className() const override { return QStringLiteral("FailingRequest"); }
};

// Both the disconnected-link case and the disposed-handler case report this same disconnected
// status.
const QString unconnectedText = QStringLiteral(
    "ZUNOUnConnectedException{connectionStatus:ConnectionStatus.disconnected}");

} // namespace

class ZUNOProtocolHandlerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void requestsRunOneAtATimeInOrderWithPause()
    {
        FakeCommunicator link;
        link.setStatus(ConnectionStatus::Connected);
        link.writeDelay = 20ms;
        ZUNOProtocolHandler handler(&link);
        // Enough gaps that a pause cut short now and then shows in at least one of them.
        const QByteArray names("ABCDEFGHIJKL");
        // Twelve single-byte requests are sent, and each write takes 20 ms. Only the last future
        // is awaited, because the loop serves the requests in order.
        QFuture<std::shared_ptr<const EmptyResponse>> last;
        for (char name : names) {
            last = handler.enqueue(std::make_shared<RawRequest>(QByteArray(1, name)));
        }
        waitForFuture(last);

        QCOMPARE(link.writes.size(), names.size());
        for (qsizetype i = 0; i < names.size(); ++i) {
            QCOMPARE(link.writes[i].bytes, QByteArray(1, names[i]));
        }
        for (qsizetype i = 1; i < names.size(); ++i) {
            // Never interleaved, and the loop pauses at least 50 ms between requests.
            const qint64 gap = link.writes[i].startMs - link.writes[i - 1].endMs;
            QVERIFY2(gap >= 50, qPrintable(QStringLiteral("gap %1 ms").arg(gap)));
        }
        handler.dispose();
    }

    void refusesWhenNotConnected_data()
    {
        QTest::addColumn<bool>("disposeFirst");
        QTest::newRow("link disconnected") << false;
        QTest::newRow("handler disposed") << true;
    }

    void refusesWhenNotConnected()
    {
        QFETCH(bool, disposeFirst);
        FakeCommunicator link;
        link.setStatus(disposeFirst ? ConnectionStatus::Connected : ConnectionStatus::Disconnected);
        ZUNOProtocolHandler handler(&link);
        if (disposeFirst) {
            handler.dispose();
        }
        auto future = handler.enqueue(std::make_shared<RawRequest>("A"));
        QVERIFY(future.isFinished()); // at once, not after a loop pass
        const auto error = failureOf(future);
        QCOMPARE(messageIf<ZUNOUnConnectedException>(error), unconnectedText);
        // The wait gives the loop time to run a pass, which shows that the refused request was
        // never queued.
        QTest::qWait(120);
        QVERIFY(link.writes.isEmpty());
    }

    void answerSplitOverTwoNotifications()
    {
        FakeCommunicator link;
        link.setStatus(ConnectionStatus::Connected);
        ZUNOProtocolHandler handler(&link);
        // The link answers the write with one byte at once and the second byte 130 ms later. The
        // BytesRequest wants two bytes, so the loop has to keep reading the buffer until both have
        // arrived.
        link.onWrite = [&link](const QByteArray &) {
            link.receive("x");
            QTimer::singleShot(130, &link, [&link] { link.receive("y"); });
        };
        auto future = handler.enqueue(std::make_shared<BytesRequest>("?", 2));
        const auto response = waitForFuture(future);
        QCOMPARE(response->bytes, QByteArray("xy"));
        handler.dispose();
    }

    void timeoutClearsTheWaitingAnswer()
    {
        FakeCommunicator link;
        link.setStatus(ConnectionStatus::Connected);
        // The handler is built with short timings so that the unanswered first request fails with
        // ZUNOTimeoutException within the test.
        ZUNOProtocolHandler handler(&link, {50ms, 300ms});
        auto first = handler.enqueue(std::make_shared<BytesRequest>("1", 2));
        const auto error = failureOf(first);
        QVERIFY(!messageIf<ZUNOTimeoutException>(error).startsWith(u'<'));

        // A late answer must not be swallowed by the request that gave up: it stays buffered and
        // is what the next request that waits for an answer reads.
        link.receive("late");
        // The wait lets the notification land in the buffer before the second request is enqueued.
        QTest::qWait(150);
        auto second = handler.enqueue(std::make_shared<BytesRequest>("2", 4));
        QCOMPARE(waitForFuture(second)->bytes, QByteArray("late"));
        handler.dispose();
    }

    void droppedLinkEmptiesTheBuffer()
    {
        FakeCommunicator link;
        link.setStatus(ConnectionStatus::Connected);
        ZUNOProtocolHandler handler(&link, {50ms, 300ms});
        // Bytes received before the link drops must not survive the reconnect. Otherwise the
        // five-byte request would be answered by "stale", so a timeout shows that the buffer was
        // emptied.
        link.receive("stale");
        link.setStatus(ConnectionStatus::Disconnected);
        link.setStatus(ConnectionStatus::Connected);
        QTest::qWait(20);
        auto request = handler.enqueue(std::make_shared<BytesRequest>("?", 5));
        QVERIFY(!messageIf<ZUNOTimeoutException>(failureOf(request)).startsWith(u'<'));
        handler.dispose();
    }

    void emptyPayloadIsNotWritten()
    {
        FakeCommunicator link;
        link.setStatus(ConnectionStatus::Connected);
        ZUNOProtocolHandler handler(&link);
        auto future = handler.enqueue(std::make_shared<RawRequest>(QByteArray()));
        QCOMPARE(waitForFuture(future)->toString(), QStringLiteral("EmptyResponse{}"));
        QVERIFY(link.writes.isEmpty());
        handler.dispose();
    }

    void failuresReachTheCallerAndTheLoopGoesOn_data()
    {
        QTest::addColumn<bool>("buildFails");
        QTest::addColumn<QString>("message");
        QTest::newRow("bytes cannot be built") << true << QStringLiteral("lzo compress error");
        QTest::newRow("link write fails") << false << QStringLiteral("write failed");
    }

    void failuresReachTheCallerAndTheLoopGoesOn()
    {
        QFETCH(bool, buildFails);
        QFETCH(QString, message);
        FakeCommunicator link;
        link.setStatus(ConnectionStatus::Connected);
        // In one row the fake link's write fails with "write failed". In the other, the request's
        // own toProtocolData throws before any write happens.
        link.failWrites = !buildFails;
        ZUNOProtocolHandler handler(&link);
        std::shared_ptr<AbstractRequest> failing;
        QFuture<std::shared_ptr<const EmptyResponse>> future;
        if (buildFails) {
            future = handler.enqueue(std::make_shared<FailingRequest>());
        } else {
            future = handler.enqueue(std::make_shared<RawRequest>("A"));
        }
        QCOMPARE(messageIf<std::runtime_error>(failureOf(future)), message);
        QVERIFY(link.writes.isEmpty());

        // Once writes succeed again, the next request must still be served, which shows the
        // failure did not end the loop.
        link.failWrites = false;
        auto next = handler.enqueue(std::make_shared<RawRequest>("B"));
        waitForFuture(next);
        QCOMPARE(link.writes.size(), 1);
        handler.dispose();
    }

    void disposeReleasesQueuedCallers()
    {
        FakeCommunicator link;
        link.setStatus(ConnectionStatus::Connected);
        link.writeDelay = 100ms;
        ZUNOProtocolHandler handler(&link);
        auto inFlight = handler.enqueue(std::make_shared<RawRequest>("A"));
        auto queued1 = handler.enqueue(std::make_shared<RawRequest>("B"));
        auto queued2 = handler.enqueue(std::make_shared<BytesRequest>("C", 1));
        // Waiting for the first write to start makes A the request in flight, so B and C are still
        // queued when dispose runs.
        QTRY_COMPARE(link.writesStarted, 1); // the first write (100 ms) is under way
        handler.dispose();

        // dispose disconnects the link exactly once and fails both queued requests with the
        // unconnected error, the byte-returning one included.
        QCOMPARE(link.disconnectCalls, 1);
        QCOMPARE(messageIf<ZUNOUnConnectedException>(failureOf(queued1)), unconnectedText);
        QCOMPARE(messageIf<ZUNOUnConnectedException>(failureOf(queued2)), unconnectedText);
        // The request being served runs on to its end.
        QCOMPARE(messageIf<std::exception>(failureOf(inFlight)), QStringLiteral("<no exception>"));
        QCOMPARE(link.writes.size(), 1);
    }

    void requestTextForm()
    {
        RawRequest request("A");
        // Pack numbers come from a counter that every request advances, so only the range can be
        // checked here. The text form shows maxRetries 0 and a five-second timeout.
        QVERIFY(request.packNum() >= 1 && request.packNum() <= 255);
        QCOMPARE(request.toString(),
                 QStringLiteral("RawRequest{packNum: %1, maxRetries:0, timeout:0:00:05.000000}")
                     .arg(request.packNum()));
    }

    void packNumWrapsAfter255()
    {
        const int start = RawRequest("x").packNum();
        int previous = start;
        // 300 constructions are more than 255, so the counter wraps at least once. After 255 the
        // next number is 1, so 0 never appears.
        for (int i = 0; i < 300; ++i) {
            const int current = RawRequest("x").packNum();
            QCOMPARE(current, previous == 255 ? 1 : previous + 1);
            previous = current;
        }
    }
};

QTEST_GUILESS_MAIN(ZUNOProtocolHandlerTest)
#include "tst_zuno_protocol_handler.moc"
