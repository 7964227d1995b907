#pragma once

#include "tessivane_export.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QNetworkRequest;

namespace tessivane {

class OneShotGate;

/// What the request headers are made of, read from the application state at the moment each
/// request leaves.
struct RequestHeaderState
{
    /// The chosen locale as a language tag ("zh-Hans"); empty when the user follows the system.
    QString localeTag;
    /// The signed-in user's token; empty when nobody is signed in.
    QString token;
};

/// Stamps `platform`, `app-version`, `language` and `token` on the requests of the shared HTTP
/// client. Nothing is added before the application has shown its first screen (the state reader
/// is not installed, or returns none), and nothing is added to a request for another place than
/// the business service's own scheme, host and port: addresses named by the server or by a
/// template never see the token.
///
/// On the application's shared client (`waitForState`) a business call made before the reader is
/// first installed waits in `ready` until it is, so that calls made during start-up (the printer
/// catalogue) carry the headers too. File transfers do not wait: they go without the headers.
class TESSIVANE_EXPORT HeaderInterceptor
{
public:
    /// Returns none while no screen is up.
    using StateReader = std::function<std::optional<RequestHeaderState>()>;

    /// `serviceUrl`: the business base address whose origin receives the headers.
    explicit HeaderInterceptor(QUrl serviceUrl, bool waitForState = false);
    ~HeaderInterceptor();

    /// The application installs the reader once its first screen is up, and removes it when it
    /// goes. Either releases the requests waiting in `ready`.
    void setStateReader(StateReader reader);
    const QUrl &serviceUrl() const { return m_serviceUrl; }

    /// Completes when a business call to `url` may leave: at once, except for a call to the
    /// service while this interceptor waits for a reader that was never installed.
    QCoro::Task<> ready(QUrl url);

    /// Adds the headers to the request, replacing any of the same names; never rejects one.
    void onRequest(QNetworkRequest &request) const;

    /// The `language` value of a locale tag or name: the part before the first "-", else before
    /// the first "_", else the whole text ("zh-Hans" gives "zh", "en_US" gives "en").
    static QString languageValue(const QString &locale);
    /// True when both addresses have the same scheme, host and port (default ports filled in).
    static bool sameOrigin(const QUrl &a, const QUrl &b);

private:
    QUrl m_serviceUrl;
    StateReader m_stateReader;
    bool m_waitForState = false;
    /// A reader was installed once: requests no longer wait, also after it was removed.
    bool m_stateSeen = false;
    QList<std::shared_ptr<OneShotGate>> m_waiting;
};

} // namespace tessivane
