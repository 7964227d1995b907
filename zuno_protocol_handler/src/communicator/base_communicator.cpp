#include "zuno_protocol_handler/communicator/base_communicator.h"

namespace zuno::protocol {

BaseCommunicator::BaseCommunicator(QObject *parent)
    : QObject(parent)
{}

BaseCommunicator::~BaseCommunicator() = default;

void BaseCommunicator::dispose()
{
    // Not awaited on purpose: the caller is done with the link; a failure to disconnect
    // has nobody left to report to.
    [[maybe_unused]] auto pending = disconnect();
    m_receiveCallbacks.clear();
}

void BaseCommunicator::addReceiveCallback(ReceiveCallback callback)
{
    m_receiveCallbacks.append(std::move(callback));
}

void BaseCommunicator::deliverReceived(const QByteArray &data)
{
    const auto receivers = receiveCallbackList();
    for (const auto &receiver : receivers) {
        receiver(data);
    }
}

} // namespace zuno::protocol
