/*
 * Runs the browser side of a third-party sign-in. BrowserAuthWindow starts a local HTTP listener
 * on the callback address's port, opens the sign-in page in the system browser, and emits
 * pageFinished with the full address of each GET the browser sends back. The listener answers the
 * callback path with a short localized return page and every other path with 404. A single-shot
 * timer closes the window once its lifetime runs out. open() also calls close() first, so a window
 * holds at most one listener at a time.
 */
#include "feature/account/third/auth_window.h"

#include "feature/account/third/oauth_attempt.h"
#include "generated/l10n.h"
#include "util/launch_url_util.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QLoggingCategory>
#include <QTcpServer>

namespace tessivane {

Q_LOGGING_CATEGORY(lcAuthWindow, "tessivane.account.auth")

namespace {

// The translated text is HTML-escaped so that its characters cannot break the page markup.
QByteArray returnPage()
{
    const QString text = S::current().login_third_return().toHtmlEscaped();
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Tessivane</title>"
                          "<style>body{font-family:sans-serif;margin:15vh auto;max-width:32em;"
                          "text-align:center;color:#333}</style></head><body><p>%1</p></body></html>")
        .arg(text)
        .toUtf8();
}

} // namespace

AuthWindow::AuthWindow(QObject *parent)
    : QObject(parent)
{}

AuthWindow::~AuthWindow() = default;

/// Takes the browser's requests on 127.0.0.1: each is reported with the listener's own scheme,
/// host and port; only the callback path gets the return page.
class BrowserAuthWindow::Listener final : public QAbstractHttpServer
{
public:
    Listener(QUrl callback, std::function<void(const QUrl &)> report)
        : m_callback(std::move(callback))
        , m_report(std::move(report))
    {}

    bool start()
    {
        // listen() returns the port it bound, so the comparison fails when that exact port could
        // not be taken. Port 0 is rejected because it would bind an arbitrary port that the
        // browser could not know.
        const quint16 port = static_cast<quint16>(m_callback.port());
        return port != 0 && listen(QHostAddress::LocalHost, port) == port;
    }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        QUrl address = m_callback.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
        address.setPath(request.url().path(QUrl::FullyEncoded), QUrl::StrictMode);
        address.setQuery(request.url().query(QUrl::FullyEncoded), QUrl::StrictMode);
        const bool isCallbackPath = address.path(QUrl::FullyEncoded)
                                    == m_callback.path(QUrl::FullyEncoded);
        QHttpServerResponder responder = makeResponder(request, socket);
        if (isCallbackPath && request.method() == QHttpServerRequest::Method::Get) {
            responder.write(returnPage(), "text/html; charset=utf-8");
        } else {
            responder.write(QHttpServerResponder::StatusCode::NotFound);
        }
        // Every GET is reported, not only the callback path, so the receiver decides which one
        // matters. Requests with other methods are answered but never reported.
        if (request.method() == QHttpServerRequest::Method::Get) {
            m_report(address);
        }
        // Returning true marks the request as handled, so missingHandler is not reached for it.
        return true;
    }

    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    QUrl m_callback;
    std::function<void(const QUrl &)> m_report;
};

BrowserAuthWindow::BrowserAuthWindow(QUrl callbackAddress,
                                     std::chrono::milliseconds lifetime,
                                     QObject *parent)
    : AuthWindow(parent)
    , m_callback(std::move(callbackAddress))
    , m_lifetime(lifetime)
{
    // Single-shot, so the lifetime is one deadline counted from a successful open.
    m_expiry.setSingleShot(true);
    connect(&m_expiry, &QTimer::timeout, this, &BrowserAuthWindow::close);
}

BrowserAuthWindow::~BrowserAuthWindow() = default;

AuthWindowFactory BrowserAuthWindow::factory()
{
    return [](const QUrl &callbackAddress) {
        return std::make_shared<BrowserAuthWindow>(callbackAddress);
    };
}

bool BrowserAuthWindow::open(const QUrl &address)
{
    // Closing first frees the port of any earlier attempt before binding it again.
    close();
    QPointer<BrowserAuthWindow> self(this);
    auto listener = std::make_unique<Listener>(m_callback, [self](const QUrl &page) {
        // Reported from the next turn of the event loop: the receiver may close this window.
        QMetaObject::invokeMethod(
            self,
            [self, page] {
                // close() empties m_listener, so a page reported after closing is dropped instead
                // of emitted.
                if (self && self->m_listener) {
                    Q_EMIT self->pageFinished(page);
                }
            },
            Qt::QueuedConnection);
    });
    // On failure nothing is stored and the timer is not started, so isListening() stays false.
    if (!listener->start()) {
        qCWarning(lcAuthWindow) << "cannot listen for the sign-in callback at"
                                << OAuthSupport::redactedAddress(m_callback);
        return false;
    }
    m_listener = std::move(listener);
    try {
        LaunchUrlUtil::openUrl(address.toString(QUrl::FullyEncoded));
    } catch (const std::exception &) {
        qCWarning(lcAuthWindow) << "cannot open the sign-in page"
                                << OAuthSupport::redactedAddress(address);
        // Frees the port that was just bound, since no browser will call back.
        close();
        return false;
    }
    // The timer starts only after the browser was launched, so the lifetime counts from the page
    // opening.
    m_expiry.start(m_lifetime);
    return true;
}

void BrowserAuthWindow::close()
{
    m_expiry.stop();
    if (m_listener) {
        // The port is free at once for the next attempt; a request being answered may still
        // hold one of the listener's sockets, so the listener itself goes afterwards.
        for (QTcpServer *server : m_listener->servers()) {
            server->close();
        }
        // release() gives up ownership without deleting, and deleteLater deletes the listener once
        // control returns to the event loop. m_listener is null from here on, so isListening() is
        // false at once.
        m_listener.release()->deleteLater();
    }
}

bool BrowserAuthWindow::isListening() const
{
    // True from a successful open until close(), whether called directly or by the timer.
    return m_listener != nullptr;
}

} // namespace tessivane
