#pragma once

#include "zuno_protocol_communicator_ble/transport/gatt_transport.h"

#include <zuno_protocol_handler/communicator/base_communicator.h>

#include <QList>
#include <QMetaObject>
#include <QString>

#include <memory>
#include <optional>

namespace zuno::ble {

/// The Bluetooth LE link to one printer: finds the serial service FF00, writes FF02 in chunks
/// under the printer's credits (FF03), and hands FF01 notifications to the receivers.
class BleCommunicator final : public zuno::protocol::BaseCommunicator
{
    Q_OBJECT
public:
    /// The chunk size until the printer announces one, and in place of an unusable one.
    static constexpr int defaultMtu = 20;

    explicit BleCommunicator(std::unique_ptr<GattTransport> device,
                             int connectTimeoutInSec = 5,
                             QObject *parent = nullptr);
    ~BleCommunicator() override;

    QCoro::Task<> connect() override;
    QCoro::Task<> sendData(QByteArray data) override;
    QCoro::Task<> disconnect() override;
    void dispose() override;

    int bufferCount() const { return m_bufferCount; }
    int mtu() const { return m_mtu; }
    int connectTimeoutInSec() const { return m_connectTimeoutInSec; }
    GattTransport *device() const { return m_device.get(); }

Q_SIGNALS:
    /// Credits and the chunk size have both been announced since connect began.
    void flowControlReady();
    /// A disconnect ended (whether or not it reported the link down).
    void disconnectFinished();

private:
    void applyFlowMessage(const QByteArray &message);
    void onConnectionState(bool connected);
    void dropNotifications();

    std::unique_ptr<GattTransport> m_device;
    int m_connectTimeoutInSec;
    std::optional<QString> m_writeCharacteristic;
    std::optional<QString> m_notifyDataCharacteristic;
    std::optional<QString> m_notifyFlowCharacteristic;
    std::optional<QMetaObject::Connection> m_connectionStateSubscription;
    QList<QMetaObject::Connection> m_notifySubscriptions;
    int m_bufferCount = 0;
    int m_mtu = defaultMtu;
    bool m_creditSeen = false;
    bool m_chunkSizeSeen = false;
    bool m_flowReadySignalled = false;
    // Counts connects, so that a disconnect that ends after a newer connect began leaves that
    // connection alone.
    int m_connectGeneration = 0;
    int m_disconnectsInFlight = 0;
};

} // namespace zuno::ble
