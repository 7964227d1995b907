#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include <fake_service/fake_service.h>
#include <model/remote/business_service.h>
#include <model/remote/http_client.h>

namespace tessivane::test {

/// What a call ended with, as the tests compare it: its result, or the kind of failure with the
/// service's code and message ("ApiResponseException 405 exists", "MissingValueException",
/// "ParseException", "NoServiceException", "HttpClientException badResponse").
QString outcomeOf(QCoro::Task<QString> task);

/// A call of `Repository` that completes with nothing, described as "done" (for tables of calls
/// that describe their results).
template<typename Repository>
std::function<QCoro::Task<QString>(Repository &)> done(
    std::function<QCoro::Task<>(Repository &)> operation)
{
    return [operation](Repository &repository) -> QCoro::Task<QString> {
        auto call = operation(repository);
        co_await call;
        co_return QStringLiteral("done");
    };
}

/// A fake web service on 127.0.0.1 and an HTTP client of the application pointed at it. The
/// run's service settings carry the fake's address and keys (so signing matches); the client has
/// a header interceptor for the fake's origin and time-outs no busy machine reaches.
class FakeBackend
{
public:
    /// Time-outs of two minutes: longer than the tests wait for any outcome, so a slow reply on a
    /// loaded machine fails no test that does not test the time-outs themselves.
    static HttpTimeouts defaultTimeouts();

    explicit FakeBackend(HttpTimeouts timeouts = defaultTimeouts(),
                         const QString &basePath = QStringLiteral("/"));
    ~FakeBackend();

    fake::FakeService &service() { return *m_service; }
    HttpClient &client() { return *m_client; }
    HeaderInterceptor &interceptor() { return *m_client->interceptor(); }
    /// A web-service client for the fake service over this backend's HTTP client (for the
    /// repositories under test).
    std::shared_ptr<BusinessService> businessService();

    /// From now on requests carry the headers as after the first screen, for the user with this
    /// token (empty: nobody signed in) and this chosen locale (empty: the system's).
    void showFirstScreen(const QString &token = QString(),
                         const QString &localeTag = QStringLiteral("zh-Hans"));

private:
    std::unique_ptr<fake::FakeService> m_service;
    std::unique_ptr<HttpClient> m_client;
};

} // namespace tessivane::test
