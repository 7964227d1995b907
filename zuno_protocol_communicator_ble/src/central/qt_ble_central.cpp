/*
 * Feeds BleCentral's streams from QtBluetooth. The host mode of a QBluetoothLocalDevice becomes
 * the adapter state. A discovery agent, created on the first scan, passes low-energy devices
 * through takeDevice into m_found, the list that is published, and into m_devices, the full device
 * info by identifier. transportFor builds a QtGattTransport from m_devices, or from the identifier
 * alone for a device not seen in this run. The scanning flag falls to false on stopScan and on the
 * agent's finished, canceled or error signals.
 */
#include "zuno_protocol_communicator_ble/central/qt_ble_central.h"

#include "zuno_protocol_communicator_ble/transport/qt_gatt_transport.h"

#include <log_util/log_util.h>

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothLocalDevice>
#include <QBluetoothUuid>

namespace zuno::ble {

namespace {

// A missing adapter (invalid local device) counts as Off, like a powered-off one; any other host
// mode counts as On.
BleAdapterState stateOf(const QBluetoothLocalDevice &device)
{
    if (!device.isValid() || device.hostMode() == QBluetoothLocalDevice::HostPoweredOff) {
        return BleAdapterState::Off;
    }
    return BleAdapterState::On;
}

} // namespace

QtBleCentral::QtBleCentral(QObject *parent)
    : BleCentral(parent)
    , m_localDevice(new QBluetoothLocalDevice(this))
{
    QObject::connect(m_localDevice,
                     &QBluetoothLocalDevice::hostModeStateChanged,
                     this,
                     [this](QBluetoothLocalDevice::HostMode) {
                         publishAdapterState(stateOf(*m_localDevice));
                     });
    // The base starts at Off, so this first publish reaches listeners only when the adapter is
    // already on.
    publishAdapterState(stateOf(*m_localDevice));
}

QtBleCentral::~QtBleCentral() = default;

QString QtBleCentral::remoteIdOf(const QBluetoothDeviceInfo &device)
{
    if (!device.address().isNull()) {
        return device.address().toString();
    }
    return device.deviceUuid().toString(QUuid::WithoutBraces);
}

void QtBleCentral::ensureAgent()
{
    if (m_agent) {
        return;
    }
    m_agent = new QBluetoothDeviceDiscoveryAgent(this);
    m_agent->setLowEnergyDiscoveryTimeout(0); // until stopped
    QObject::connect(m_agent,
                     &QBluetoothDeviceDiscoveryAgent::deviceDiscovered,
                     this,
                     [this](const QBluetoothDeviceInfo &device) { takeDevice(device); });
    QObject::connect(m_agent,
                     &QBluetoothDeviceDiscoveryAgent::deviceUpdated,
                     this,
                     [this](const QBluetoothDeviceInfo &device) { takeDevice(device); });
    QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::finished, this, [this] {
        publishScanning(false);
    });
    QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::canceled, this, [this] {
        publishScanning(false);
    });
    QObject::connect(m_agent,
                     &QBluetoothDeviceDiscoveryAgent::errorOccurred,
                     this,
                     [this](QBluetoothDeviceDiscoveryAgent::Error) {
                         // The error text is read from the agent itself because the signal's enum
                         // argument is ignored.
                         LogUtil::d(lcBle(),
                                    QStringLiteral("ble scan error -> ") + m_agent->errorString());
                         publishScanning(false);
                     });
}

void QtBleCentral::startScan()
{
    ensureAgent();
    // The empty list is published before scanning starts, so listeners drop the previous findings
    // even if this scan finds nothing.
    m_found.clear();
    publishScanResults(m_found);
    publishScanning(true);
    m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    // Without an adapter the agent fails inside start(), before anybody listened.
    if (!m_agent->isActive()) {
        publishScanning(false);
    }
}

void QtBleCentral::stopScan()
{
    if (m_agent && m_agent->isActive()) {
        m_agent->stop();
    }
    publishScanning(false);
}

void QtBleCentral::takeDevice(const QBluetoothDeviceInfo &device)
{
    // Classic-only devices are skipped. deviceDiscovered and deviceUpdated both land here, so the
    // same device arrives many times.
    if (!(device.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration)) {
        return;
    }
    const QString id = remoteIdOf(device);
    // m_devices always keeps the newest info for the identifier, even when the published list
    // stays the same.
    m_devices.insert(id, device);
    // A linear search keeps first-seen order. A known device republishes the list only when its
    // name changed, for example from "" to a name.
    for (BleScanResult &known : m_found) {
        if (known.remoteId == id) {
            if (known.name == device.name()) {
                return;
            }
            known.name = device.name();
            publishScanResults(m_found);
            return;
        }
    }
    m_found.append({id, device.name()});
    publishScanResults(m_found);
}

QString QtBleCentral::platformName(const QString &remoteId) const
{
    // An unknown identifier yields a default QBluetoothDeviceInfo, whose name is empty, which
    // gives the "" the interface promises.
    return m_devices.value(remoteId).name();
}

std::unique_ptr<GattTransport> QtBleCentral::transportFor(const QString &remoteId)
{
    if (const auto known = m_devices.constFind(remoteId); known != m_devices.cend()) {
        return std::make_unique<QtGattTransport>(*known);
    }
    // A device remembered from an earlier run: reached by its address, or on platforms that
    // hide addresses by its device UUID.
    const QBluetoothAddress address(remoteId);
    // A remoteId that does not parse as an address, such as a UUID text, gives a null
    // QBluetoothAddress, so the UUID constructor is used. Either way the info carries no name and
    // class of device 0.
    QBluetoothDeviceInfo device = address.isNull()
                                      ? QBluetoothDeviceInfo(QBluetoothUuid(remoteId), QString(), 0)
                                      : QBluetoothDeviceInfo(address, QString(), 0);
    // Marked low-energy, like every device takeDevice accepts.
    device.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    return std::make_unique<QtGattTransport>(device);
}

} // namespace zuno::ble
