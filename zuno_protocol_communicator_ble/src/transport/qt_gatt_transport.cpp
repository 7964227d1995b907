/*
 * Implements GattTransport with one lazily created QLowEnergyController per transport. Controller
 * callbacks end in stepFinished with an error text, and connectDevice and discoverServices each
 * wait for that one signal under a time limit. discoverServices also creates a QLowEnergyService
 * per found service, keeps it in m_services under its short identifier and waits for its details.
 * enableNotifications and writeWithoutResponse look services and characteristics up there, so they
 * find nothing before a discovery.
 */
#include "zuno_protocol_communicator_ble/transport/qt_gatt_transport.h"

#include "util/link_wait_p.h"
#include "zuno_protocol_communicator_ble/exception/ble_exception.h"

#include <QBluetoothUuid>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QPointer>

namespace zuno::ble {

namespace {

// "ff00" for identifiers on the Bluetooth base UUID, the full lower-case text otherwise.
QString shortId(const QBluetoothUuid &uuid)
{
    bool ok = false;
    // toUInt16 succeeds only for UUIDs on the base UUID. The value is padded to four lower-case
    // hex digits, so 0xff00 gives "ff00" and 0x0a0b gives "0a0b".
    const quint16 value = uuid.toUInt16(&ok);
    if (ok) {
        return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
    }
    return uuid.toString(QUuid::WithoutBraces).toLower();
}

// Applies to the whole service discovery and, separately, to each wait on a service's detail
// discovery.
constexpr std::chrono::milliseconds discoveryLimit{15000};
// The result of this wait is not checked, so running out ends disconnectDevice without an error.
constexpr std::chrono::milliseconds disconnectLimit{3000};

} // namespace

QtGattTransport::QtGattTransport(const QBluetoothDeviceInfo &device, QObject *parent)
    : GattTransport(parent)
    , m_device(device)
{}

QtGattTransport::~QtGattTransport() = default;

void QtGattTransport::ensureController()
{
    if (m_controller) {
        return;
    }
    // The controller is a child of this transport and is reused by later connects.
    m_controller = QLowEnergyController::createCentral(m_device, this);
    // stepFinished is shared: connected, discoveryFinished and errorOccurred each end whichever of
    // connect or discovery is waiting. An error therefore also ends a pending discovery.
    QObject::connect(m_controller, &QLowEnergyController::connected, this, [this] {
        Q_EMIT connectionStateChanged(true);
        Q_EMIT stepFinished(QString());
    });
    QObject::connect(m_controller, &QLowEnergyController::disconnected, this, [this] {
        Q_EMIT connectionStateChanged(false);
    });
    QObject::connect(m_controller, &QLowEnergyController::errorOccurred, this, [this] {
        Q_EMIT errorOccurred(lastError());
        Q_EMIT stepFinished(lastError());
    });
    QObject::connect(m_controller, &QLowEnergyController::discoveryFinished, this, [this] {
        Q_EMIT stepFinished(QString());
    });
}

QString QtGattTransport::lastError() const
{
    if (!m_controller) {
        return QStringLiteral("Bluetooth controller missing");
    }
    const QString text = m_controller->errorString();
    // An empty error string falls back to the numeric code, because an empty text on stepFinished
    // would read as success.
    return text.isEmpty() ? QStringLiteral("Bluetooth error %1").arg(int(m_controller->error()))
                          : text;
}

QCoro::Task<> QtGattTransport::connectDevice(std::chrono::milliseconds timeout)
{
    QPointer<QtGattTransport> self(this);
    ensureController();
    // Without an adapter the controller is born failed, and connectToDevice reports the
    // error synchronously, before anybody could wait for the signal.
    if (m_controller->error() != QLowEnergyController::NoError) {
        throw BleException(lastError().toStdString());
    }
    // The wait is prepared before connectToDevice. Outcomes already decided right after the call,
    // an error or an existing connection, are handled without it.
    auto finished = detail::waitForSignal<QString>(self, &QtGattTransport::stepFinished, timeout);
    m_controller->connectToDevice();
    if (m_controller->error() != QLowEnergyController::NoError) {
        throw BleException(lastError().toStdString());
    }
    if (m_controller->state() == QLowEnergyController::ConnectedState) {
        co_return;
    }
    const auto result = co_await finished;
    if (!self) {
        throw BleException("Bluetooth link closed");
    }
    // When time runs out, the half-made connection is abandoned before the timeout is reported.
    if (!result) {
        m_controller->disconnectFromDevice();
        throw BleException("Connecting to the printer timed out");
    }
    if (!result->isEmpty()) {
        throw BleException(result->toStdString());
    }
}

QCoro::Task<> QtGattTransport::disconnectDevice()
{
    // With no controller, or one already unconnected, there is nothing to wait for.
    if (!m_controller || m_controller->state() == QLowEnergyController::UnconnectedState) {
        co_return;
    }
    auto gone = detail::waitForSignal<bool>(QPointer<QLowEnergyController>(m_controller.data()),
                                            &QLowEnergyController::disconnected,
                                            disconnectLimit);
    m_controller->disconnectFromDevice();
    // The state is checked again because disconnecting can finish inside disconnectFromDevice.
    if (m_controller && m_controller->state() != QLowEnergyController::UnconnectedState) {
        co_await gone;
    }
}

QCoro::Task<QList<GattServiceInfo>> QtGattTransport::discoverServices()
{
    QPointer<QtGattTransport> self(this);
    // Only ConnectedState passes, so a second discovery on the same connection throws: the
    // controller is then in DiscoveredState.
    if (!m_controller || m_controller->state() != QLowEnergyController::ConnectedState) {
        throw BleException("Bluetooth device is not connected");
    }
    auto finished = detail::waitForSignal<QString>(self, &QtGattTransport::stepFinished, discoveryLimit);
    m_controller->discoverServices();
    const auto result = co_await finished;
    if (!self || !m_controller) {
        throw BleException("Bluetooth link closed");
    }
    if (!result) {
        throw BleException("Service discovery timed out");
    }
    if (!result->isEmpty()) {
        throw BleException(result->toStdString());
    }

    QList<GattServiceInfo> services;
    const QList<QBluetoothUuid> uuids = m_controller->services();
    for (const QBluetoothUuid &uuid : uuids) {
        // createServiceObject can return null; such services are left out. m_services keeps the
        // newest object per identifier.
        QLowEnergyService *service = m_controller->createServiceObject(uuid, this);
        if (!service) {
            continue;
        }
        const QString id = shortId(uuid);
        m_services.insert(id, service);
        // Value changes are forwarded under the characteristic's short identifier, which is how
        // BleCommunicator matches ff01 and ff03.
        QObject::connect(service,
                         &QLowEnergyService::characteristicChanged,
                         this,
                         [this](const QLowEnergyCharacteristic &c, const QByteArray &value) {
                             Q_EMIT characteristicChanged(shortId(c.uuid()), value);
                         });
        const QPointer<QLowEnergyService> watched(service);
        auto details = detail::waitForSignal<QLowEnergyService::ServiceState>(
            watched, &QLowEnergyService::stateChanged, discoveryLimit);
        service->discoverDetails();
        // Follows state changes until the service is fully discovered or invalid. A time-out
        // breaks out, and the service is still reported with whatever characteristics it has.
        while (service->state() != QLowEnergyService::RemoteServiceDiscovered
               && service->state() != QLowEnergyService::InvalidService) {
            const auto changed = co_await details;
            if (!self || !watched) {
                throw BleException("Bluetooth link closed");
            }
            if (!changed) {
                break;
            }
            // A fresh wait is needed for each state change, because the service passes through
            // intermediate states on the way.
            details = detail::waitForSignal<QLowEnergyService::ServiceState>(
                watched, &QLowEnergyService::stateChanged, discoveryLimit);
        }
        GattServiceInfo info{id, {}};
        const auto characteristics = service->characteristics();
        for (const QLowEnergyCharacteristic &c : characteristics) {
            info.characteristics.append(shortId(c.uuid()));
        }
        services.append(info);
    }
    co_return services;
}

void QtGattTransport::enableNotifications(const QString &service, const QString &characteristic)
{
    QLowEnergyService *s = m_services.value(service);
    // Unknown services are ignored silently, characteristics without a CCCD descriptor are
    // skipped, and the descriptor write is not awaited.
    if (!s) {
        return;
    }
    const auto characteristics = s->characteristics();
    for (const QLowEnergyCharacteristic &c : characteristics) {
        if (shortId(c.uuid()) != characteristic) {
            continue;
        }
        const QLowEnergyDescriptor cccd = c.descriptor(
            QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration);
        if (cccd.isValid()) {
            s->writeDescriptor(cccd, QLowEnergyCharacteristic::CCCDEnableNotification);
        }
    }
}

QCoro::Task<> QtGattTransport::writeWithoutResponse(QString service,
                                                    QString characteristic,
                                                    QByteArray data)
{
    QLowEnergyService *s = m_services.value(service);
    // The write is queued without response; only an error the service reports at once is raised.
    if (!s || !isConnected()) {
        throw BleException("Bluetooth device is not connected");
    }
    const auto characteristics = s->characteristics();
    for (const QLowEnergyCharacteristic &c : characteristics) {
        if (shortId(c.uuid()) == characteristic) {
            s->writeCharacteristic(c, data, QLowEnergyService::WriteWithoutResponse);
            if (s->error() != QLowEnergyService::NoError) {
                throw BleException("Bluetooth write failed");
            }
            co_return;
        }
    }
    throw BleException("Bluetooth characteristic missing");
}

bool QtGattTransport::isConnected() const
{
    // Discovering and discovered states count as connected, since the controller reaches them only
    // after connecting.
    return m_controller
           && (m_controller->state() == QLowEnergyController::ConnectedState
               || m_controller->state() == QLowEnergyController::DiscoveringState
               || m_controller->state() == QLowEnergyController::DiscoveredState);
}

} // namespace zuno::ble
