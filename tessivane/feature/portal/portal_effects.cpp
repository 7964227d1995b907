/*
 * Supplies the default screen-side effects of the portal state machine: toasts go to the overlay,
 * loading text goes to one progress dialog shared by every call, and installing is handed to the
 * software update utility.
 */
#include "feature/portal/portal_bloc.h"
#include "feature/portal/update/software_update_util.h"
#include "widget/overlay_dialog.h"
#include "widget/progress_dialog.h"

namespace tessivane {

PortalEffects PortalEffects::standard()
{
    return PortalEffects{
        .toast = [](const QString &text) { OverlayDialog::showToast(text); },
        .showLoading =
            [](const std::optional<QString> &text) {
                // Stays on screen until the program ends for the installer.
                static ProgressDialog *finished = new ProgressDialog();
                // A null text dismisses that same dialog, which is what the failed-install path of
                // the download handler sends.
                if (!text) {
                    finished->dismiss();
                    return;
                }
                finished->setText(text);
                finished->show();
            },
        .installApp = [](QString path) { return SoftwareUpdateUtil::installApp(std::move(path)); },
    };
}

} // namespace tessivane
