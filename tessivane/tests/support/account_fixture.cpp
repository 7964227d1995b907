/*
 * Gives account tests a fake backend, a local store in a temporary folder, a repository over both,
 * and a route widget that provides the count-down. The fixture also collects every log line
 * through a process-wide Qt message handler. Overlapping fixtures share that handler by keeping a
 * count: the first fixture installs it and the last one removes it. `hooks()` returns callbacks
 * that record notices, uploads and sign-in windows into the fixture's public fields, and they use
 * the fixture's clock, so the fixture must outlive them. `whereIs` then searches the database
 * files, the settings file and the collected log for a given string.
 */
#include "account_fixture.h"

#include "await_task.h"

#include <common/bloc.h>
#include <common/provider.h>
#include <feature/account/code/counter_bloc.h>
#include <model/local/credential_store.h>
#include <model/local/local_client_store.h>

#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTcpServer>

namespace tessivane::test {

namespace {

// Guards `logLines`, `allLines` and `fixturesAlive`, because messages can arrive from any thread.
QMutex logMutex;
QStringList *logLines = nullptr;
QtMessageHandler previousHandler = nullptr;
// Fixtures may overlap (a test holding two); the handler goes in once and out with the last.
int fixturesAlive = 0;

// The previous handler is called after the lock is released. The check against `keepLine` keeps
// the handler from calling itself if it was the one that had been replaced.
void keepLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker lock(&logMutex);
        if (logLines) {
            logLines->append(message);
        }
    }
    if (previousHandler && previousHandler != keepLine) {
        previousHandler(type, context, message);
    }
}

// Log lines persist here after the last fixture ends, and they are cleared only when a new first
// fixture starts.
QStringList allLines;

// Port 0 lets the system choose a free port. The probe closes on return, which leaves that port
// free for the callback server.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

FakeAuthWindow::FakeAuthWindow(bool browse)
    : m_browse(browse)
{}

bool FakeAuthWindow::open(const QUrl &address)
{
    m_opened.append(address);
    if (!m_browse) {
        return true;
    }
    // The window may be destroyed before the reply arrives. `self` then becomes null and nothing
    // is reported.
    QPointer<FakeAuthWindow> self(this);
    auto *manager = new QNetworkAccessManager(this);
    QNetworkRequest request(address);
    // The redirect is not followed, so the reply keeps its `Location` header. That header is the
    // page the authorisation page sent the browser to.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = manager->get(request);
    QObject::connect(reply, &QNetworkReply::finished, this, [self, reply, address] {
        reply->deleteLater();
        const QByteArray location = reply->rawHeader("Location");
        // A window closed in the meantime reports no pages, as a real closed window would.
        if (!self || self->m_closed) {
            return;
        }
        // The authorisation page, then the page it sent the browser to.
        self->finish(address);
        if (!location.isEmpty()) {
            self->finish(address.resolved(QUrl::fromEncoded(location)));
        }
    });
    return true;
}

AccountFixture::AccountFixture()
{
    {
        QMutexLocker lock(&logMutex);
        // Only the first of several overlapping fixtures clears the collected lines and installs
        // `keepLine`. Later fixtures just add to the count.
        if (fixturesAlive++ == 0) {
            allLines.clear();
            logLines = &allLines;
            previousHandler = qInstallMessageHandler(keepLine);
        }
    }
    // Every line the application writes, including its debug lines.
    QLoggingCategory::setFilterRules(QStringLiteral("tessivane.*.debug=true"));

    backend.service().addSampleRoutes();
    // The store is opened before the repository is built, because the repository's local store
    // wraps it together with an in-memory credential store.
    store = folder.openStore();
    repository = std::make_shared<ClientRepository>(
        std::make_shared<LocalClientStore>(store, std::make_shared<MemoryCredentialStore>()),
        backend.businessService());
    route = std::make_unique<QWidget>();
    ProviderScope::attach(route.get())->provide<CounterBloc>([] { return makeBloc<CounterBloc>(); });
}

AccountFixture::~AccountFixture()
{
    // The route, with its provided `CounterBloc`, is destroyed before the other members. Only the
    // last fixture restores the previous handler and resets the logging rules.
    route.reset();
    QMutexLocker lock(&logMutex);
    if (--fixturesAlive == 0) {
        qInstallMessageHandler(previousHandler);
        QLoggingCategory::setFilterRules(QString());
        logLines = nullptr;
    }
}

AccountHooks AccountFixture::hooks()
{
    AccountHooks hooks;
    hooks.notice = [this](NoticeKind kind, const QString &text) {
        // Any kind other than Warn, Error or Plain is labelled "success".
        const char *name = kind == NoticeKind::Warn    ? "warn"
                           : kind == NoticeKind::Error ? "error"
                           : kind == NoticeKind::Plain ? "plain"
                                                       : "success";
        notices.append(QLatin1String(name) + QStringLiteral(": ") + text);
    };
    hooks.tickSource = clock.factory();
    hooks.authWindow = [this](const QUrl &) {
        auto window = std::make_shared<FakeAuthWindow>(browseWindows);
        windows.append(window);
        return window;
    };
    // Picks are used first in, first out. An empty list gives `nullopt`, which stands for the user
    // cancelling.
    hooks.pickImage = [this]() -> std::optional<QString> {
        if (picks.isEmpty()) {
            return std::nullopt;
        }
        return picks.takeFirst();
    };
    hooks.putObject = [this](QString file, QString key, QString token) -> QCoro::Task<QString> {
        // The exception is thrown inside the coroutine, so whoever awaits the upload receives it,
        // and nothing is recorded in `uploads`.
        if (failUploads) {
            throw std::runtime_error("the storage refused the upload");
        }
        uploads.append({file, key, token});
        co_return key;
    };
    return hooks;
}

fake::AccountSamples &AccountFixture::accounts()
{
    return *fake::AccountSamples::of(backend.service());
}

fake::ExternalSignInSamples &AccountFixture::providers()
{
    return *fake::ExternalSignInSamples::of(backend.service());
}

void AccountFixture::useFakeProviders()
{
    const fake::ExternalSignInSamples &p = providers();
    fake::FakeService &service = backend.service();
    ThirdPartySettings s;
    // The WeChat authorisation and API addresses share the same base path on the fake service.
    s.wechatAuthUrl = service.url(QStringLiteral("wechat/")).toString();
    s.wechatApiUrl = s.wechatAuthUrl;
    s.wechatAppId = p.wechatAppId;
    s.wechatAppSecret = p.wechatAppSecret;
    s.qqUrl = service.url(QStringLiteral("qq/")).toString();
    s.qqAppId = p.qqAppId;
    s.qqAppKey = p.qqAppKey;
    s.googleAuthUrl = service.url(QStringLiteral("google/auth")).toString();
    s.googleTokenUrl = service.url(QStringLiteral("google/token")).toString();
    s.googleUserInfoUrl = service.url(QStringLiteral("google/userinfo")).toString();
    s.googleClientId = p.googleClientId;
    s.googleClientSecret = p.googleClientSecret;
    s.callbackPort = freePort();
    s.policyUrl = service.baseUrl().toString();
    // These settings become the process-wide current settings, not settings of this fixture only.
    ThirdPartySettings::setCurrent(s);
}

QList<fake::RecordedRequest> AccountFixture::calls(const QString &fun)
{
    QList<fake::RecordedRequest> out;
    for (const fake::RecordedRequest &r : backend.service().requests()) {
        if (r.fun == fun) {
            out.append(r);
        }
    }
    return out;
}

int AccountFixture::countdown() const
{
    return read<CounterBloc>(route.get()).state();
}

void AccountFixture::breakUserStore()
{
    // Dropping the client table makes every later write of a user record fail. The call waits for
    // the store to finish before returning.
    test::await(store->run([](QSqlDatabase &db) {
        QSqlQuery(db).exec(QStringLiteral("DROP TABLE ClientEntity"));
    }));
}

QStringList AccountFixture::log() const
{
    QMutexLocker lock(&logMutex);
    return allLines;
}

QString AccountFixture::whereIs(const QString &secret) const
{
    // An empty string would be found everywhere, so it is reported as found nowhere.
    if (secret.isEmpty()) {
        return {};
    }
    const QByteArray bytes = secret.toUtf8();
    // The database folder is searched first, then the settings file, then the log. For the log,
    // the answer carries the matching line itself.
    if (LocalStoreFixture::contentsOfFilesUnder(folder.databaseFolder()).contains(bytes)) {
        return QStringLiteral("database");
    }
    QFile settings(folder.settingsFile());
    if (settings.open(QIODevice::ReadOnly) && settings.readAll().contains(bytes)) {
        return QStringLiteral("settings");
    }
    for (const QString &line : log()) {
        if (line.contains(secret)) {
            return QStringLiteral("log: ") + line;
        }
    }
    return {};
}

} // namespace tessivane::test
