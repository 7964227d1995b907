/*
 * Holds two steps shared by every screen that sends codes. send builds the repository's options
 * and awaits the request; its errors reach the caller. codeSent shows the success notice and
 * starts the count-down into the CounterBloc above the view.
 */
#include "feature/account/code/code_sender.h"

#include "feature/account/code/counter_bloc.h"
#include "generated/l10n.h"
#include "model/repository/client_repository.h"

namespace tessivane {

QCoro::Task<> CodeSender::send(std::shared_ptr<ClientRepository> repository,
                               CodeType type,
                               QString account,
                               bool byEmail,
                               QString verifyCode,
                               QString sessionId)
{
    ClientRepository::SendCodeOptions options;
    // E-mail requests carry no image-check answer or session; phone requests carry both.
    if (byEmail) {
        options.email = account;
    } else {
        options.phone = account;
        options.verifyCode = verifyCode;
        options.sessionId = sessionId;
    }
    auto call = repository->sendCode(type, options);
    co_await call;
}

void CodeSender::codeSent(const AccountHooks &hooks, QPointer<QWidget> context)
{
    hooks.notice(NoticeKind::Success, S::current().code_send_success());
    const auto toCounter = countdownTo(context);
    // Reports the full 60 seconds right away, since the first tick comes only after one second.
    toCounter(countdownSeconds);
    // The returned timer isn't kept; it holds itself until it stops.
    CountdownTimer::startNew(countdownSeconds, toCounter, hooks.tickSource);
}

} // namespace tessivane
