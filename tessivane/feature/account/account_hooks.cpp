/*
 * Fills each empty member of a copy of the hooks with the application's default. Members the
 * caller set, and the original hooks, stay unchanged. The default notice ignores its kind and
 * writes the text to the Qt info log.
 */
#include "feature/account/account_hooks.h"

#include "model/remote/object_upload.h"
#include "feature/account/third/apple_id_provider.h"
#include "util/file_utils.h"
#include "widget/overlay_dialog.h"

#include <QDebug>

namespace tessivane {

AccountHooks AccountHooks::withDefaults() const
{
    AccountHooks hooks = *this;
    if (!hooks.notice) {
        hooks.notice = [](NoticeKind, const QString &text) { qInfo().noquote() << text; };
    }
    if (!hooks.tickSource) {
        hooks.tickSource = CountdownTimer::defaultTickSource();
    }
    if (!hooks.authWindow) {
        hooks.authWindow = BrowserAuthWindow::factory();
    }
    if (!hooks.appleIdProvider) {
        hooks.appleIdProvider = std::make_shared<UnavailableAppleIdProvider>();
    }
    if (!hooks.pickImage) {
        // The host window is looked up each time a picture is asked for, not when the hooks are
        // filled in.
        hooks.pickImage = [] { return FileUtils::openImage(OverlayDialog::hostWindow()); };
    }
    if (!hooks.putObject) {
        hooks.putObject = applicationPutObject();
    }
    return hooks;
}

} // namespace tessivane
