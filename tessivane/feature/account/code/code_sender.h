#pragma once

#include "feature/account/account_enums.h"
#include "feature/account/account_hooks.h"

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

} // namespace CodeSender

} // namespace tessivane
