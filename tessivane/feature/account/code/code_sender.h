#pragma once

#include "ext/error_ext.h"
#include "model/enums/account_enums.h"
#include "feature/account/account_hooks.h"

#include <zuno_optional/optional.h>

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

namespace tessivane {

class ClientRepository;

/// The steps every screen that sends verification codes shares.
namespace CodeSender {

/// How long the user waits before the next code may be asked for.
constexpr int countdownSeconds = 60;

/// Asks the service for a code of `type`: by e-mail to `account` when `byEmail` (no image
/// check), else by text message with the image check's answer and session.
QCoro::Task<> send(std::shared_ptr<ClientRepository> repository,
                   CodeType type,
                   QString account,
                   bool byEmail,
                   QString verifyCode,
                   QString sessionId);

/// After a code went out: the success notice, then the count-down into the `CounterBloc` above
/// `context`. The counter shows the full wait at once, so the code link stays closed from the
/// moment the code is sent; the count-down then reports 59 down to 0.
void codeSent(const AccountHooks &hooks, QPointer<QWidget> context);

/// A screen's get-code step once its own checks have passed: nothing while a request is on its
/// way; the last error cleared as it starts (so a repeated one shows again); then `send`,
/// `codeSent`, and `sendingCode` back to false, with the error's text when it failed. `read`
/// gives the state machine's current state and `publish` emits the next one.
template<typename Read, typename Publish>
QCoro::Task<> sendOnce(Read read,
                       Publish publish,
                       std::shared_ptr<ClientRepository> repository,
                       CodeType type,
                       QString account,
                       bool byEmail,
                       QString verifyCode,
                       QString sessionId,
                       AccountHooks hooks,
                       QPointer<QWidget> context)
{
    const auto current = read();
    if (current.sendingCode) {
        co_return;
    }
    publish(current.copyWith({.errorMsg = zuno::Optional<QString>(), .sendingCode = true}));
    try {
        auto sending = send(repository, type, account, byEmail, verifyCode, sessionId);
        co_await sending;
        codeSent(hooks, context);
        publish(read().copyWith({.sendingCode = false}));
    } catch (...) {
        const auto text = ErrorExt::dispatchExceptionMsg(std::current_exception());
        publish(read().errorMsgState(text).copyWith({.sendingCode = false}));
    }
}

} // namespace CodeSender

} // namespace tessivane
