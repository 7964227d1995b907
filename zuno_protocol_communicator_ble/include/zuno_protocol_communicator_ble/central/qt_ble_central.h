#pragma once

#include "zuno_protocol_communicator_ble/central/ble_central.h"

#include <QBluetoothDeviceInfo>
#include <QHash>
#include <QPointer>

class QBluetoothDeviceDiscoveryAgent;
class QBluetoothLocalDevice;

namespace zuno::ble {

/// BleCentral over QtBluetooth: the first local adapter's power state, a low-energy discovery
/// agent without time-out, and QtGattTransport for the devices. Without an adapter it reports
/// the adapter off, and a scan ends as soon as it starts.
class QtBleCentral final : public BleCentral
{
    Q_OBJECT
public:
    explicit QtBleCentral(QObject *parent = nullptr);
    ~QtBleCentral() override;

    void startScan() override;
    void stopScan() override;
    QString platformName(const QString &remoteId) const override;
    std::unique_ptr<GattTransport> transportFor(const QString &remoteId) override;

    /// The identifier a device is reached by: its address where the platform gives one, else
    /// the platform's device UUID (macOS hides addresses).
    static QString remoteIdOf(const QBluetoothDeviceInfo &device);

private:
    void takeDevice(const QBluetoothDeviceInfo &device);
    void ensureAgent();

    QPointer<QBluetoothLocalDevice> m_localDevice;
    QPointer<QBluetoothDeviceDiscoveryAgent> m_agent;
    QHash<QString, QBluetoothDeviceInfo> m_devices;
    QList<BleScanResult> m_found;
};

} // namespace zuno::ble
