#pragma once

#include "tessivane_export.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class QAbstractHttpServer;

namespace tessivane {

/// Where the user signs in with WeChat or QQ: shows the service's authorisation page and
/// reports every page that finished loading, among them the callback page the service sends the
/// browser back to, with the code in its address.
class TESSIVANE_EXPORT AuthWindow : public QObject
{
    Q_OBJECT

public:
    ~AuthWindow() override;

    /// Shows the authorisation page at `address`; false when it cannot be shown (nothing is
    /// reported then).
    virtual bool open(const QUrl &address) = 0;
    /// Ends the window; nothing is reported afterwards. Closing twice does nothing.
    virtual void close() = 0;

Q_SIGNALS:
    /// A page finished loading at `address`.
    void pageFinished(const QUrl &address);

protected:
    explicit AuthWindow(QObject *parent = nullptr);
};

/// Makes the window of each WeChat or QQ attempt; `callbackAddress` is where the service sends
/// the browser back.
using AuthWindowFactory = std::function<std::shared_ptr<AuthWindow>(const QUrl &callbackAddress)>;

/// The authorisation page in the user's own browser. While open, a listener on 127.0.0.1 at
/// the callback address's port takes the browser's return and reports it as the finished page
/// (scheme, host and port are the listener's own, path and query as requested), answering with
/// a short page that sends the user back to the application. The listener closes with the
/// window, at the latest after `lifetime`.
class TESSIVANE_EXPORT BrowserAuthWindow final : public AuthWindow
{
    Q_OBJECT

public:
    static constexpr std::chrono::minutes defaultLifetime{10};

    explicit BrowserAuthWindow(QUrl callbackAddress,
                               std::chrono::milliseconds lifetime = defaultLifetime,
                               QObject *parent = nullptr);
    ~BrowserAuthWindow() override;

    static AuthWindowFactory factory();

    /// Starts the listener, then opens `address` in the system browser (`LaunchUrlUtil`).
    bool open(const QUrl &address) override;
    void close() override;
    bool isListening() const;

private:
    class Listener;

    QUrl m_callback;
    std::chrono::milliseconds m_lifetime;
    std::unique_ptr<Listener> m_listener;
    QTimer m_expiry;
};

} // namespace tessivane
