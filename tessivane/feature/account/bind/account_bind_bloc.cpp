/*
 * Handles the binding page's events one at a time. The two change events only copy the typed
 * account and code into the state. A code request goes through CodeSender, with sendingCode
 * turning away a second request while one is pending. The bind call's returned user comes back as
 * a SaveClientEvent, which stores it and records its id as the signed-in client. Only after that
 * is bindState set, and the page watches bindState. Bind and save failures become errorMsg; a
 * failed code request only shows a notice.
 */
#include "feature/account/bind/account_bind_bloc.h"

#include "ext/error_ext.h"
#include "feature/account/code/code_sender.h"
#include "generated/l10n.h"
#include "model/local/cache_util.h"
#include "model/repository/client_repository.h"
#include "util/reg_exp_util.h"

namespace tessivane {

AccountBindBloc::AccountBindBloc(std::shared_ptr<ClientRepository> repository, AccountHooks hooks)
    : Bloc(account::AccountBindState{})
    , m_repository(std::move(repository))
    , m_hooks(hooks.withDefaults())
{}

QCoro::Task<> AccountBindBloc::on(const account::bind_event::AccountChangeEvent &event)
{
    emitState(state().copyWith({.account = event.account}));
    co_return;
}

QCoro::Task<> AccountBindBloc::on(const account::bind_event::CodeChangeEvent &event)
{
    emitState(state().copyWith({.code = event.code}));
    co_return;
}

QCoro::Task<> AccountBindBloc::on(const account::bind_event::SendCodeEvent &event)
{
    const account::AccountBindState current = state();
    // An empty account gets a warning, and nothing is sent; sendingCode stays false.
    if (current.account.isEmpty()) {
        m_hooks.notice(NoticeKind::Warn, S::current().account_phone_email_input_hint());
        co_return;
    }
    // A request already under way turns a second tap into a no-op, so one tap sends at most one
    // code.
    if (current.sendingCode) {
        co_return;
    }
    // Set before the await, so the page's code widget shows as busy for the whole request.
    emitState(current.copyWith({.sendingCode = true}));
    try {
        // E-mail addresses go out by e-mail without the image check; anything else counts as a
        // phone number and carries the check's answer and session.
        auto sending = CodeSender::send(m_repository, CodeType::Bind, current.account,
                                        RegExpUtil::isEmail(current.account), event.verifyCode,
                                        event.sessionId);
        co_await sending;
        CodeSender::codeSent(m_hooks, event.context);
    } catch (...) {
        // A notice, not the tip dialog: the page stays as it is.
        if (const auto text = ErrorExt::dispatchExceptionMsg(std::current_exception())) {
            m_hooks.notice(NoticeKind::Error, *text);
        }
    }
    // Reads state() again rather than current, because the account or code may have changed during
    // the await; this runs after both success and failure.
    emitState(state().copyWith({.sendingCode = false}));
}

QCoro::Task<> AccountBindBloc::on(const account::bind_event::BindEvent &event)
{
    const account::AccountBindState current = state();
    // A new attempt clears the last error and binding, so that the same error, or a second
    // binding over the same route, shows again.
    emitState(current.copyWith({.bindState = false, .errorMsg = zuno::Optional<QString>()}));
    try {
        auto call = m_repository->bindThirdAccount(current.account, current.code,
                                                   event.identity.type, event.identity.openid);
        const ClientEntity user = co_await call;
        // The bind step ends here with bindState still false; it turns true only once the
        // SaveClientEvent has stored the user.
        add(account::AccountBindEvent::saveClient(user));
    } catch (...) {
        // errorMsgState also clears loadMsg; when dispatchExceptionMsg gives no text, errorMsg is
        // left empty.
        emitState(state().errorMsgState(ErrorExt::dispatchExceptionMsg(std::current_exception())));
    }
}

QCoro::Task<> AccountBindBloc::on(const account::bind_event::SaveClientEvent &event)
{
    // client is set before the save, so the page already has the user when bindState turns true.
    auto user = std::make_shared<const ClientEntity>(event.client);
    emitState(state().copyWith({.client = user}));
    try {
        auto saving = m_repository->saveClient(event.client);
        co_await saving;
        CacheUtil::setLoginClientId(event.client.clientId);
        // Bound only once the user is stored: a failed save signs nobody in.
        emitState(state().copyWith({.bindState = true}));
    } catch (...) {
        emitState(state().errorMsgState(ErrorExt::dispatchExceptionMsg(std::current_exception())));
    }
}

} // namespace tessivane
