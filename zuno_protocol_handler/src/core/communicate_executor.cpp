/*
 * Serves one request at a time on a printer link and matches incoming bytes to it.
 * handleSingleRequest installs the request's resolver and a completer, builds the bytes,
 * XOR-scrambles them when a link key is set, sends them, then waits up to the answer limit for the
 * completer to finish. receivedData only appends to the buffer; the receive loop started by start
 * polls that buffer every loop pause and lets the installed resolver consume a whole answer, which
 * completes the waiting request. start takes shared_from_this, so the executor must already be
 * owned by a shared_ptr.
 */
#include "communicate_executor.h"

#include "util/precise_sleep_p.h"
#include "zuno_protocol_handler/exception/zuno_timeout_exception.h"
#include "zuno_protocol_handler/exception/zuno_un_connected_exception.h"
#include "zuno_protocol_handler/protocol/general/handshake/general_handshake_request.h"
#include "zuno_protocol_handler/util/hex_util.h"

#include <log_util/log_util.h>

#include <qcoro/qcorosignal.h>

namespace zuno::protocol::detail {

// Hands out requests in the order they were queued, or null when none are waiting.
std::shared_ptr<AbstractRequest> RequestQueue::getNextRequest()
{
    if (m_requests.empty()) {
        return nullptr;
    }
    auto request = std::move(m_requests.front());
    m_requests.pop_front();
    return request;
}

CommunicateExecutor::CommunicateExecutor(BaseCommunicator *link,
                                         ZUNOProtocolHandler::Timings timings)
    : m_link(link)
    , m_timings(timings)
{}

void CommunicateExecutor::start()
{
    // The loop keeps its own shared pointer, so the executor stays alive until the loop sees the
    // disposed flag.
    [[maybe_unused]] auto loop = receiveLoop(shared_from_this());
}

void CommunicateExecutor::receivedData(const QByteArray &bytes)
{
    m_buffer.appendData(bytes);
}

void CommunicateExecutor::dispose()
{
    // The receive loop exits at its next check; clearing the buffer stops leftover bytes from
    // being resolved.
    m_disposed = true;
    m_buffer.clear();
}

QCoro::Task<ResponsePtr> CommunicateExecutor::handleSingleRequest(
    std::shared_ptr<AbstractRequest> request)
{
    auto completer = std::make_shared<AnswerCompleter>();
    // Installed before anything is sent: an answer may arrive while the bytes are still going out.
    m_holder = CallbackHolder{request->protocolResolver(), completer};
    try {
        // The key is read before building and sending, so a handshake answer that arrives
        // meanwhile does not scramble this request; the handshake itself therefore goes out plain.
        const std::optional<std::uint8_t> key = m_linkKey;
        auto build = request->toProtocolData();
        QByteArray bytes = co_await build;
        LogUtil::d(lcProtocol(),
                   QStringLiteral("execute request -> ") + request->toString() + QStringLiteral(" ")
                       + request->describeBytes(bytes));
        if (key) {
            char *raw = bytes.data();
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                raw[i] = static_cast<char>(static_cast<std::uint8_t>(raw[i]) ^ *key);
            }
        }
        // A request with no bytes sends nothing and needs no link.
        if (!bytes.isEmpty()) {
            if (!m_link) {
                throw ZUNOUnConnectedException(ConnectionStatus::Disconnected);
            }
            auto send = m_link->sendData(bytes);
            co_await send;
        }
        // Requests without an answer finish here, as soon as their bytes are written.
        if (!request->expectsResponse()) {
            co_return EmptyResponse::instance();
        }
        // The answer may already have been resolved while the bytes were going out; then there is
        // nothing to wait for.
        if (!completer->isDone()) {
            auto wait = qCoro(completer.get(), &AnswerCompleter::finished, m_timings.answerLimit);
            const auto answered = co_await wait;
            if (!answered) {
                throw ZUNOTimeoutException(QStringLiteral("%1: no answer within %2 ms")
                                               .arg(request->className())
                                               .arg(m_timings.answerLimit.count())
                                               .toStdString(),
                                           m_timings.answerLimit);
            }
        }
        co_return completer->response();
    } catch (...) {
        // The holder is dropped only if it still belongs to this request, since a resolved answer
        // may already have cleared it.
        if (m_holder && m_holder->completer == completer) {
            m_holder.reset();
        }
        completer->cancel();
        throw;
    }
}

QCoro::Task<> CommunicateExecutor::receiveLoop(std::shared_ptr<CommunicateExecutor> self)
{
    while (!self->m_disposed) {
        self->handleReceivedData();
        co_await sleepAtLeast(self->m_timings.loopPause);
    }
}

void CommunicateExecutor::handleReceivedData()
{
    if (m_buffer.isEmpty() || !m_holder) {
        return;
    }
    // Copied so the resolver and completer stay alive after the holder is reset just before
    // completion.
    const CallbackHolder holder = *m_holder;
    ResponsePtr response = holder.resolver->process(m_buffer);
    if (!response) {
        return; // not a whole answer yet: the same resolver tries again at the next pass
    }
    // A handshake answer that enables scrambling sets the key used for every later send.
    if (auto handshake = std::dynamic_pointer_cast<const GeneralHandshakeResponse>(response)) {
        if (auto enable = std::dynamic_pointer_cast<const GeneralEncryptEnable>(
                handshake->encrypt())) {
            m_linkKey = enable->nm();
        }
    }
    LogUtil::d(lcProtocol(), QStringLiteral("resolved response -> ") + response->toString());
    // Cleared before completing, so the next request can install its own holder.
    m_holder.reset();
    holder.completer->complete(std::move(response));
}

} // namespace zuno::protocol::detail
