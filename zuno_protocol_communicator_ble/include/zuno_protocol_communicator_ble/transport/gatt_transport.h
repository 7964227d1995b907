#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>

namespace zuno::ble {

/// One service of the device: its identifier and those of its characteristics, as lower-case
/// short texts ("ff00", "ff02") when they sit on the Bluetooth base UUID.
struct GattServiceInfo
{
    QString uuid;
    QStringList characteristics;
};

/// The few operations of the platform's BLE central that a printer link needs, for one device.
/// QtGattTransport serves them with the real adapter; tests put a simulated printer behind it.
class GattTransport : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    /// Fails with BleException (the platform's error) or when the time runs out.
    virtual QCoro::Task<> connectDevice(std::chrono::milliseconds timeout) = 0;
    virtual QCoro::Task<> disconnectDevice() = 0;
    virtual QCoro::Task<QList<GattServiceInfo>> discoverServices() = 0;
    /// Asks the device to notify the characteristic's values; does not wait for the answer.
    virtual void enableNotifications(const QString &service, const QString &characteristic) = 0;
    /// Write without response; fails with BleException when the device cannot take it.
    virtual QCoro::Task<> writeWithoutResponse(QString service,
                                               QString characteristic,
                                               QByteArray data)
        = 0;
    virtual bool isConnected() const = 0;

Q_SIGNALS:
    void characteristicChanged(const QString &characteristic, const QByteArray &value);
    void connectionStateChanged(bool connected);
    void errorOccurred(const QString &message);
};

} // namespace zuno::ble
