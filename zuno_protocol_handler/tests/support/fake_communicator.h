#pragma once

#include <zuno_protocol_handler/communicator/base_communicator.h>
#include <zuno_protocol_handler/core/base_request.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QList>
#include <QPromise>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <type_traits>

/// A scripted printer link for engine tests: records every write with its start and end time,
/// lets the test feed received blocks and change the status, and can delay or fail writes.
class FakeCommunicator : public zuno::protocol::BaseCommunicator
{
    Q_OBJECT
public:
    struct Write
    {
        QByteArray bytes;
        qint64 startMs;
        qint64 endMs;
    };

    FakeCommunicator();

    QCoro::Task<> connect() override;
    QCoro::Task<> sendData(QByteArray data) override;
    QCoro::Task<> disconnect() override;

    /// Hands bytes to the receivers as the link would on a notification.
    void receive(const QByteArray &bytes) { deliverReceived(bytes); }
    void setStatus(zuno::protocol::ConnectionStatus status);

    QList<Write> writes;
    int writesStarted = 0;
    std::chrono::milliseconds writeDelay{0};
    bool failWrites = false;
    int disconnectCalls = 0;
    /// Called with every written block (after the optional delay), e.g. to answer it.
    std::function<void(const QByteArray &)> onWrite;

private:
    QElapsedTimer m_clock;
};

/// A request that sends fixed bytes and waits for nothing, like a print job.
class RawRequest final : public zuno::protocol::BaseRequestWithoutResponse
{
public:
    explicit RawRequest(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {}
    QCoro::Task<QByteArray> toProtocolData() override { co_return m_bytes; }
    QString className() const override { return QStringLiteral("RawRequest"); }

private:
    QByteArray m_bytes;
};

/// The answer of BytesRequest: the bytes its resolver took.
class BytesResponse final : public zuno::protocol::BaseResponse
{
public:
    explicit BytesResponse(QByteArray bytes)
        : bytes(std::move(bytes))
    {}
    QString toString() const override
    {
        return QStringLiteral("BytesResponse{") + QString::fromLatin1(bytes.toHex()) + u'}';
    }
    QByteArray bytes;
};

/// Takes exactly n bytes from the front of the buffer once they are there.
class FixedLengthResolver final : public zuno::protocol::BaseProtocolResolver
{
public:
    explicit FixedLengthResolver(qsizetype n)
        : m_n(n)
    {}
    zuno::protocol::ResponsePtr process(zuno::protocol::ReceivedDataHolder &buffer) override
    {
        const QByteArray taken = buffer.getRange(0, m_n);
        if (taken.size() < m_n) {
            return nullptr;
        }
        buffer.removeData(m_n);
        return std::make_shared<const BytesResponse>(taken);
    }

private:
    qsizetype m_n;
};

/// A request that sends fixed bytes and waits for an answer of a fixed length.
class BytesRequest final : public zuno::protocol::BaseRequest<BytesResponse>
{
public:
    BytesRequest(QByteArray bytes, qsizetype answerLength)
        : m_bytes(std::move(bytes))
        , m_answerLength(answerLength)
    {}
    std::shared_ptr<zuno::protocol::BaseProtocolResolver> protocolResolver() const override
    {
        return std::make_shared<FixedLengthResolver>(m_answerLength);
    }
    QCoro::Task<QByteArray> toProtocolData() override { co_return m_bytes; }
    QString className() const override { return QStringLiteral("BytesRequest"); }

private:
    QByteArray m_bytes;
    qsizetype m_answerLength;
};

/// Runs the event loop until future finishes (at most timeoutMs); returns its result or rethrows
/// its error. QCoro::waitFor cannot be used for this: it never returns when the awaited work fails.
template<typename T>
T waitForFuture(QFuture<T> future, int timeoutMs = 20000)
{
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished()) {
            loop.exec();
        }
    }
    if (!future.isFinished()) {
        throw std::runtime_error("test: the future did not finish in time");
    }
    if constexpr (std::is_void_v<T>) {
        future.waitForFinished(); // rethrows a stored error
    } else {
        return future.result();
    }
}

/// The same for a task: returns when it is done, rethrowing its error.
template<typename T>
T waitForTask(QCoro::Task<T> task, int timeoutMs = 20000)
{
    QPromise<T> promise;
    auto future = promise.future();
    promise.start();
    auto run = [](QCoro::Task<T> t, QPromise<T> p) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await t;
            } else {
                T value = co_await t;
                p.addResult(std::move(value));
            }
        } catch (...) {
            p.setException(std::current_exception());
        }
        p.finish();
    };
    [[maybe_unused]] auto runner = run(std::move(task), std::move(promise));
    return waitForFuture(future, timeoutMs);
}
