#pragma once

#include "generated/l10n.h"
#include "widget/progress_dialog.h"
#include "widget/tip_dialog.h"

#include <QString>

#include <optional>

namespace tessivane {

/// Shows a page state's loading text in the page's progress dialog and its error text in its
/// tip dialog (with the button "I understand"); an absent text dismisses its dialog.
inline void showStateMessages(ProgressDialog &progress,
                              TipDialog &tip,
                              const std::optional<QString> &loadMsg,
                              const std::optional<QString> &errorMsg)
{
    if (loadMsg) {
        progress.setText(loadMsg);
        progress.show();
    } else {
        progress.dismiss();
    }
    if (errorMsg) {
        tip.setText(*errorMsg);
        tip.setOperation(S::current().i_got_it());
        tip.show();
    } else {
        tip.dismiss();
    }
}

} // namespace tessivane
