#pragma once

#include "zuno_protocol_communicator_ble/transport/gatt_transport.h"

#include <zuno_protocol_handler/communicator/z_stream_controller_re_emit.h>

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace zuno::ble {

/// Whether the computer's Bluetooth adapter can be used.
enum class BleAdapterState {
    Off,
    On,
};

/// "BleAdapterState.off" / "BleAdapterState.on".
QString toString(BleAdapterState state);

/// One device a scan found: the identifier that reaches it again and the name it advertises
/// ("" when it advertises none).
struct BleScanResult
{
    QString remoteId;
    QString name;

    friend bool operator==(const BleScanResult &, const BleScanResult &) = default;
};

/// The computer's Bluetooth LE central as the printer side needs it: the adapter's state and the
/// scanning flag as streams that hand each new listener the current value first, the scan's
/// findings as a stream of lists, the name the platform knows for a device, and a fresh
/// GattTransport for any device by its remote identifier. A printer link knows neither the
/// identifier nor the name of its device; they are asked here.
class BleCentral : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~BleCentral() override;

    BleAdapterState adapterState() const { return m_adapterState.value(); }
    /// Calls `listener` now with the adapter state, then with every change until cancelled.
    zuno::protocol::StreamSubscription listenAdapterState(
        std::function<void(const BleAdapterState &)> listener);

    bool isScanning() const { return m_scanning.value(); }
    zuno::protocol::StreamSubscription listenScanning(std::function<void(const bool &)> listener);

    /// The devices found since the scan began, in the order they were first seen.
    QList<BleScanResult> scanResults() const { return m_scanResults.value(); }
    zuno::protocol::StreamSubscription listenScanResults(
        std::function<void(const QList<BleScanResult> &)> listener);

    /// Starts scanning for every device, without filters or time-out, and forgets the findings
    /// of the last scan. Without a usable adapter the scan ends at once.
    virtual void startScan() = 0;
    virtual void stopScan() = 0;

    /// The name the platform knows for the device; "" when it knows none.
    virtual QString platformName(const QString &remoteId) const = 0;
    /// A new transport to the device with that identifier (found by a scan or remembered from
    /// an earlier run); it fails when connecting if the device cannot be reached.
    virtual std::unique_ptr<GattTransport> transportFor(const QString &remoteId) = 0;

protected:
    void publishAdapterState(BleAdapterState state);
    void publishScanning(bool scanning);
    void publishScanResults(QList<BleScanResult> results);

private:
    zuno::protocol::ZStreamControllerReEmit<BleAdapterState> m_adapterState{BleAdapterState::Off};
    zuno::protocol::ZStreamControllerReEmit<bool> m_scanning{false};
    zuno::protocol::ZStreamControllerReEmit<QList<BleScanResult>> m_scanResults{{}};
};

} // namespace zuno::ble
