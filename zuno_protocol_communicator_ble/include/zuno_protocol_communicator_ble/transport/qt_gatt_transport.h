#pragma once

#include "zuno_protocol_communicator_ble/transport/gatt_transport.h"

#include <QBluetoothDeviceInfo>
#include <QHash>
#include <QPointer>

class QLowEnergyController;
class QLowEnergyService;

namespace zuno::ble {

/// GattTransport over QtBluetooth's QLowEnergyController. Without a usable adapter it fails at
/// connectDevice with Qt's error text.
class QtGattTransport final : public GattTransport
{
    Q_OBJECT
public:
    explicit QtGattTransport(const QBluetoothDeviceInfo &device, QObject *parent = nullptr);
    ~QtGattTransport() override;

    QCoro::Task<> connectDevice(std::chrono::milliseconds timeout) override;
    QCoro::Task<> disconnectDevice() override;
    QCoro::Task<QList<GattServiceInfo>> discoverServices() override;
    void enableNotifications(const QString &service, const QString &characteristic) override;
    QCoro::Task<> writeWithoutResponse(QString service,
                                       QString characteristic,
                                       QByteArray data) override;
    bool isConnected() const override;

Q_SIGNALS:
    // One step of the controller finished; empty error text means it went well.
    void stepFinished(const QString &error);

private:
    void ensureController();
    QString lastError() const;

    QBluetoothDeviceInfo m_device;
    QPointer<QLowEnergyController> m_controller;
    QHash<QString, QLowEnergyService *> m_services;
};

} // namespace zuno::ble
