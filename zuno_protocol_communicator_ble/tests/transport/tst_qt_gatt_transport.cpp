/*
 * Runs a real QtGattTransport through BleCommunicator against a device that cannot be reached.
 * Connect must throw BleException within four seconds and leave the status Disconnected. A later
 * send must then be refused with ZUNOUnConnectedException instead of reaching the transport.
 */
#include "fake_communicator.h"

#include <zuno_protocol_communicator_ble/communicator/ble_communicator.h>
#include <zuno_protocol_communicator_ble/exception/ble_exception.h>
#include <zuno_protocol_communicator_ble/transport/qt_gatt_transport.h>
#include <zuno_protocol_handler/exception/zuno_un_connected_exception.h>

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QElapsedTimer>
#include <QTest>

using zuno::ble::BleCommunicator;
using zuno::ble::BleException;
using zuno::ble::QtGattTransport;
using zuno::protocol::ConnectionStatus;

class QtGattTransportTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // These machines have no Bluetooth adapter (and a machine that has one does not know this
    // address): connect must fail with the platform's error, promptly, and leave the link down.
    void connectFailsCleanlyWithoutThePrinter()
    {
        QBluetoothDeviceInfo info(QBluetoothAddress(QStringLiteral("00:11:22:33:44:55")),
                                  QStringLiteral("ZP"),
                                  0);
        // Declares the device as Low Energy only.
        info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
        BleCommunicator link(std::make_unique<QtGattTransport>(info), 1);
        QElapsedTimer clock;
        clock.start();
        // Stays empty unless connect throws BleException; any other exception escapes and fails
        // the test.
        QString error;
        try {
            waitForTask(link.connect());
        } catch (const BleException &e) {
            error = QString::fromUtf8(e.what());
        }
        QVERIFY(!error.isEmpty());
        // On failure the elapsed milliseconds are printed as the message.
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(link.connectionStatus(), ConnectionStatus::Disconnected);

        bool refused = false;
        try {
            // The refusal is identified by its exception type; any other exception escapes and
            // fails the test.
            waitForTask(link.sendData("x"));
        } catch (const zuno::protocol::ZUNOUnConnectedException &) {
            refused = true;
        }
        QVERIFY(refused);
        // dispose() starts a disconnect without waiting and drops every receiver before the link
        // is destroyed.
        link.dispose();
    }
};

QTEST_GUILESS_MAIN(QtGattTransportTest)
#include "tst_qt_gatt_transport.moc"
