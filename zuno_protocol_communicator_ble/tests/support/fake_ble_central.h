#pragma once

#include "printer_emulator.h"

#include <zuno_protocol_communicator_ble/central/ble_central.h>

#include <QList>
#include <QString>

#include <map>
#include <memory>

/// A Bluetooth LE central for tests: its adapter is switched by the test, and each device it
/// knows is a PrinterEmulator under a remote identifier and an advertised name. A scan finds the
/// devices one turn of the event loop after it starts; unknown identifiers get a transport that
/// fails to connect, like a printer that is switched off.
class FakeBleCentral final : public zuno::ble::BleCentral
{
    Q_OBJECT
public:
    explicit FakeBleCentral(zuno::ble::BleAdapterState adapter = zuno::ble::BleAdapterState::On);
    ~FakeBleCentral() override;

    /// Adds a device; the emulator lives as long as this central.
    PrinterEmulator &addDevice(const QString &remoteId,
                               const QString &name,
                               PrinterEmulator::Config config = {});
    /// The emulator of a device, or nullptr.
    PrinterEmulator *device(const QString &remoteId) const;
    /// The advertised name changes (the printer was renamed).
    void renameDevice(const QString &remoteId, const QString &name);
    void setAdapterState(zuno::ble::BleAdapterState state) { publishAdapterState(state); }

    void startScan() override;
    void stopScan() override;
    QString platformName(const QString &remoteId) const override;
    std::unique_ptr<zuno::ble::GattTransport> transportFor(const QString &remoteId) override;

    /// How many transports were made for the device.
    int transportsMade(const QString &remoteId) const;

private:
    struct Device
    {
        QString name;
        std::unique_ptr<PrinterEmulator> emulator;
        int transports = 0;
    };

    QList<QString> m_order;
    std::map<QString, Device> m_devices;
    int m_scanGeneration = 0;
};
