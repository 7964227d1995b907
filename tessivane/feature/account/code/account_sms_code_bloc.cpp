/*
 * Holds the image-check state and fetches pictures. The single event asks the repository for a
 * picture of a code type, with loading set to true around the call. A success replaces verifyData;
 * a failure keeps the last picture and shows a notice.
 */
#include "feature/account/code/account_sms_code_bloc.h"

#include "ext/error_ext.h"
#include "model/repository/client_repository.h"

namespace tessivane {

account::AccountSmsCodeState account::AccountSmsCodeState::copyWith(zuno::Optional<SmsCodeVerifyData> data) const
{
    account::AccountSmsCodeState next = *this;
    // Moves the wrapped value in even when it is empty, so an empty Optional clears verifyData.
    next.verifyData = std::move(data.value);
    return next;
}

AccountSmsCodeBloc::AccountSmsCodeBloc(std::shared_ptr<ClientRepository> repository,
                                       AccountHooks hooks)
    : Bloc(account::AccountSmsCodeState{})
    , m_repository(std::move(repository))
    , m_hooks(hooks.withDefaults())
{}

QCoro::Task<> AccountSmsCodeBloc::on(const account::GetSmsCodeImageVerifyEvent &event)
{
    account::AccountSmsCodeState loading = state();
    loading.loading = true;
    emitState(loading);
    try {
        auto call = m_repository->getSmsCodeVerifyImg(event.codeType);
        const SmsCodeVerifyData data = co_await call;
        // Reads state() again after the await instead of reusing loading.
        account::AccountSmsCodeState loaded = state().copyWith(data);
        loaded.loading = false;
        emitState(loaded);
    } catch (...) {
        // verifyData stays as it was, so the previous picture is still shown.
        account::AccountSmsCodeState failed = state();
        failed.loading = false;
        emitState(failed);
        if (const auto text = ErrorExt::dispatchExceptionMsg(std::current_exception())) {
            m_hooks.notice(NoticeKind::Error, *text);
        }
    }
}

} // namespace tessivane
