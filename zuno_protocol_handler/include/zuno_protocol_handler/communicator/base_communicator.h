#pragma once

#include "zuno_protocol_handler/communicator/connection_status.h"
#include "zuno_protocol_handler/communicator/z_stream_controller_re_emit.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <qcoro/qcorotask.h>

#include <functional>

namespace zuno::protocol {

/// The byte link under one printer connection: connects, writes bytes, hands every received
/// block to its receivers and publishes its ConnectionStatus. The request engine talks to the
/// printer only through this.
class BaseCommunicator : public QObject
{
    Q_OBJECT
public:
    using ReceiveCallback = std::function<void(const QByteArray &)>;

    explicit BaseCommunicator(QObject *parent = nullptr);
    ~BaseCommunicator() override;

    /// Completes when the link can carry data.
    virtual QCoro::Task<> connect() = 0;
    /// Completes when all bytes are written; fails when they cannot all be written.
    virtual QCoro::Task<> sendData(QByteArray data) = 0;
    virtual QCoro::Task<> disconnect() = 0;

    /// Starts disconnect without waiting for it and drops every receiver. Links that keep more
    /// state release it first, then call this.
    virtual void dispose();

    /// Receivers get each received block in the order they were added.
    void addReceiveCallback(ReceiveCallback callback);
    /// A fixed copy of the receivers: a receiver added or removed while a block is handed out
    /// does not disturb that delivery.
    QList<ReceiveCallback> receiveCallbackList() const { return m_receiveCallbacks; }
    void clearReceiveCallbacks() { m_receiveCallbacks.clear(); }

    ZStreamControllerReEmit<ConnectionStatus> &connectionStatusController()
    {
        return m_connectionStatusController;
    }
    ConnectionStatus connectionStatus() const { return m_connectionStatusController.value(); }

protected:
    /// Hands a received block to every receiver, in order.
    void deliverReceived(const QByteArray &data);

private:
    QList<ReceiveCallback> m_receiveCallbacks;
    ZStreamControllerReEmit<ConnectionStatus> m_connectionStatusController{
        ConnectionStatus::Disconnected};
};

} // namespace zuno::protocol
