#pragma once

#include "zuno_protocol_handler/core/base_request.h"

#include <QFuture>

#include <chrono>
#include <memory>

namespace zuno::protocol {

class BaseCommunicator;
class AbstractRequest;

namespace detail {
struct HandlerState;
}

/// One printer connection's request engine: a first-in first-out queue served one request at a
/// time, with the receive buffer matched against the waiting request's resolver. After a
/// handshake answer that switches scrambling on, every byte sent is XORed with the link key.
class ZUNOProtocolHandler
{
public:
    struct Timings
    {
        /// Pause after every pass of the request loop and of the receive loop.
        std::chrono::milliseconds loopPause{50};
        /// How long a request waits for its answer.
        std::chrono::milliseconds answerLimit{5000};
    };

    /// Starts the receive loop and the request loop and attaches to link, which must outlive
    /// this handler or be disposed through it.
    explicit ZUNOProtocolHandler(BaseCommunicator *link);
    ZUNOProtocolHandler(BaseCommunicator *link, Timings timings);
    ~ZUNOProtocolHandler();
    ZUNOProtocolHandler(const ZUNOProtocolHandler &) = delete;
    ZUNOProtocolHandler &operator=(const ZUNOProtocolHandler &) = delete;

    /// Queues request and returns its future; a link that is not connected fails it at once
    /// with ZUNOUnConnectedException.
    template<typename Request>
    QFuture<std::shared_ptr<const typename Request::Response>> enqueue(
        std::shared_ptr<Request> request)
    {
        auto future = request->future();
        enqueueRequest(std::move(request));
        return future;
    }

    /// Stops both loops, disposes the link, and fails every queued request with
    /// ZUNOUnConnectedException. A request being served runs on to its end.
    void dispose();

    bool isDisposed() const;

private:
    void enqueueRequest(std::shared_ptr<AbstractRequest> request);

    std::shared_ptr<detail::HandlerState> m_state;
};

} // namespace zuno::protocol
