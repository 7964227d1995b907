/*
 * Exercises BleCommunicator over a FakeGattTransport that simulates the printer's GATT side. A Rig
 * builds the link and answers the enabling of FF03 notifications with flow-control messages, and
 * outcome runs a task to its end and names its result. Connect waits for both a credit message and
 * a chunk size on FF03 and looks up FF01, FF02 and FF03 in the FF00 service. Sends split data into
 * chunks of the agreed size, one write per credit, and FF01 values go to receivers in order. A
 * lost, released or disposed link fails pending work and stops notifications.
 */
#include "fake_communicator.h"
#include "fake_gatt_transport.h"
// Declares zuno::protocol::testing, which every test of this folder opens.
#include "print_job_decoder.h"

#include <zuno_protocol_communicator_ble/communicator/ble_communicator.h>
#include <zuno_protocol_communicator_ble/exception/ble_exception.h>
#include <zuno_protocol_handler/exception/zuno_timeout_exception.h>
#include <zuno_protocol_handler/exception/zuno_un_connected_exception.h>

#include <QElapsedTimer>
#include <QTest>

using namespace zuno::protocol;
using namespace zuno::protocol::testing;
using zuno::ble::BleCommunicator;
using zuno::ble::BleException;
using zuno::ble::GattServiceInfo;

namespace {

// Turns hex text into bytes, e.g. "021400" into the three bytes 0x02, 0x14, 0x00.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A link over a simulated device that answers the FF03 switch-on with the given messages.
struct Rig
{
    // Points into the transport after it has been moved into the link; it is used only while the
    // link lives.
    FakeGattTransport *device;
    std::unique_ptr<BleCommunicator> link;

    // The default messages give 3 credits and chunks of 20 (0x0014, low byte first) and a
    // one-second connect limit.
    explicit Rig(QList<QByteArray> flowMessages = {hex("0103"), hex("021400")}, int connectTimeoutInSec = 1)
    {
        auto transport = std::make_unique<FakeGattTransport>();
        device = transport.get();
        // The lambda captures this, so a Rig must stay where it was built. Each flow message is
        // notified on FF03 in the order given, as soon as the link enables notifications there.
        device->onEnableNotifications = [this, flowMessages](const QString &characteristic) {
            if (characteristic == QStringLiteral("ff03")) {
                for (const QByteArray &m : flowMessages) {
                    device->notify(QStringLiteral("ff03"), m);
                }
            }
        };
        link = std::make_unique<BleCommunicator>(std::move(transport), connectTimeoutInSec);
    }
};

// The error of a task as "<Type>: text", or "ok".
template<typename T>
QString outcome(QCoro::Task<T> task)
{
    // Handlers are tried in order, so each exception is labelled by the first type it matches and
    // std::exception takes only the rest; a task that throws nothing gives "ok".
    try {
        waitForTask(std::move(task));
    } catch (const ZUNOUnConnectedException &e) {
        return QStringLiteral("unconnected: ") + QString::fromUtf8(e.what());
    } catch (const ZUNOTimeoutException &) {
        return QStringLiteral("timeout");
    } catch (const BleException &e) {
        return QStringLiteral("ble: ") + QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        return QStringLiteral("other: ") + QString::fromUtf8(e.what());
    }
    return QStringLiteral("ok");
}

// The text each failed connect or send in these tests gives when the link is down.
const QString unconnected = QStringLiteral(
    "unconnected: ZUNOUnConnectedException{connectionStatus:ConnectionStatus.disconnected}");

} // namespace

class BleCommunicatorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A credit message is 01 and one count byte; a chunk size message is 02 and two size bytes,
    // low byte first. So 0103 gives 3 credits and 02b400 gives 0x00b4 = 180. The third row shows
    // that a three-byte credit message, an unknown type 03 and a bare 02 are ignored. In the
    // fourth, 0102 adds 2 credits to the 3 (5) and 020001 sets the size to 0x0100 = 256. Without a
    // chunk size message the size stays 20, and connect times out unless both kinds arrive.
    void flowControlMessages_data()
    {
        QTest::addColumn<QList<QByteArray>>("messages");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("credits");
        QTest::addColumn<int>("mtu");
        QTest::newRow("credits, then chunk size")
            << QList<QByteArray>{hex("0103"), hex("02b400")} << "ok" << 3 << 180;
        QTest::newRow("chunk size, then credits")
            << QList<QByteArray>{hex("02b400"), hex("0103")} << "ok" << 3 << 180;
        QTest::newRow("other shapes change nothing")
            << QList<QByteArray>{hex("010300"), hex("0301"), hex("02"), hex("0103"), hex("02b400")}
            << "ok" << 3 << 180;
        QTest::newRow("a second pair changes the values")
            << QList<QByteArray>{hex("0103"), hex("02b400"), hex("0102"), hex("020001")} << "ok"
            << 5 << 256;
        QTest::newRow("chunk size 0 falls back to 20")
            << QList<QByteArray>{hex("0103"), hex("020000")} << "ok" << 3 << 20;
        QTest::newRow("no chunk size: time-out")
            << QList<QByteArray>{hex("0103")} << "timeout" << 3 << 20;
        QTest::newRow("no credit: time-out")
            << QList<QByteArray>{hex("02b400")} << "timeout" << 0 << 180;
        QTest::newRow("only odd shapes: time-out")
            << QList<QByteArray>{hex("010300"), hex("0301")} << "timeout" << 0 << 20;
    }

    void flowControlMessages()
    {
        QFETCH(QList<QByteArray>, messages);
        QFETCH(QString, result);
        QFETCH(int, credits);
        QFETCH(int, mtu);
        Rig rig(messages);
        QCOMPARE(outcome(rig.link->connect()), result);
        QTest::qWait(20); // messages after the pair still apply
        QCOMPARE(rig.link->bufferCount(), credits);
        QCOMPARE(rig.link->mtu(), mtu);
        if (result == QStringLiteral("timeout")) {
            // Connect must not look successful: the link is taken down.
            QCOMPARE(rig.device->disconnectCalls, 1);
            QCOMPARE(rig.link->connectionStatus(), ConnectionStatus::Disconnected);
        } else {
            QCOMPARE(rig.link->connectionStatus(), ConnectionStatus::Connected);
            // Data (FF01) is switched on before flow control (FF03).
            QCOMPARE(rig.device->notificationsEnabled,
                     (QStringList{QStringLiteral("ff01"), QStringLiteral("ff03")}));
        }
    }

    void missingServiceParts_data()
    {
        QTest::addColumn<QList<GattServiceInfo>>("services");
        QTest::addColumn<QString>("message");
        const QString ff00 = QStringLiteral("ff00");
        // A missing FF00 service gives the same message as FF00 without FF02. An empty message
        // marks a row expected to connect.
        QTest::newRow("no FF00 service")
            << QList<GattServiceInfo>{{QStringLiteral("1800"), {QStringLiteral("ff02")}}}
            << "Failed to get target write characteristic";
        QTest::newRow("no FF02")
            << QList<GattServiceInfo>{{ff00, {QStringLiteral("ff01"), QStringLiteral("ff03")}}}
            << "Failed to get target write characteristic";
        QTest::newRow("no FF01")
            << QList<GattServiceInfo>{{ff00, {QStringLiteral("ff02"), QStringLiteral("ff03")}}}
            << "Failed to get target notify data characteristic";
        QTest::newRow("no FF03")
            << QList<GattServiceInfo>{{ff00, {QStringLiteral("ff02"), QStringLiteral("ff01")}}}
            << "Failed to get target notify flow characteristic";
        // Service and characteristic identifiers are matched without regard to case.
        QTest::newRow("upper-case identifiers are found")
            << QList<GattServiceInfo>{{QStringLiteral("FF00"),
                                       {QStringLiteral("FF01"),
                                        QStringLiteral("FF02"),
                                        QStringLiteral("FF03")}}}
            << QString();
    }

    void missingServiceParts()
    {
        QFETCH(QList<GattServiceInfo>, services);
        QFETCH(QString, message);
        Rig rig;
        rig.device->services = services;
        QCOMPARE(outcome(rig.link->connect()),
                 message.isEmpty() ? QStringLiteral("ok") : QStringLiteral("ble: ") + message);
        QCOMPARE(rig.link->connectionStatus(), ConnectionStatus::Connected);
    }

    // The owner releases the link while its connect still waits for the printer's flow
    // control: the connect fails at once instead of staying pending for ever (the wait used to
    // hang on a timer owned by the destroyed link).
    void releasedMidConnectFails()
    {
        // No flow messages are sent, so only the release can end the connect. The 60-second limit
        // keeps a time-out from ending it inside the 5-second bound.
        Rig rig({}, 60);
        auto connecting = rig.link->connect();
        // The wait lets connect reach the device and begin waiting for flow control.
        QTest::qWait(50);
        QCOMPARE(rig.device->connectCalls, 1);
        QElapsedTimer clock;
        clock.start();
        rig.link.reset();
        QCOMPARE(outcome(std::move(connecting)), unconnected);
        QVERIFY(clock.elapsed() < 5000);
    }

    void platformConnectErrorLeavesStatus()
    {
        Rig rig;
        // The platform's error text is carried unchanged in the BleException.
        rig.device->connectError = QStringLiteral("Cannot find local adapter");
        QCOMPARE(outcome(rig.link->connect()), QStringLiteral("ble: Cannot find local adapter"));
        QCOMPARE(rig.link->connectionStatus(), ConnectionStatus::Disconnected);
    }

    void dataNotificationsReachReceiversInOrder()
    {
        Rig rig;
        QCOMPARE(outcome(rig.link->connect()), QStringLiteral("ok"));
        QStringList seen;
        rig.link->addReceiveCallback([&seen](const QByteArray &b) { seen << "1:" + b; });
        rig.link->addReceiveCallback([&seen](const QByteArray &b) { seen << "2:" + b; });
        rig.device->notify(QStringLiteral("ff01"), "ab");
        // An empty value reaches no receiver: seen holds no bare "1:" entry.
        rig.device->notify(QStringLiteral("ff01"), QByteArray());
        rig.device->notify(QStringLiteral("ff03"), "xy"); // flow messages are not data
        rig.device->notify(QStringLiteral("ff01"), "cd");
        QTest::qWait(20);
        // Each value goes to every receiver, in the order they were added, before the next value.
        QCOMPARE(seen, (QStringList{"1:ab", "2:ab", "1:cd", "2:cd"}));
    }

    void sendWaitsForCredits()
    {
        Rig rig({hex("0103"), hex("021400")}); // 3 credits, chunks of 20
        QCOMPARE(outcome(rig.link->connect()), QStringLiteral("ok"));
        // Bytes 0 to 99, so the joined writes show any chunk that is out of place or repeated.
        QByteArray data(100, Qt::Uninitialized);
        for (int i = 0; i < data.size(); ++i) {
            data[i] = char(i);
        }
        auto send = rig.link->sendData(data);
        QTest::qWait(40);
        // 100 bytes in chunks of 20 need 5 writes; the 3 credits allow 3, and the send then waits.
        QCOMPARE(rig.device->writes.size(), 3);
        QVERIFY(!send.isReady());
        // 0101 grants one credit, and so one more write.
        rig.device->notify(QStringLiteral("ff03"), hex("0101"));
        QTRY_COMPARE(rig.device->writes.size(), 4);
        // 0105 grants 5; the last chunk uses one, leaving the 4 that bufferCount reports below.
        rig.device->notify(QStringLiteral("ff03"), hex("0105"));
        QCOMPARE(outcome(std::move(send)), QStringLiteral("ok"));
        QCOMPARE(rig.device->writes.size(), 5);
        QByteArray joined;
        for (const QByteArray &w : std::as_const(rig.device->writes)) {
            QCOMPARE(w.size(), 20);
            joined += w;
        }
        QCOMPARE(joined, data);
        QCOMPARE(rig.link->bufferCount(), 4);
    }

    void chunkSizeChangeAppliesToTheNextSend()
    {
        Rig rig({hex("0102"), hex("021400")}); // 2 credits, chunks of 20
        QCOMPARE(outcome(rig.link->connect()), QStringLiteral("ok"));
        auto send = rig.link->sendData(QByteArray(60, 'a'));
        QTest::qWait(20);
        // 60 bytes in chunks of 20; the 2 credits allow 2 writes.
        QCOMPARE(rig.device->writes.size(), 2);
        rig.device->notify(QStringLiteral("ff03"), hex("020a00")); // chunks of 10 from now on
        // 0x10 grants 16 credits, enough to finish.
        rig.device->notify(QStringLiteral("ff03"), hex("0110"));
        QCOMPARE(outcome(std::move(send)), QStringLiteral("ok"));
        QCOMPARE(rig.device->writes.size(), 3);
        // The send already under way keeps its 20-byte chunks, so its third write is still 20
        // bytes.
        QCOMPARE(rig.device->writes.last().size(), 20);
        QCOMPARE(outcome(rig.link->sendData(QByteArray(25, 'b'))), QStringLiteral("ok"));
        // 25 bytes at the new size of 10 go as 10, 10 and 5: three more writes.
        QCOMPARE(rig.device->writes.size(), 6);
        QCOMPARE(rig.device->writes.last(), QByteArray(5, 'b'));
    }

    // The printer must learn of every byte it misses: a send that cannot finish fails.
    void sendThatCannotFinishFails_data()
    {
        QTest::addColumn<bool>("connectFirst");
        QTest::addColumn<int>("dropAfterWrites");
        // dropAfterWrites -1 means no drop, 0 a drop before sending, and a positive count a drop
        // once that many writes are seen. 3 equals the credits, so at that point the send is
        // waiting for a credit.
        QTest::newRow("never connected") << false << -1;
        QTest::newRow("link lost while waiting for a credit") << true << 3;
        QTest::newRow("link lost before the send") << true << 0;
    }

    void sendThatCannotFinishFails()
    {
        QFETCH(bool, connectFirst);
        QFETCH(int, dropAfterWrites);
        Rig rig({hex("0103"), hex("021400")});
        if (connectFirst) {
            QCOMPARE(outcome(rig.link->connect()), QStringLiteral("ok"));
        }
        if (dropAfterWrites == 0) {
            rig.device->dropLink();
        }
        auto send = rig.link->sendData(QByteArray(100, 'x'));
        if (dropAfterWrites > 0) {
            QTRY_COMPARE(rig.device->writes.size(), dropAfterWrites);
            rig.device->dropLink();
        }
        QCOMPARE(outcome(std::move(send)), unconnected);
        // std::max turns -1 into 0: the rows that fail before sending make no write.
        QCOMPARE(rig.device->writes.size(), std::max(dropAfterWrites, 0));
    }

    void lostLinkStopsNotifications()
    {
        Rig rig;
        QCOMPARE(outcome(rig.link->connect()), QStringLiteral("ok"));
        int received = 0;
        rig.link->addReceiveCallback([&received](const QByteArray &) { ++received; });
        // dropLink changes the status at once, without an event loop turn.
        rig.device->dropLink();
        QCOMPARE(rig.link->connectionStatus(), ConnectionStatus::Disconnected);
        // A late value from the platform after the loss is not handed on.
        Q_EMIT rig.device->characteristicChanged(QStringLiteral("ff01"), "late");
        QCOMPARE(received, 0);
    }

    void disposeDisconnectsAndDropsReceivers()
    {
        Rig rig;
        QCOMPARE(outcome(rig.link->connect()), QStringLiteral("ok"));
        rig.link->addReceiveCallback([](const QByteArray &) {});
        rig.link->dispose();
        // Receivers are dropped synchronously, while the disconnect may complete later, hence
        // QTRY_COMPARE.
        QVERIFY(rig.link->receiveCallbackList().isEmpty());
        QTRY_COMPARE(rig.device->disconnectCalls, 1);
        QCOMPARE(rig.link->connectionStatus(), ConnectionStatus::Disconnected);
    }

    // dispose starts the disconnect without waiting for it; a connect made right after must not
    // be cut off, or reported down, when that disconnect finally ends.
    void lateDisconnectLeavesNewerConnectionUp()
    {
        Rig rig;
        QCOMPARE(outcome(rig.link->connect()), QStringLiteral("ok"));
        // Each disconnect now takes 150 ms, so the one dispose starts is still running when the
        // next connect finishes.
        rig.device->disconnectDelay = std::chrono::milliseconds(150);
        QList<ConnectionStatus> seen;
        auto watch = rig.link->connectionStatusController().listen(
            [&seen](const ConnectionStatus &status) { seen.append(status); });
        rig.link->dispose();
        QCOMPARE(outcome(rig.link->connect()), QStringLiteral("ok"));
        // 400 ms is well past the end of the delayed disconnect.
        QTest::qWait(400);
        QCOMPARE(rig.link->connectionStatus(), ConnectionStatus::Connected);
        QVERIFY(rig.device->isConnected());
        // One disconnect and two connects: the late end of the disconnect changed neither the
        // device nor the reported status.
        QCOMPARE(rig.device->disconnectCalls, 1);
        QCOMPARE(rig.device->connectCalls, 2);
        // The listener's last status is Connected, so nothing reported the link down after the
        // second connect.
        QCOMPARE(seen.last(), ConnectionStatus::Connected);
        watch.cancel();
    }
};

QTEST_GUILESS_MAIN(BleCommunicatorTest)
#include "tst_ble_communicator.moc"
