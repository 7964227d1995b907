/*
 * Runs a Google sign-in in the system browser. signIn builds a fresh QOAuth2AuthorizationCodeFlow
 * with a loopback reply handler, a new state and a PKCE pair, then asks the flow to grant. The
 * flow's browser request goes to the replaceable opener, and a granted code leads to fetchAccount,
 * which reads the user-info endpoint and reports its `sub` as an ExternalIdentity. Failures after
 * the flow is set up (a refused callback, a failed request, an opener that throws, the timeout, no
 * `sub`) end in finish, which drops the flow and emits signInEnded. m_flow is the one shared
 * state: non-null while a sign-in runs, and fetchAccount and finish do nothing once it is null.
 */
#include "feature/account/third/google_sign_in.h"

#include "feature/account/third/oauth_attempt.h"
#include "generated/l10n.h"
#include "util/launch_url_util.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QTimer>

namespace tessivane {

Q_LOGGING_CATEGORY(lcGoogleSignIn, "tessivane.account.google")

namespace {

/// A sign-in the user left in the browser gives its port back after this long.
constexpr std::chrono::minutes signInLifetime{10};

} // namespace

GoogleSignIn::GoogleSignIn(ThirdPartySettings settings, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_opener([](const QUrl &address) {
        // The default opener hands the system browser the address fully percent-encoded.
        LaunchUrlUtil::openUrl(address.toString(QUrl::FullyEncoded));
    })
{}

GoogleSignIn::~GoogleSignIn()
{
    // Only a flow still running is deleted here; one already handed to deleteLater is no longer
    // held in m_flow.
    delete m_flow;
}

bool GoogleSignIn::isConfigured() const
{
    return m_settings.isConfigured(ThirdPartyLoginType::Google);
}

void GoogleSignIn::setBrowserOpener(BrowserOpener opener)
{
    m_opener = std::move(opener);
}

void GoogleSignIn::signInSilently()
{
    // Nothing of an earlier sign-in is kept, so there is no account to restore.
}

void GoogleSignIn::signOut()
{
    if (m_flow) {
        // Emptying the tokens first leaves nothing usable in the flow while it waits for
        // deleteLater.
        m_flow->setToken(QString());
        m_flow->setRefreshToken(QString());
        // Its own signals may be running this: end it afterwards.
        m_flow->deleteLater();
        m_flow = nullptr;
    }
}

void GoogleSignIn::signIn()
{
    // Any running sign-in is dropped first, so m_flow refers to at most one sign-in.
    signOut();
    if (!isConfigured()) {
        return;
    }
    auto *flow = new QOAuth2AuthorizationCodeFlow(this);
    // Port 0 lets the system choose a free port on 127.0.0.1. The handler is a child of the flow,
    // so deleting the flow also ends the listener.
    auto *handler = new QOAuthHttpServerReplyHandler(QHostAddress::LocalHost, 0, flow);
    if (!handler->isListening()) {
        qCWarning(lcGoogleSignIn) << "cannot listen for the Google sign-in callback";
        // This also deletes the handler. m_flow is still null here, so finish would do nothing;
        // signInEnded is emitted directly instead.
        delete flow;
        Q_EMIT signInEnded();
        return;
    }
    handler->setCallbackText(S::current().login_third_return());
    flow->setReplyHandler(handler);
    flow->setAuthorizationUrl(QUrl(m_settings.googleAuthUrl));
    flow->setAccessTokenUrl(QUrl(m_settings.googleTokenUrl));
    flow->setClientIdentifier(m_settings.googleClientId);
    if (!m_settings.googleClientSecret.isEmpty()) {
        flow->setClientIdentifierSharedKey(m_settings.googleClientSecret);
    }
    // Only `openid` is requested, because only `sub` is read from the user-info reply.
    flow->setScope(QStringLiteral("openid"));
    const QString state = OAuthSupport::newState();
    flow->setState(state);
    // A new pair for each sign-in. The lambda below keeps its own copy, so the verifier lives as
    // long as the flow's parameter function.
    const OAuthSupport::Pkce pkce = OAuthSupport::Pkce::generate();
    flow->setModifyParametersFunction(
        [pkce](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant> *parameters) {
            // The challenge goes only with the browser's authorisation request and the verifier
            // only with the code exchange, which is how PKCE ties the exchange to this sign-in.
            if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
                parameters->insert(QStringLiteral("code_challenge"), pkce.challenge);
                parameters->insert(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
            } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
                parameters->insert(QStringLiteral("code_verifier"), pkce.verifier);
            }
        });
    // This is set before grant(), so the handlers below and finish treat this sign-in as running.
    m_flow = flow;

    connect(flow, &QAbstractOAuth::authorizeWithBrowser, this, [this](const QUrl &address) {
        try {
            // If the opener throws, the sign-in ends at once instead of leaving the listener
            // waiting for the timeout.
            m_opener(address);
        } catch (const std::exception &) {
            // The address is redacted because its query carries the state and the code challenge.
            qCWarning(lcGoogleSignIn) << "cannot open" << OAuthSupport::redactedAddress(address);
            finish();
        }
    });
    // The flow refuses a callback of another state by itself, but stays waiting; end the
    // sign-in instead, so its listener closes.
    connect(flow,
            &QAbstractOAuth2::authorizationCallbackReceived,
            this,
            [this, state](const QVariantMap &data) {
                // A callback is refused when its state differs from the one sent, when it reports
                // an error, or when its code is empty. Any of these ends the sign-in.
                const QString received = data.value(QStringLiteral("state")).toString();
                if (received != state || data.contains(QStringLiteral("error"))
                    || data.value(QStringLiteral("code")).toString().isEmpty()) {
                    qCInfo(lcGoogleSignIn) << "Google sign-in callback refused";
                    finish();
                }
            });
    // The flow emits granted once the code exchange succeeds; the account is read then.
    connect(flow, &QAbstractOAuth::granted, this, &GoogleSignIn::fetchAccount);
    connect(flow, &QAbstractOAuth::requestFailed, this, [this](QAbstractOAuth::Error) {
        qCInfo(lcGoogleSignIn) << "Google sign-in failed";
        finish();
    });
    // The flow is the context object. If the flow is deleted earlier, the timer goes with it, so
    // this timeout can never end a later sign-in.
    QTimer::singleShot(signInLifetime, flow, [this] { finish(); });
    // This starts the flow, which emits authorizeWithBrowser with the complete authorisation
    // address.
    flow->grant();
}

void GoogleSignIn::fetchAccount()
{
    if (!m_flow) {
        return;
    }
    QNetworkReply *reply = m_flow->get(QUrl(m_settings.googleUserInfoUrl));
    // The tokens were needed for this one request only.
    m_flow->setToken(QString());
    m_flow->setRefreshToken(QString());
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // deleteLater still lets the body be read below.
        reply->deleteLater();
        const QJsonObject info = QJsonDocument::fromJson(reply->readAll()).object();
        const QString sub = info.value(QStringLiteral("sub")).toString();
        // A network error, or a body without a non-empty `sub` (not JSON, not an object, member
        // missing), ends the sign-in without an account.
        if (reply->error() != QNetworkReply::NoError || sub.isEmpty()) {
            qCInfo(lcGoogleSignIn) << "Google user info not received";
            finish();
            return;
        }
        // The flow is dropped before reporting, so a handler of accountChanged may start a new
        // sign-in at once.
        signOut();
        Q_EMIT accountChanged(ExternalIdentity{ThirdPartyLoginType::Google, sub});
    });
}

void GoogleSignIn::finish()
{
    // A second failure signal from the same sign-in finds no flow and emits nothing more.
    if (!m_flow) {
        return;
    }
    signOut();
    Q_EMIT signInEnded();
}

} // namespace tessivane
