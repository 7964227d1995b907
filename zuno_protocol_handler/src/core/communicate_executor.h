#pragma once

#include "zuno_protocol_handler/communicator/base_communicator.h"
#include "zuno_protocol_handler/core/base_request.h"
#include "zuno_protocol_handler/core/received_data_holder.h"
#include "zuno_protocol_handler/core/zuno_protocol_handler.h"

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

namespace zuno::protocol::detail {

/// The answer slot of the request being served; the receive loop fills it.
class AnswerCompleter : public QObject
{
    Q_OBJECT
public:
    bool isDone() const { return m_done; }
    const ResponsePtr &response() const { return m_response; }

    void complete(ResponsePtr response)
    {
        if (m_done) {
            return;
        }
        m_done = true;
        m_response = std::move(response);
        Q_EMIT finished();
    }

    /// The waiter gave up; a later answer is dropped.
    void cancel() { m_done = true; }

Q_SIGNALS:
    void finished();

private:
    bool m_done = false;
    ResponsePtr m_response;
};

/// The request currently being served: its resolver and its answer slot.
struct CallbackHolder
{
    std::shared_ptr<BaseProtocolResolver> resolver;
    std::shared_ptr<AnswerCompleter> completer;
};

/// First in, first out.
class RequestQueue
{
public:
    void add(std::shared_ptr<AbstractRequest> request) { m_requests.push_back(std::move(request)); }
    std::shared_ptr<AbstractRequest> getNextRequest();
    /// Empties the queue and returns what it held, oldest first.
    std::deque<std::shared_ptr<AbstractRequest>> dispose() { return std::exchange(m_requests, {}); }

private:
    std::deque<std::shared_ptr<AbstractRequest>> m_requests;
};

/// Sends one request at a time over the link and matches the receive buffer against the waiting
/// request's resolver every loop pause.
class CommunicateExecutor : public std::enable_shared_from_this<CommunicateExecutor>
{
public:
    CommunicateExecutor(BaseCommunicator *link, ZUNOProtocolHandler::Timings timings);

    /// Starts the receive loop; it ends at the first pass after dispose().
    void start();
    QCoro::Task<ResponsePtr> handleSingleRequest(std::shared_ptr<AbstractRequest> request);

    void receivedData(const QByteArray &bytes);
    void clearReceived() { m_buffer.clear(); }
    void dispose();
    bool isDisposed() const { return m_disposed; }

private:
    static QCoro::Task<> receiveLoop(std::shared_ptr<CommunicateExecutor> self);
    void handleReceivedData();

    QPointer<BaseCommunicator> m_link;
    ZUNOProtocolHandler::Timings m_timings;
    ReceivedDataHolder m_buffer;
    bool m_disposed = false;
    std::optional<CallbackHolder> m_holder;
    // The key of the last handshake answer that switched scrambling on.
    std::optional<std::uint8_t> m_linkKey;
};

struct HandlerState
{
    QPointer<BaseCommunicator> link;
    ZUNOProtocolHandler::Timings timings;
    RequestQueue queue;
    std::shared_ptr<CommunicateExecutor> executor;
    StreamSubscription connectionSubscription;
    bool disposed = false;
};

} // namespace zuno::protocol::detail
