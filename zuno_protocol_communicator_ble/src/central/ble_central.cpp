/*
 * Forwards listeners to the three re-emitting stream controllers and publishes values into them.
 * Adapter and scanning values equal to the current one are dropped, so listeners see only changes.
 * Scan-result lists are always published, even when they repeat the last list.
 */
#include "zuno_protocol_communicator_ble/central/ble_central.h"

namespace zuno::ble {

using zuno::protocol::StreamSubscription;

QString toString(BleAdapterState state)
{
    return state == BleAdapterState::On ? QStringLiteral("BleAdapterState.on")
                                        : QStringLiteral("BleAdapterState.off");
}

BleCentral::~BleCentral() = default;

StreamSubscription BleCentral::listenAdapterState(
    std::function<void(const BleAdapterState &)> listener)
{
    return m_adapterState.listen(std::move(listener));
}

StreamSubscription BleCentral::listenScanning(std::function<void(const bool &)> listener)
{
    return m_scanning.listen(std::move(listener));
}

StreamSubscription BleCentral::listenScanResults(
    std::function<void(const QList<BleScanResult> &)> listener)
{
    return m_scanResults.listen(std::move(listener));
}

void BleCentral::publishAdapterState(BleAdapterState state)
{
    // QtBleCentral calls this on every host-mode signal; this comparison keeps repeats of the same
    // state away from listeners.
    if (state != m_adapterState.value()) {
        m_adapterState.add(state);
    }
}

void BleCentral::publishScanning(bool scanning)
{
    if (scanning != m_scanning.value()) {
        m_scanning.add(scanning);
    }
}

void BleCentral::publishScanResults(QList<BleScanResult> results)
{
    m_scanResults.add(std::move(results));
}

} // namespace zuno::ble
