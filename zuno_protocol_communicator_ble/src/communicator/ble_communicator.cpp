/*
 * Runs one printer link over a GattTransport. connect waits out pending disconnects, connects, and
 * discovers service ff00 with its ff02 write, ff01 data and ff03 flow characteristics. It then
 * subscribes to their notifications and waits until the printer has announced both credits and a
 * chunk size. sendData splits each payload into chunks of that size and spends one credit per
 * chunk, polling while none are left. Flow messages add credits or replace the chunk size, and the
 * transport's connection signal and disconnect drive the published status. A connect-generation
 * counter and an in-flight disconnect count keep a late disconnect from tearing down a newer
 * connection.
 */
#include "zuno_protocol_communicator_ble/communicator/ble_communicator.h"

#include "util/link_wait_p.h"
#include "zuno_protocol_communicator_ble/exception/ble_exception.h"

#include <log_util/log_util.h>
#include <zuno_protocol_handler/exception/zuno_timeout_exception.h>
#include <zuno_protocol_handler/exception/zuno_un_connected_exception.h>
#include <zuno_protocol_handler/util/hex_util.h>

#include <QPointer>
#include <qcoro/qcorotimer.h>

namespace zuno::ble {

using zuno::protocol::ConnectionStatus;
using zuno::protocol::ZUNOUnConnectedException;

namespace {

const QString serviceId = QStringLiteral("ff00");
const QString writeId = QStringLiteral("ff02");
const QString dataId = QStringLiteral("ff01");
const QString flowId = QStringLiteral("ff03");

// How often sendData rechecks credits and the connection while it waits; credits are polled, not
// awaited by signal.
constexpr std::chrono::milliseconds creditPoll{5};

} // namespace

BleCommunicator::BleCommunicator(std::unique_ptr<GattTransport> device,
                                 int connectTimeoutInSec,
                                 QObject *parent)
    : BaseCommunicator(parent)
    , m_device(std::move(device))
    , m_connectTimeoutInSec(connectTimeoutInSec)
{
    // Transport errors outside an operation only matter for the trace.
    QObject::connect(m_device.get(), &GattTransport::errorOccurred, this, [](const QString &e) {
        LogUtil::d(lcBle(), QStringLiteral("ble error -> ") + e);
    });
}

BleCommunicator::~BleCommunicator()
{
    dropNotifications();
    if (m_connectionStateSubscription) {
        QObject::disconnect(*m_connectionStateSubscription);
    }
}

QCoro::Task<> BleCommunicator::connect()
{
    // self turns null if the communicator is deleted during any co_await. Every resume checks it
    // before touching members and throws Disconnected instead.
    QPointer<BleCommunicator> self(this);
    // The limit applies to each wait separately (every pending disconnect, connectDevice and flow
    // control), not to connect as a whole.
    const std::chrono::milliseconds limit = std::chrono::seconds(m_connectTimeoutInSec);

    // A disconnect still on its way (dispose does not wait for it) ends first: otherwise it would
    // cut the device off under this connection and report it down.
    while (m_disconnectsInFlight > 0) {
        auto ended = detail::waitForSignal<bool>(self, &BleCommunicator::disconnectFinished, limit);
        const auto finished = co_await ended;
        if (!self) {
            throw ZUNOUnConnectedException(ConnectionStatus::Disconnected);
        }
        // A disconnect that has not finished within the limit is given up on, and the connect goes
        // ahead anyway.
        if (!finished) {
            break;
        }
    }
    // Bumped before connecting, so a disconnect that started earlier finds a different generation
    // when it ends and leaves the status alone.
    ++m_connectGeneration;

    auto connecting = m_device->connectDevice(limit);
    co_await connecting;
    if (!self) {
        throw ZUNOUnConnectedException(ConnectionStatus::Disconnected);
    }
    // Connected is published as soon as the device connects, before the services are checked; a
    // missing characteristic below still throws after this.
    connectionStatusController().add(ConnectionStatus::Connected);

    auto discovering = m_device->discoverServices();
    const QList<GattServiceInfo> services = co_await discovering;
    if (!self) {
        throw ZUNOUnConnectedException(ConnectionStatus::Disconnected);
    }
    dropNotifications(); // nothing of an earlier connection's handlers stays behind
    // Only the write characteristic is reset here; dropNotifications has just reset the two notify
    // ones.
    m_writeCharacteristic.reset();
    for (const GattServiceInfo &service : services) {
        // Matching ignores case and only service ff00 counts. If a characteristic appears more
        // than once, the last match wins.
        if (service.uuid.toLower() != serviceId) {
            continue;
        }
        for (const QString &characteristic : service.characteristics) {
            const QString id = characteristic.toLower();
            if (id == writeId) {
                m_writeCharacteristic = id;
            } else if (id == dataId) {
                m_notifyDataCharacteristic = id;
            } else if (id == flowId) {
                m_notifyFlowCharacteristic = id;
            }
        }
    }
    if (!m_writeCharacteristic) {
        throw BleException("Failed to get target write characteristic");
    }
    if (!m_notifyDataCharacteristic) {
        throw BleException("Failed to get target notify data characteristic");
    }
    if (!m_notifyFlowCharacteristic) {
        throw BleException("Failed to get target notify flow characteristic");
    }

    m_device->enableNotifications(serviceId, *m_notifyDataCharacteristic);
    // The lambda captures a copy because dropNotifications resets m_notifyDataCharacteristic.
    const QString data = *m_notifyDataCharacteristic;
    m_notifySubscriptions.append(
        QObject::connect(m_device.get(),
                         &GattTransport::characteristicChanged,
                         this,
                         [this, data](const QString &characteristic, const QByteArray &value) {
                             // Empty notifications are ignored. The payload is deep-copied into a
                             // new QByteArray before it goes to deliverReceived.
                             if (characteristic != data || value.isEmpty()) {
                                 return;
                             }
                             LogUtil::d(lcBle(),
                                        QStringLiteral("ble received -> ")
                                            + zuno::protocol::HexUtil::toHexString(value));
                             deliverReceived(QByteArray(value.constData(), value.size()));
                         }));

    m_device->enableNotifications(serviceId, *m_notifyFlowCharacteristic);
    // The flow state is reset between enabling the flow notification and connecting its handler.
    // No co_await separates those steps, so every announcement is counted against the fresh state.
    m_mtu = defaultMtu;
    m_bufferCount = 0;
    m_creditSeen = false;
    m_chunkSizeSeen = false;
    m_flowReadySignalled = false;
    const QString flow = *m_notifyFlowCharacteristic;
    m_notifySubscriptions.append(
        QObject::connect(m_device.get(),
                         &GattTransport::characteristicChanged,
                         this,
                         [this, flow](const QString &characteristic, const QByteArray &value) {
                             if (characteristic == flow) {
                                 applyFlowMessage(value);
                             }
                         }));

    // Replaces any earlier connection-state handler, so repeated connects do not stack them.
    if (m_connectionStateSubscription) {
        QObject::disconnect(*m_connectionStateSubscription);
    }
    m_connectionStateSubscription = QObject::connect(m_device.get(),
                                                     &GattTransport::connectionStateChanged,
                                                     this,
                                                     [this](bool connected) {
                                                         onConnectionState(connected);
                                                     });
    onConnectionState(m_device->isConnected()); // the current state comes first

    // Waits for flowControlReady, which applyFlowMessage emits once both a credit message and a
    // chunk-size message have arrived.
    if (!m_flowReadySignalled) {
        auto flowReady = detail::waitForSignal<bool>(self, &BleCommunicator::flowControlReady, limit);
        const auto ready = co_await flowReady;
        if (!self) {
            throw ZUNOUnConnectedException(ConnectionStatus::Disconnected);
        }
        if (!ready) {
            // The printer never set up its flow control: nothing could be sent over this link.
            [[maybe_unused]] auto closing = disconnect();
            throw zuno::protocol::ZUNOTimeoutException(
                "The printer announced no credits or chunk size within "
                    + std::to_string(m_connectTimeoutInSec) + " s",
                limit);
        }
    }
}

QCoro::Task<> BleCommunicator::sendData(QByteArray data)
{
    QPointer<BleCommunicator> self(this);
    if (connectionStatus() != ConnectionStatus::Connected || !m_writeCharacteristic) {
        throw ZUNOUnConnectedException(connectionStatus());
    }
    // The chunk size of this send; an announcement during the send applies to the next one.
    const qsizetype chunk = m_mtu;
    const QString characteristic = *m_writeCharacteristic;
    // For example, 45 bytes with a chunk size of 20 go out as 20, 20 and 5 bytes and use three
    // credits; an empty payload sends nothing.
    for (qsizetype offset = 0; offset < data.size(); offset += chunk) {
        // A dropped connection ends this wait, and the check below then throws.
        while (m_bufferCount < 1) {
            co_await QCoro::sleepFor(creditPoll);
            if (!self) {
                throw ZUNOUnConnectedException(ConnectionStatus::Disconnected);
            }
            if (connectionStatus() != ConnectionStatus::Connected) {
                break;
            }
        }
        if (connectionStatus() != ConnectionStatus::Connected) {
            // Cut off: the rest of the bytes never reach the printer, so the caller must know.
            throw ZUNOUnConnectedException(connectionStatus());
        }
        // The credit is taken before the write starts; an exception from the write ends the whole
        // send.
        --m_bufferCount;
        auto write = m_device->writeWithoutResponse(serviceId,
                                                    characteristic,
                                                    data.mid(offset, chunk));
        co_await write;
        if (!self) {
            throw ZUNOUnConnectedException(ConnectionStatus::Disconnected);
        }
    }
}

QCoro::Task<> BleCommunicator::disconnect()
{
    QPointer<BleCommunicator> self(this);
    // The generation at the start decides, at the end, whether this disconnect still owns the
    // connection.
    const int generation = m_connectGeneration;
    ++m_disconnectsInFlight;
    auto closing = m_device->disconnectDevice();
    try {
        // If disconnectDevice throws, the counter still drops and disconnectFinished is still
        // emitted, so a waiting connect can go on; the error then propagates.
        co_await closing;
    } catch (...) {
        if (self) {
            --m_disconnectsInFlight;
            Q_EMIT disconnectFinished();
        }
        throw;
    }
    if (!self) {
        co_return;
    }
    --m_disconnectsInFlight;
    // Only when no connect began in the meantime are the state handler removed and Disconnected
    // published. disconnectFinished is emitted either way.
    if (generation == m_connectGeneration) {
        if (m_connectionStateSubscription) {
            QObject::disconnect(*m_connectionStateSubscription);
            m_connectionStateSubscription.reset();
        }
        connectionStatusController().add(ConnectionStatus::Disconnected);
    }
    Q_EMIT disconnectFinished();
}

void BleCommunicator::dispose()
{
    // Only the notification handlers are dropped before the base class disposes; the
    // connection-state handler and the device link stay.
    dropNotifications();
    BaseCommunicator::dispose();
}

void BleCommunicator::applyFlowMessage(const QByteArray &message)
{
    LogUtil::d(lcBle(),
               QStringLiteral("ble flow -> ") + zuno::protocol::HexUtil::toHexString(message));
    // A credit message is 0x01 followed by a count byte, which is added to the balance; for
    // example, 01 05 adds 5 credits.
    if (message.size() == 2 && static_cast<quint8>(message[0]) == 0x01) {
        m_bufferCount += static_cast<quint8>(message[1]);
        m_creditSeen = true;
    } else if (message.size() == 3 && static_cast<quint8>(message[0]) == 0x02) {
        // A chunk-size message is 0x02 followed by a little-endian 16-bit size. For example, 02 f4
        // 00 gives 244, and 02 00 00 falls back to 20.
        const int announced = static_cast<quint8>(message[2]) * 256
                              + static_cast<quint8>(message[1]);
        // A chunk size of 0 would never advance a send.
        m_mtu = announced >= 1 ? announced : defaultMtu;
        m_chunkSizeSeen = true;
    } else {
        return;
    }
    // flowControlReady fires at most once per connect, however many announcements follow.
    if (m_creditSeen && m_chunkSizeSeen && !m_flowReadySignalled) {
        m_flowReadySignalled = true;
        Q_EMIT flowControlReady();
    }
}

void BleCommunicator::onConnectionState(bool connected)
{
    if (connected) {
        connectionStatusController().add(ConnectionStatus::Connected);
        return;
    }
    // A drop publishes Disconnected and removes the data and flow handlers; the next connect sets
    // them up again after discovery.
    connectionStatusController().add(ConnectionStatus::Disconnected);
    dropNotifications();
}

void BleCommunicator::dropNotifications()
{
    // m_writeCharacteristic survives this, so after a drop sendData relies on its status check.
    for (const auto &subscription : std::as_const(m_notifySubscriptions)) {
        QObject::disconnect(subscription);
    }
    m_notifySubscriptions.clear();
    m_notifyDataCharacteristic.reset();
    m_notifyFlowCharacteristic.reset();
}

} // namespace zuno::ble
