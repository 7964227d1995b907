/*
 * Runs a fake web service and an HTTP client of the application against it. The constructor starts
 * the service, overwrites the run's current service settings with the fake's address and keys, and
 * only then builds the client with its header interceptor. `businessService` and `showFirstScreen`
 * work on that client. `outcomeOf` turns a task's result or failure into a string that tests
 * compare.
 */
#include "fake_backend.h"

#include "await_task.h"

#include <QTest>

#include <exception/api_response_exception.h>
#include <exception/app_exception.h>
#include <model/remote/http_client_exception.h>
#include <model/remote/service_settings.h>

using namespace std::chrono_literals;

namespace tessivane::test {

QString outcomeOf(QCoro::Task<QString> task)
{
    // Exceptions of any other type are not caught here and leave the test.
    try {
        return await(std::move(task));
    } catch (const ApiResponseException &e) {
        return QStringLiteral("ApiResponseException %1 %2").arg(e.statusCode()).arg(e.message());
    } catch (const MissingValueException &) {
        return QStringLiteral("MissingValueException");
    } catch (const ParseException &) {
        return QStringLiteral("ParseException");
    } catch (const NoServiceException &) {
        return QStringLiteral("NoServiceException");
    } catch (const HttpClientException &e) {
        return QStringLiteral("HttpClientException ") + httpErrorKindName(e.kind());
    }
}

HttpTimeouts FakeBackend::defaultTimeouts()
{
    // A test waits for the outcome it checks, never for the fake service to answer within a
    // limit: on a busy machine a reply can take many seconds. The tests of the time-outs
    // themselves give their own.
    return HttpTimeouts{.connect = 120s, .send = 120s, .receive = 120s};
}

FakeBackend::FakeBackend(HttpTimeouts timeouts, const QString &basePath)
    : m_service(std::make_unique<fake::FakeService>(fake::FakeCredentials::sample(), basePath))
{
    // A zero from `start()` is treated as not listening, and the run aborts.
    if (m_service->start() == 0) {
        qFatal("the fake service cannot listen on 127.0.0.1");
    }
    const fake::FakeCredentials &keys = m_service->credentials();
    // Starts from the current settings, so fields not set below keep their values.
    ServiceSettings settings = ServiceSettings::current();
    settings.serviceUrl = m_service->baseUrl().toString();
    settings.businessAppId = keys.businessAppId;
    settings.businessSecret = keys.businessSecret;
    settings.accountAppId = keys.accountAppId;
    settings.accountKey = keys.accountKey;
    // Analytics and storage point at the same fake origin, with storage under its "storage/" path.
    settings.analyticsUrl = m_service->baseUrl().toString();
    settings.analyticsMeasurementId = QStringLiteral("G-TEST000000");
    settings.analyticsSecret = QStringLiteral("testAnalyticsSecret000");
    settings.storageUrl = m_service->url(QStringLiteral("storage/")).toString();
    ServiceSettings::setCurrent(settings);

    HttpClient::Options options;
    options.timeouts = timeouts;
    // The interceptor is bound to the fake's base URL.
    options.interceptor = std::make_shared<HeaderInterceptor>(m_service->baseUrl());
    m_client = std::make_unique<HttpClient>(options);
}

FakeBackend::~FakeBackend() = default;

std::shared_ptr<BusinessService> FakeBackend::businessService()
{
    // Each call makes a new service that is given a raw pointer to the client; this backend keeps
    // ownership of the client.
    return std::make_shared<BusinessService>(m_service->baseUrl(), m_client.get());
}

void FakeBackend::showFirstScreen(const QString &token, const QString &localeTag)
{
    // Replaces any earlier reader. Copies of token and locale are captured, so every later request
    // reads these values.
    interceptor().setStateReader([token, localeTag]() -> std::optional<RequestHeaderState> {
        return RequestHeaderState{.localeTag = localeTag, .token = token};
    });
}

} // namespace tessivane::test
