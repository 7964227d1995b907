#pragma once

#include <zuno_protocol_communicator_ble/transport/gatt_transport.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

/// A simulated BLE device for tests: offers the services it is given, records writes and lets the
/// peer (a test or PrinterEmulator) notify values and drop the link. Notifications arrive in a
/// later turn of the event loop, as from a real adapter.
class FakeGattTransport : public zuno::ble::GattTransport
{
    Q_OBJECT
public:
    FakeGattTransport();

    QCoro::Task<> connectDevice(std::chrono::milliseconds timeout) override;
    QCoro::Task<> disconnectDevice() override;
    QCoro::Task<QList<zuno::ble::GattServiceInfo>> discoverServices() override;
    void enableNotifications(const QString &service, const QString &characteristic) override;
    QCoro::Task<> writeWithoutResponse(QString service,
                                       QString characteristic,
                                       QByteArray data) override;
    bool isConnected() const override { return m_connected; }

    /// The printer's serial service FF00 with FF01, FF02 and FF03.
    static QList<zuno::ble::GattServiceInfo> printerServices();

    /// Peer side: a notification of characteristic ("ff01", "ff03"), delivered later.
    void notify(const QString &characteristic, const QByteArray &value);
    /// Peer side: the device goes away; the state change is reported at once.
    void dropLink();

    QList<zuno::ble::GattServiceInfo> services = printerServices();
    /// Non-empty: connectDevice fails with this platform error.
    QString connectError;
    QList<QByteArray> writes;
    QStringList notificationsEnabled;
    int connectCalls = 0;
    int disconnectCalls = 0;
    /// How long a disconnect takes before the device is gone (a real adapter takes a while).
    std::chrono::milliseconds disconnectDelay{0};

    std::function<void()> onConnect;
    std::function<void(const QString &characteristic)> onEnableNotifications;
    std::function<void(const QByteArray &)> onWrite;

private:
    bool m_connected = false;
};
