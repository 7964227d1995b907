/*
 * Front end of the protocol: the handler owns a shared state that holds the link, the timings, a
 * request queue and one executor. Construction starts the executor's receive loop and a request
 * loop. It also passes every received chunk to the executor and clears the executor's buffer
 * whenever the link leaves the connected state. Callers enqueue requests, and the request loop
 * serves them one at a time in arrival order, completing each with its response or its error.
 * dispose() or destruction stops both loops and fails whatever is still queued.
 */
#include "zuno_protocol_handler/core/zuno_protocol_handler.h"

#include "communicate_executor.h"
#include "util/precise_sleep_p.h"
#include "zuno_protocol_handler/communicator/base_communicator.h"
#include "zuno_protocol_handler/exception/zuno_un_connected_exception.h"
#include "zuno_protocol_handler/util/hex_util.h"

#include <log_util/log_util.h>

namespace zuno::protocol {

namespace {

// The loop holds its own reference to the state, so the state outlives the handler while a pass is
// running; the loop ends at the first check after disposed is set.
QCoro::Task<> requestLoop(std::shared_ptr<detail::HandlerState> state)
{
    while (!state->disposed) {
        if (auto request = state->queue.getNextRequest()) {
            // An exception from sending or resolving goes to that request only, and the loop
            // carries on with the next one.
            try {
                auto serve = state->executor->handleSingleRequest(request);
                ResponsePtr response = co_await serve;
                request->complete(std::move(response));
            } catch (...) {
                request->completeWithError(std::current_exception());
            }
        }
        // The pause follows every pass, whether a request was served or the queue was empty.
        co_await detail::sleepAtLeast(state->timings.loopPause);
    }
}

// Stops both loops and releases every caller still waiting in the queue.
void shutDown(detail::HandlerState &state)
{
    state.disposed = true;
    state.executor->dispose();
    // The queue is emptied first, and then each waiting request is failed as Disconnected, oldest
    // first.
    const auto waiting = state.queue.dispose();
    for (const auto &request : waiting) {
        request->completeWithError(
            std::make_exception_ptr(ZUNOUnConnectedException(ConnectionStatus::Disconnected)));
    }
    state.connectionSubscription.cancel();
}

} // namespace

ZUNOProtocolHandler::ZUNOProtocolHandler(BaseCommunicator *link)
    : ZUNOProtocolHandler(link, Timings{})
{}

ZUNOProtocolHandler::ZUNOProtocolHandler(BaseCommunicator *link, Timings timings)
    : m_state(std::make_shared<detail::HandlerState>())
{
    m_state->link = link;
    m_state->timings = timings;
    m_state->executor = std::make_shared<detail::CommunicateExecutor>(link, timings);
    m_state->executor->start();

    // The callbacks hold only a weak reference, so they do nothing once the executor is released.
    std::weak_ptr<detail::CommunicateExecutor> weakExecutor = m_state->executor;
    m_state->connectionSubscription = link->connectionStatusController().listen(
        [weakExecutor](const ConnectionStatus &status) {
            // Any status other than Connected drops the partial answer held in the receive buffer.
            if (status == ConnectionStatus::Connected) {
                return;
            }
            if (auto executor = weakExecutor.lock()) {
                executor->clearReceived();
            }
        });

    [[maybe_unused]] auto loop = requestLoop(m_state);

    link->addReceiveCallback([weakExecutor](const QByteArray &bytes) {
        auto executor = weakExecutor.lock();
        if (!executor || executor->isDisposed()) {
            return;
        }
        LogUtil::d(lcProtocol(), QStringLiteral("received data -> ") + HexUtil::toHexString(bytes));
        executor->receivedData(bytes);
    });
}

ZUNOProtocolHandler::~ZUNOProtocolHandler()
{
    // Skipped after dispose(), which has already run the shutdown.
    if (!m_state->disposed) {
        shutDown(*m_state);
    }
}

void ZUNOProtocolHandler::enqueueRequest(std::shared_ptr<AbstractRequest> request)
{
    LogUtil::d(lcProtocol(), QStringLiteral("enqueue request -> ") + request->toString());
    // A link object that no longer exists counts as Disconnected.
    const ConnectionStatus status = m_state->link ? m_state->link->connectionStatus()
                                                  : ConnectionStatus::Disconnected;
    // A rejected request is completed at once with the reason, and a disposed handler always
    // reports Disconnected.
    if (m_state->disposed || status != ConnectionStatus::Connected) {
        request->completeWithError(std::make_exception_ptr(
            ZUNOUnConnectedException(m_state->disposed ? ConnectionStatus::Disconnected : status)));
        return;
    }
    m_state->queue.add(std::move(request));
}

void ZUNOProtocolHandler::dispose()
{
    if (m_state->disposed) {
        return;
    }
    m_state->disposed = true;
    // Unlike the destructor, dispose() also disposes the link itself before shutting down.
    if (m_state->link) {
        m_state->link->dispose();
    }
    shutDown(*m_state);
}

bool ZUNOProtocolHandler::isDisposed() const
{
    return m_state->disposed;
}

} // namespace zuno::protocol
