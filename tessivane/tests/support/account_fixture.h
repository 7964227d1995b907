#pragma once

#include "fake_backend.h"
#include "local_store_fixture.h"
#include "manual_clock.h"

#include <fake_service/account_samples.h>
#include <feature/account/account_hooks.h>
#include <feature/account/third/auth_window.h>
#include <feature/account/third/third_party_settings.h>
#include <model/repository/client_repository.h>

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <memory>

namespace tessivane::test {

/// Sign-in details the account tests type; a user the tests register or sign in with.
inline const QString samplePhone = QStringLiteral("13800000000");
inline const QString sampleEmail = QStringLiteral("sample@example.com");
inline const QString samplePassword = QStringLiteral("Sample-2024");

/// A stand-in for the sign-in window of WeChat and QQ. It remembers every page it was asked to
/// open; in `browse` mode it loads the page the way a browser would, up to the first
/// redirect, and reports the page it was sent to (the callback, when the fake service's
/// authorisation page agreed).
class FakeAuthWindow final : public AuthWindow
{
    Q_OBJECT

public:
    explicit FakeAuthWindow(bool browse);

    bool open(const QUrl &address) override;
    void close() override { m_closed = true; }

    /// Reports a finished page, as the window would.
    void finish(const QUrl &address) { Q_EMIT pageFinished(address); }
    bool isClosed() const { return m_closed; }
    const QList<QUrl> &opened() const { return m_opened; }

private:
    bool m_browse;
    bool m_closed = false;
    QList<QUrl> m_opened;
};

/// Everything an account state machine or dialog needs, real where it can be: the fake web
/// service with its sample accounts and external sign-in services, a real local store and
/// settings file in a temporary folder, the application's repository, and a route view that
/// provides the count-down. Notices, the count-down's clock and the sign-in windows are the
/// test's, and every log line of the run is kept.
class AccountFixture
{
public:
    AccountFixture();
    ~AccountFixture();

    FakeBackend backend;
    LocalStoreFixture folder;
    std::shared_ptr<LocalStore> store;
    std::shared_ptr<ClientRepository> repository;
    ManualClock clock;
    /// The notices shown, "warn: text", "success: text", "error: text", "plain: text", in order.
    QStringList notices;
    /// The files the picture picker gives, one per pick; with none left the user cancels.
    QStringList picks;
    /// What the object storage received: one entry per upload, in order.
    struct Upload
    {
        QString file;
        QString key;
        QString token;
    };
    QList<Upload> uploads;
    /// The next uploads fail.
    bool failUploads = false;
    /// The sign-in windows made, in order (kept alive here); `browseWindows` makes them load
    /// their pages.
    QList<std::shared_ptr<FakeAuthWindow>> windows;
    bool browseWindows = true;
    /// The route the state machines belong to; it provides `CounterBloc`.
    std::unique_ptr<QWidget> route;

    AccountHooks hooks();
    fake::AccountSamples &accounts();
    fake::ExternalSignInSamples &providers();
    /// The run's sign-in settings point at the fake's WeChat, QQ and Google.
    void useFakeProviders();
    /// The account calls received, of one `fun`.
    QList<fake::RecordedRequest> calls(const QString &fun);
    /// The count-down shown over the route.
    int countdown() const;
    /// Every log line of the run so far.
    QStringList log() const;
    /// Makes the local store refuse every later write of a user record.
    void breakUserStore();
    /// Whether `secret` appears anywhere in the database folder, the settings file or the log.
    QString whereIs(const QString &secret) const;
};

} // namespace tessivane::test
