/*
 * Adds the shared headers to requests bound for the business service's origin and can hold back
 * service calls until the application first supplies its state. `ready` parks a call on a
 * `OneShotGate` kept in `m_waiting`. `setStateReader` stores the reader, marks the state as seen
 * and opens every parked gate. `onRequest` asks the reader for fresh state on each request, so a
 * locale or token change shows on the next request without any further call.
 */
#include "model/remote/header_interceptor.h"

#include "util/one_shot_gate.h"

#include <QCoreApplication>
#include <QLocale>
#include <QNetworkRequest>

namespace tessivane {

namespace {

int portOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https")  ? 443
                    : scheme == QLatin1String("http") ? 80
                                                      : -1);
}

} // namespace

HeaderInterceptor::HeaderInterceptor(QUrl serviceUrl, bool waitForState)
    : m_serviceUrl(std::move(serviceUrl))
    , m_waitForState(waitForState)
{}

HeaderInterceptor::~HeaderInterceptor() = default;

void HeaderInterceptor::setStateReader(StateReader reader)
{
    m_stateReader = std::move(reader);
    // This is set before any gate opens, so a resumed call that asks `ready` again returns at
    // once. Installing an empty reader also sets it.
    m_stateSeen = true;
    // Opening a gate resumes its request at once, which may wait again for nothing else here.
    const QList<std::shared_ptr<OneShotGate>> waiting = std::exchange(m_waiting, {});
    for (const std::shared_ptr<OneShotGate> &gate : waiting) {
        gate->open();
    }
}

QCoro::Task<> HeaderInterceptor::ready(QUrl url)
{
    // Only a waiting interceptor holds back a call, only before the first install, and only for
    // its own valid origin.
    if (!m_waitForState || m_stateSeen || !m_serviceUrl.isValid() || !sameOrigin(url, m_serviceUrl)) {
        co_return;
    }
    // The list and the suspended call share the gate, so it stays alive until it is opened.
    auto gate = std::make_shared<OneShotGate>();
    m_waiting.append(gate);
    co_await gate->wait();
}

void HeaderInterceptor::onRequest(QNetworkRequest &request) const
{
    // A removed reader, an invalid service address or another origin leaves the request untouched.
    if (!m_stateReader || !m_serviceUrl.isValid() || !sameOrigin(request.url(), m_serviceUrl)) {
        return;
    }
    const std::optional<RequestHeaderState> state = m_stateReader();
    if (!state) {
        return;
    }
    // An empty tag follows the system locale, for example "en_US", which gives "en".
    const QString locale = state->localeTag.isEmpty() ? QLocale::system().name() : state->localeTag;
    request.setRawHeader("platform", "macos");
    request.setRawHeader("app-version", QCoreApplication::applicationVersion().toUtf8());
    request.setRawHeader("language", languageValue(locale).toUtf8());
    if (!state->token.isEmpty()) {
        request.setRawHeader("token", state->token.toUtf8());
    } else if (request.hasRawHeader("token")) {
        // A null value clears a token the request already carried, so a signed-out state sends
        // none.
        request.setRawHeader("token", QByteArray());
    }
}

QString HeaderInterceptor::languageValue(const QString &locale)
{
    // The '-' is searched first across the whole text: "en_US-x" gives "en_US", not "en".
    for (const QChar separator : {QLatin1Char('-'), QLatin1Char('_')}) {
        const qsizetype at = locale.indexOf(separator);
        if (at >= 0) {
            return locale.left(at);
        }
    }
    return locale;
}

bool HeaderInterceptor::sameOrigin(const QUrl &a, const QUrl &b)
{
    // Both hosts must match without case, and ports are compared with defaults filled in.
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

} // namespace tessivane
