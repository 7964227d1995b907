#pragma once

#include "model/remote/http_client.h"
#include "tessivane_export.h"

namespace tessivane {

/// Holds the one HTTP client of the process, made on first use and kept until the application
/// object goes: connect 10 s, send 30 s, receive 30 s (900 s for downloads), with the header
/// interceptor for the business service of the run's settings.
class TESSIVANE_EXPORT HttpClientHolder
{
public:
    static HttpClientHolder &instance();

    HttpClient &client() const { return *m_client; }
    /// The interceptor of the shared client; the application installs its state reader here.
    HeaderInterceptor &interceptor() const { return *m_client->interceptor(); }

    /// The options the shared client is made with.
    static HttpClient::Options sharedOptions();

    HttpClientHolder(const HttpClientHolder &) = delete;
    HttpClientHolder &operator=(const HttpClientHolder &) = delete;

private:
    HttpClientHolder();

    HttpClient *m_client;
};

} // namespace tessivane
