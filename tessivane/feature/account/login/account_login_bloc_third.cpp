// External sign-in of AccountLoginBloc: WeChat and QQ through their authorisation pages and
// token services, Google's account, the Apple ID, and the account service's answer.
#include "feature/account/login/account_login_bloc.h"

#include "exception/api_response_exception.h"
#include "ext/error_ext.h"
#include "feature/account/third/apple_id_provider.h"
#include "feature/account/third/auth_window.h"
#include "feature/account/third/provider_requests.h"
#include "feature/account/third/third_party_settings.h"
#include "model/remote/http_client.h"
#include "model/repository/client_repository.h"

#include <QLoggingCategory>

namespace tessivane {

// The messages in this category log redacted addresses and error texts, never the code or the
// openid.
Q_LOGGING_CATEGORY(lcExternalSignIn, "tessivane.account.external")

namespace {

/// A reply of a token service that has not come within this long ends the attempt.
constexpr std::chrono::seconds tokenTimeout{20};

/// The token requests go through a client of their own: none of the application's headers
/// reach the sign-in services.
std::unique_ptr<HttpClient> tokenClient()
{
    HttpClientOptions options;
    // All three timeouts take the same 20 seconds.
    options.timeouts = {tokenTimeout, tokenTimeout, tokenTimeout};
    return std::make_unique<HttpClient>(options);
}

/// The openid the services give for `code`; none when a request fails or a reply lacks it.
QCoro::Task<std::optional<QString>> exchangeCode(ThirdPartyLoginType type,
                                                 ThirdPartySettings settings,
                                                 QString code)
{
    // A fresh client per exchange; it lives in this coroutine frame until the last reply.
    const auto client = tokenClient();
    // WeChat gives the openid in its token reply, one request; QQ needs two, where the code buys
    // an access token and the "me" request with that token gives the openid.
    if (type == ThirdPartyLoginType::Wechat) {
        auto request = client->get(WechatLogin::tokenUrl(settings, code));
        const HttpResponse reply = co_await request;
        co_return WechatLogin::openidFromTokenReply(reply.body);
    }
    auto tokenRequest = client->get(QqLogin::tokenUrl(settings, code));
    const HttpResponse tokenReply = co_await tokenRequest;
    const std::optional<QString> accessToken = QqLogin::accessTokenFromReply(tokenReply.body);
    if (!accessToken) {
        co_return std::nullopt;
    }
    auto meRequest = client->get(QqLogin::meUrl(settings, *accessToken));
    const HttpResponse meReply = co_await meRequest;
    co_return QqLogin::openidFromMeReply(meReply.body);
}

} // namespace

QCoro::Task<> AccountLoginBloc::on(const account::login_event::ThirdPartyLoginEvent &event)
{
    switch (event.type) {
    case ThirdPartyLoginType::Wechat:
    case ThirdPartyLoginType::Qq:
        openAuthWindow(event.type);
        break;
    case ThirdPartyLoginType::Apple: {
        // Where no Apple ID provider is available the tap does nothing, with no message.
        if (!m_hooks.appleIdProvider->isAvailable()) {
            break;
        }
        auto request = m_hooks.appleIdProvider->requestUserIdentifier();
        const std::optional<QString> identifier = co_await request;
        if (identifier && !identifier->isEmpty()) {
            add(account::AccountLoginEvent::getUserInfoEvent({ThirdPartyLoginType::Apple, *identifier}));
        }
        break;
    }
    case ThirdPartyLoginType::Google:
        // Google's identity comes in the event itself, from the dialog's GoogleSignIn; an empty
        // one is dropped.
        if (!event.identifier.isEmpty()) {
            add(account::AccountLoginEvent::getUserInfoEvent({ThirdPartyLoginType::Google, event.identifier}));
        }
        break;
    }
}

void AccountLoginBloc::openAuthWindow(ThirdPartyLoginType type)
{
    const ThirdPartySettings &settings = ThirdPartySettings::current();
    // An unconfigured kind does nothing; the dialog also shows its icon disabled.
    if (!settings.isConfigured(type)) {
        return;
    }
    // One attempt at a time: its listener holds the callback port.
    if (state().webView) {
        state().webView->close();
    }
    // The attempt's new random state goes into the authorisation address, and takeCode on this
    // attempt later decides whether a page carries the code.
    m_attempt.emplace(type, settings.callbackAddress(), OAuthSupport::newState());
    const QUrl address = type == ThirdPartyLoginType::Wechat
                             ? WechatLogin::authorizationUrl(settings, m_attempt->state())
                             : QqLogin::authorizationUrl(settings, m_attempt->state());
    std::shared_ptr<AuthWindow> window = m_hooks.authWindow(settings.callbackAddress());
    // The window may outlive the bloc, so the slot holds a weak pointer and drops pages once the
    // bloc is gone.
    std::weak_ptr<BlocBase> weak = weak_from_this();
    QObject::connect(window.get(), &AuthWindow::pageFinished, this, [weak, type](const QUrl &page) {
        if (auto self = std::static_pointer_cast<AccountLoginBloc>(weak.lock())) {
            self->add(account::AccountLoginEvent::webViewCallback(type, page));
        }
    });
    // On failure the attempt is dropped, so a later callback finds no m_attempt and is ignored;
    // webView stays as it was.
    if (!window->open(address)) {
        qCInfo(lcExternalSignIn) << "the sign-in page could not be opened:"
                                 << OAuthSupport::redactedAddress(address);
        m_attempt.reset();
        return;
    }
    emitState(state().copyWith({.webView = window}));
}

QCoro::Task<> AccountLoginBloc::on(const account::login_event::WebViewCallbackEvent &event)
{
    // Pages from a window of another kind, or with no attempt running, are ignored.
    if (!m_attempt || m_attempt->type() != event.type) {
        co_return;
    }
    const std::optional<QString> code = m_attempt->takeCode(event.address);
    if (!code) {
        co_return; // another page; the window stays open
    }
    if (state().webView) {
        state().webView->close();
    }
    std::optional<QString> openid;
    // Only std::exception is caught: a failed exchange or a missing openid ends the attempt with a
    // log line and no message in the dialog.
    try {
        auto exchange = exchangeCode(event.type, ThirdPartySettings::current(), *code);
        openid = co_await exchange;
    } catch (const std::exception &error) {
        // The error's text names the kind and the address without its query, never the code.
        qCInfo(lcExternalSignIn) << "the sign-in service did not answer:" << error.what();
    }
    if (!openid) {
        qCInfo(lcExternalSignIn) << "no openid in the sign-in service's reply";
        co_return;
    }
    add(account::AccountLoginEvent::getUserInfoEvent({event.type, *openid}));
}

QCoro::Task<> AccountLoginBloc::on(const account::login_event::GetUserInfoEvent &event)
{
    // Copied before any co_await, since event is a reference that need not outlive the first
    // suspension.
    const ExternalIdentity identity = event.identity;
    if (identity.openid.isEmpty()) {
        co_return;
    }
    // Kind and openid stay in the state, because a 401 answer hands them on to the bind page.
    emitState(state().copyWith({.thirdPartyLoginType = identity.type,
                                .openid = identity.openid,
                                .errorMsg = zuno::Optional<QString>()}));
    try {
        auto call = m_repository->thirdPartyLogin(identity.type, identity.openid);
        const ClientEntity user = co_await call;
        add(account::AccountLoginEvent::saveClient(user));
    } catch (const ApiResponseException &error) {
        // A 401 answer leads to binding: showBind makes the dialog open the bind page instead of
        // showing an error.
        if (error.statusCode() == 401) {
            emitState(state().copyWith({.showBind = true}));
        } else {
            emitState(state().errorMsgState(ErrorExt::dispatchExceptionMsg(std::current_exception())));
        }
    } catch (...) {
        emitState(state().errorMsgState(ErrorExt::dispatchExceptionMsg(std::current_exception())));
    }
}

} // namespace tessivane
