/*
 * Drives the Qt Bluetooth central on a machine with no adapter and checks that nothing waits. The
 * adapter state arrives as Off the moment it is listened to, and a started scan is reported ended.
 * Links built for remembered identifiers fail to connect within four seconds, and remoteIdOf turns
 * a found device into the text it is reached by again.
 */
#include "fake_communicator.h"

#include <zuno_protocol_communicator_ble/central/qt_ble_central.h>
#include <zuno_protocol_communicator_ble/communicator/ble_communicator.h>
#include <zuno_protocol_communicator_ble/exception/ble_exception.h>

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QBluetoothUuid>
#include <QElapsedTimer>
#include <QTest>

using zuno::ble::BleAdapterState;
using zuno::ble::BleCommunicator;
using zuno::ble::BleException;
using zuno::ble::QtBleCentral;

// The build machines have no Bluetooth adapter: the central must say so, end a scan at once
// and give links to remembered printers that fail cleanly instead of hanging.
class QtBleCentralTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void withoutAdapterEverythingEndsPromptly()
    {
        QtBleCentral central;
        QList<BleAdapterState> adapter;
        // The listener is handed the current state at once, so one entry is already in the list on
        // the next line, before any event loop turn.
        auto adapterWatch = central.listenAdapterState(
            [&adapter](const BleAdapterState &state) { adapter.append(state); });
        QCOMPARE(adapter.size(), 1);
        QCOMPARE(toString(adapter.first()), toString(BleAdapterState::Off));

        QList<bool> scanning;
        auto scanWatch = central.listenScanning(
            [&scanning](const bool &on) { scanning.append(on); });
        central.startScan();
        // QTRY_VERIFY spins the event loop until the scanning listener has reported at least once
        // and its last report is off, since the scan may end only in a later turn.
        QTRY_VERIFY(!scanning.isEmpty() && !scanning.last());
        QVERIFY(!central.isScanning());
        QVERIFY(central.scanResults().isEmpty());
        // Stopping a scan that already ended must leave the central not scanning.
        central.stopScan();
        QVERIFY(!central.isScanning());
        // Both watches are cancelled while the lists their callbacks append to are still alive.
        adapterWatch.cancel();
        scanWatch.cancel();
    }

    void rememberedPrinterLinksFailToConnect_data()
    {
        QTest::addColumn<QString>("remoteId");
        QTest::newRow("address") << QStringLiteral("00:11:22:33:44:55");
        QTest::newRow("device uuid") << QStringLiteral("6f1c3a52-1d34-4a6b-9a7e-2f0c8b1e5d40");
    }
    void rememberedPrinterLinksFailToConnect()
    {
        QFETCH(QString, remoteId);
        QtBleCentral central;
        // With no adapter and no scan, neither identifier form has a platform name.
        QCOMPARE(central.platformName(remoteId), QString());
        // Built with a one-second connect limit; the four-second bound below checks that the
        // failure comes promptly and not from a hang.
        BleCommunicator link(central.transportFor(remoteId), 1);
        QElapsedTimer clock;
        clock.start();
        bool failed = false;
        try {
            waitForTask(link.connect());
        } catch (const BleException &) {
            failed = true;
        }
        QVERIFY(failed);
        // The elapsed time is printed when the bound fails.
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        link.dispose();
    }

    // The identifier of a found device is the one a remembered printer is reached by again.
    void remoteIdIsTheAddressOrElseTheDeviceUuid()
    {
        const QBluetoothDeviceInfo byAddress(QBluetoothAddress(QStringLiteral("00:11:22:33:44:55")),
                                             QStringLiteral("ZT410"),
                                             0);
        QCOMPARE(QtBleCentral::remoteIdOf(byAddress), QStringLiteral("00:11:22:33:44:55"));
        const QBluetoothUuid uuid(QStringLiteral("6f1c3a52-1d34-4a6b-9a7e-2f0c8b1e5d40"));
        const QBluetoothDeviceInfo byUuid(uuid, QStringLiteral("ZT410"), 0);
        QCOMPARE(QtBleCentral::remoteIdOf(byUuid),
                 QStringLiteral("6f1c3a52-1d34-4a6b-9a7e-2f0c8b1e5d40"));
        // The UUID form parses back into the same QBluetoothUuid, so a stored identifier can be
        // turned back into a device UUID.
        QCOMPARE(QBluetoothUuid(QtBleCentral::remoteIdOf(byUuid)), uuid);
    }
};

QTEST_GUILESS_MAIN(QtBleCentralTest)
#include "tst_qt_ble_central.moc"
