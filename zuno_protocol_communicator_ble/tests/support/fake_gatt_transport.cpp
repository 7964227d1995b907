/*
 * Implements the fake link as plain state: one connected flag gates discovery and writes, public
 * lists record the calls, and optional hooks let a PrinterEmulator react. Connect either throws
 * the configured error or sets the flag, runs onConnect and reports true. Disconnect may first
 * wait disconnectDelay, and like dropLink it reports false only if the link was still up. Peer
 * notifications are posted to the next loop turn and delivered only while connected.
 */
#include "fake_gatt_transport.h"

#include <zuno_protocol_communicator_ble/exception/ble_exception.h>

#include <QPointer>
#include <QTimer>
#include <qcoro/qcorotimer.h>

using zuno::ble::BleException;
using zuno::ble::GattServiceInfo;

FakeGattTransport::FakeGattTransport() = default;

QList<GattServiceInfo> FakeGattTransport::printerServices()
{
    return {{QStringLiteral("1800"), {QStringLiteral("2a00")}},
            {QStringLiteral("ff00"),
             {QStringLiteral("ff01"), QStringLiteral("ff02"), QStringLiteral("ff03")}}};
}

QCoro::Task<> FakeGattTransport::connectDevice(std::chrono::milliseconds)
{
    // Counted before the error check, so failed attempts are counted too.
    ++connectCalls;
    if (!connectError.isEmpty()) {
        throw BleException(connectError.toStdString());
    }
    // Set before onConnect runs, so the hook and any write it triggers see a connected link.
    m_connected = true;
    if (onConnect) {
        onConnect();
    }
    Q_EMIT connectionStateChanged(true);
    co_return;
}

QCoro::Task<> FakeGattTransport::disconnectDevice()
{
    ++disconnectCalls;
    if (disconnectDelay.count() > 0) {
        // The transport can be destroyed during the sleep; the guard stops the coroutine from
        // touching it afterwards.
        QPointer<FakeGattTransport> self(this);
        co_await QCoro::sleepFor(disconnectDelay);
        if (!self) {
            co_return;
        }
    }
    // A link already dropped, or never connected, is not reported as lost a second time.
    if (m_connected) {
        m_connected = false;
        Q_EMIT connectionStateChanged(false);
    }
    co_return;
}

QCoro::Task<QList<GattServiceInfo>> FakeGattTransport::discoverServices()
{
    if (!m_connected) {
        throw BleException("device is not connected");
    }
    // A copy: QCoro's return_value moves from a non-const lvalue, which would empty the list.
    co_return QList<GattServiceInfo>(services);
}

void FakeGattTransport::enableNotifications(const QString &, const QString &characteristic)
{
    notificationsEnabled.append(characteristic);
    if (onEnableNotifications) {
        onEnableNotifications(characteristic);
    }
}

QCoro::Task<> FakeGattTransport::writeWithoutResponse(QString,
                                                      QString characteristic,
                                                      QByteArray data)
{
    if (!m_connected) {
        throw BleException("device is not connected");
    }
    if (characteristic != QStringLiteral("ff02")) {
        throw BleException("characteristic does not take writes");
    }
    // Recorded before onWrite runs, so the hook already finds this write in writes.
    writes.append(data);
    if (onWrite) {
        onWrite(data);
    }
    co_return;
}

void FakeGattTransport::notify(const QString &characteristic, const QByteArray &value)
{
    QPointer<FakeGattTransport> self(this);
    QTimer::singleShot(0, this, [self, characteristic, value] {
        // Checked at delivery time: a link dropped between notify and delivery swallows the value.
        if (self && self->m_connected) {
            Q_EMIT self->characteristicChanged(characteristic, value);
        }
    });
}

void FakeGattTransport::dropLink()
{
    if (!m_connected) {
        return;
    }
    m_connected = false;
    Q_EMIT connectionStateChanged(false);
}
