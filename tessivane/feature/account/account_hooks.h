#pragma once

#include "feature/account/code/countdown_timer.h"
#include "feature/account/third/auth_window.h"
#include "tessivane_export.h"

#include <QString>

#include <functional>
#include <memory>

namespace tessivane {

class AppleIdProvider;

/// The kind of a short notice.
enum class NoticeKind { Success, Warn, Error };

/// What the account state machines reach besides their repository: the short notices they show
/// in passing, the clock of their count-downs, the window of a WeChat or QQ sign-in and the
/// Apple ID provider. Every member left empty is the application's own (`withDefaults`); tests
/// give their own.
struct TESSIVANE_EXPORT AccountHooks
{
    std::function<void(NoticeKind, const QString &)> notice;
    TickSourceFactory tickSource;
    AuthWindowFactory authWindow;
    std::shared_ptr<AppleIdProvider> appleIdProvider;

    /// These hooks with every empty member filled in: notices as toasts over the application's
    /// window, the event loop's one-second timer, the system browser with a loopback listener,
    /// and an Apple ID provider that reports itself unavailable.
    AccountHooks withDefaults() const;
};

} // namespace tessivane
