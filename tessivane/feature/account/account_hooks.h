#pragma once

#include "feature/account/code/countdown_timer.h"
#include "feature/account/third/auth_window.h"
#include "model/remote/object_upload.h"
#include "tessivane_export.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tessivane {

class AppleIdProvider;

/// The kind of a short notice: with its icon, or a plain text (`Plain`).
enum class NoticeKind { Success, Warn, Error, Plain };


/// What the account state machines reach besides their repository: the short notices they show
/// in passing, the clock of their count-downs, the window of a WeChat or QQ sign-in and the
/// Apple ID provider, the picture picker and the object-storage upload. Every member left empty is the application's own (`withDefaults`); tests
/// give their own.
struct TESSIVANE_EXPORT AccountHooks
{
    std::function<void(NoticeKind, const QString &)> notice;
    TickSourceFactory tickSource;
    AuthWindowFactory authWindow;
    std::shared_ptr<AppleIdProvider> appleIdProvider;
    /// Asks for one picture file (png, jpg, jpeg); none when the user cancels.
    std::function<std::optional<QString>()> pickImage;
    PutObject putObject;

    /// These hooks with every empty member filled in: notices as toasts over the application's
    /// window, the event loop's one-second timer, the system browser with a loopback listener,
    /// an Apple ID provider that reports itself unavailable, the system's open dialog over the
    /// application's window and the application's object-storage client.
    AccountHooks withDefaults() const;
};

} // namespace tessivane
