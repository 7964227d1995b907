#pragma once

#include "zuno_protocol_handler/core/base_protocol_resolver.h"
#include "zuno_protocol_handler/core/base_response.h"

#include <QByteArray>
#include <QFuture>
#include <QPromise>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <stdexcept>

namespace zuno::protocol {

/// A printer request as the engine sees it, whatever its answer type: it builds its bytes, names
/// the resolver of its answer and is completed once, with the answer or an error.
class AbstractRequest
{
public:
    AbstractRequest();
    virtual ~AbstractRequest();
    AbstractRequest(const AbstractRequest &) = delete;
    AbstractRequest &operator=(const AbstractRequest &) = delete;

    /// Diagnostic sequence number 1..255, shared counter of all requests; never sent.
    int packNum() const { return m_packNum; }
    std::chrono::milliseconds timeout() const { return std::chrono::seconds(5); }

    /// A resolver for one execution of this request.
    virtual std::shared_ptr<BaseProtocolResolver> protocolResolver() const = 0;
    /// The request's bytes, before any link scrambling.
    virtual QCoro::Task<QByteArray> toProtocolData() = 0;
    /// False for requests that are finished as soon as their bytes are written.
    virtual bool expectsResponse() const { return true; }
    virtual QString className() const = 0;
    /// The bytes as debug lines show them; requests that carry secrets mask them here.
    virtual QString describeBytes(const QByteArray &bytes) const;

    /// "<class>{packNum: n, maxRetries:0, timeout:0:00:05.000000}".
    QString toString() const;

    /// Completes the caller's future; only the first completion counts.
    virtual void complete(ResponsePtr response) = 0;
    virtual void completeWithError(std::exception_ptr error) = 0;

private:
    int m_packNum;
};

/// Base of requests whose answer is a T (derived from BaseResponse).
template<typename T>
class BaseRequest : public AbstractRequest
{
public:
    using Response = T;

    BaseRequest() { m_promise.start(); }

    QFuture<std::shared_ptr<const T>> future() { return m_promise.future(); }

    void complete(ResponsePtr response) override
    {
        auto typed = std::dynamic_pointer_cast<const T>(response);
        if (!typed) {
            completeWithError(std::make_exception_ptr(
                std::runtime_error(("unexpected answer to " + className()).toStdString())));
            return;
        }
        if (m_done) {
            return;
        }
        m_done = true;
        m_promise.addResult(std::move(typed));
        m_promise.finish();
    }

    void completeWithError(std::exception_ptr error) override
    {
        if (m_done) {
            return;
        }
        m_done = true;
        m_promise.setException(error);
        m_promise.finish();
    }

private:
    QPromise<std::shared_ptr<const T>> m_promise;
    bool m_done = false;
};

/// Base of requests that are finished once their bytes are written (all print jobs).
class BaseRequestWithoutResponse : public BaseRequest<EmptyResponse>
{
public:
    std::shared_ptr<BaseProtocolResolver> protocolResolver() const override
    {
        return EmptyProtocolResolver::instance();
    }
    bool expectsResponse() const final { return false; }
};

} // namespace zuno::protocol
