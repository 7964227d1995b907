#include "model/remote/http_client_holder.h"

#include "model/remote/service_settings.h"

#include <QCoreApplication>

using namespace std::chrono_literals;

namespace tessivane {

HttpClientHolder &HttpClientHolder::instance()
{
    static HttpClientHolder holder;
    return holder;
}

HttpClient::Options HttpClientHolder::sharedOptions()
{
    HttpClient::Options options;
    options.timeouts = HttpTimeouts{.connect = 10s, .send = 30s, .receive = 30s};
    options.downloadReceiveTimeout = 900s;
    // Calls made while the application starts wait for its state, and so carry its headers.
    options.interceptor = std::make_shared<HeaderInterceptor>(
        QUrl(ServiceSettings::current().serviceUrl), true);
    return options;
}

// The client belongs to the application object, so that it goes before Qt's network layer does.
HttpClientHolder::HttpClientHolder()
    : m_client(new HttpClient(sharedOptions(), QCoreApplication::instance()))
{}

} // namespace tessivane
