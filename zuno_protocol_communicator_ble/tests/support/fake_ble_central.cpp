/*
 * Implements the test central over a map of devices keyed by remote identifier, plus a list of
 * identifiers in the order they were first added, so scans report devices in that order. startScan
 * clears the results and publishes scanning only when the adapter is on. It then posts the result
 * list to the next event-loop turn; a generation counter, bumped by each start and stop, makes a
 * stale posted scan do nothing. transportFor hands out the device's emulator transport and counts
 * it, or, for an unknown identifier, a transport whose connect fails.
 */
#include "fake_ble_central.h"

#include <QPointer>
#include <QTimer>

using zuno::ble::BleAdapterState;
using zuno::ble::BleScanResult;
using zuno::ble::GattTransport;

FakeBleCentral::FakeBleCentral(BleAdapterState adapter)
{
    publishAdapterState(adapter);
}

FakeBleCentral::~FakeBleCentral() = default;

PrinterEmulator &FakeBleCentral::addDevice(const QString &remoteId,
                                           const QString &name,
                                           PrinterEmulator::Config config)
{
    // operator[] creates an empty Device on first use. Re-adding an identifier keeps its place in
    // m_order and its transport count, but destroys the previous emulator.
    Device &device = m_devices[remoteId];
    if (!device.emulator) {
        m_order.append(remoteId);
    }
    device.name = name;
    device.emulator = std::make_unique<PrinterEmulator>(std::move(config));
    return *device.emulator;
}

PrinterEmulator *FakeBleCentral::device(const QString &remoteId) const
{
    const auto it = m_devices.find(remoteId);
    return it == m_devices.end() ? nullptr : it->second.emulator.get();
}

void FakeBleCentral::renameDevice(const QString &remoteId, const QString &name)
{
    const auto it = m_devices.find(remoteId);
    if (it != m_devices.end()) {
        it->second.name = name;
    }
}

void FakeBleCentral::startScan()
{
    // Results of an earlier scan are cleared even when the adapter is off, so no old list survives
    // a failed start.
    publishScanResults({});
    publishScanning(adapterState() == BleAdapterState::On);
    if (adapterState() != BleAdapterState::On) {
        return;
    }
    // Example: start (generation 1), then stop (generation 2) before the loop turns, so the posted
    // lambda sees 1 != 2 and publishes nothing.
    const int generation = ++m_scanGeneration;
    QPointer<FakeBleCentral> self(this);
    QTimer::singleShot(0, this, [self, generation] {
        if (!self || !self->isScanning() || generation != self->m_scanGeneration) {
            return;
        }
        QList<BleScanResult> found;
        for (const QString &id : std::as_const(self->m_order)) {
            // at() finds every identifier, because each one in m_order was inserted into m_devices
            // first.
            found.append({id, self->m_devices.at(id).name});
        }
        self->publishScanResults(found);
    });
}

void FakeBleCentral::stopScan()
{
    ++m_scanGeneration;
    publishScanning(false);
}

QString FakeBleCentral::platformName(const QString &remoteId) const
{
    const auto it = m_devices.find(remoteId);
    return it == m_devices.end() ? QString() : it->second.name;
}

std::unique_ptr<GattTransport> FakeBleCentral::transportFor(const QString &remoteId)
{
    const auto it = m_devices.find(remoteId);
    if (it == m_devices.end()) {
        // A non-empty connectError makes this transport's connectDevice throw, so an unknown
        // printer fails at connect rather than here.
        auto unreachable = std::make_unique<FakeGattTransport>();
        unreachable->connectError = QStringLiteral("Remote device not found");
        return unreachable;
    }
    // Only transports for known devices are counted; unknown identifiers leave no entry.
    ++it->second.transports;
    return it->second.emulator->createTransport();
}

int FakeBleCentral::transportsMade(const QString &remoteId) const
{
    const auto it = m_devices.find(remoteId);
    return it == m_devices.end() ? 0 : it->second.transports;
}
