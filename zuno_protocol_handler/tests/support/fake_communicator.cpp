/*
 * Implements the scripted link. connect and disconnect only change the published status. sendData
 * refuses to write when the status is not Connected or failWrites is set; otherwise it counts,
 * optionally delays, records and reports each write. Times are milliseconds on m_clock, started at
 * construction.
 */
#include "fake_communicator.h"

#include <zuno_protocol_handler/exception/zuno_un_connected_exception.h>

#include <qcoro/qcorotimer.h>

#include <stdexcept>

using zuno::protocol::ConnectionStatus;

FakeCommunicator::FakeCommunicator()
{
    m_clock.start();
}

QCoro::Task<> FakeCommunicator::connect()
{
    setStatus(ConnectionStatus::Connected);
    co_return;
}

QCoro::Task<> FakeCommunicator::sendData(QByteArray data)
{
    if (connectionStatus() != ConnectionStatus::Connected) {
        throw zuno::protocol::ZUNOUnConnectedException(connectionStatus());
    }
    if (failWrites) {
        throw std::runtime_error("write failed");
    }
    // Counted before the delay, so a test can see a write that has started but is not yet in
    // writes.
    ++writesStarted;
    const qint64 start = m_clock.elapsed();
    if (writeDelay.count() > 0) {
        co_await QCoro::sleepFor(writeDelay);
    }
    // startMs is taken before the delay and endMs after it, so endMs − startMs is at least
    // writeDelay.
    writes.append({data, start, m_clock.elapsed()});
    if (onWrite) {
        onWrite(data);
    }
}

QCoro::Task<> FakeCommunicator::disconnect()
{
    ++disconnectCalls;
    setStatus(ConnectionStatus::Disconnected);
    co_return;
}

void FakeCommunicator::setStatus(ConnectionStatus status)
{
    connectionStatusController().add(status);
}
