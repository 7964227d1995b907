#pragma once

#include "model/bean/upgrade_app_data.h"
#include "tessivane_export.h"

#include <QDate>
#include <QFuture>
#include <QString>

#include <any>
#include <functional>
#include <optional>

class QWidget;

namespace tessivane {

/// The update dialog: what the new version brings, with "Next update" (postpone: today's date is
/// stored, which keeps the automatic announcement away for the rest of the day) and "Update
/// now" (runs the update action). Only its two buttons close it: not Escape, not a click beside
/// it.
class TESSIVANE_EXPORT IntroduceDialog
{
public:
    /// Shows the dialog over the window of `context`; completes when it closes.
    static QFuture<std::any> showUpdateDialog(QWidget *context,
                                              const UpgradeAppData &data,
                                              std::function<void()> onUpdate);

    /// Whether the main window announces `data`: always after a check the user asked for;
    /// after the automatic check only for a forced update ("true") that was not postponed today
    /// (`postponedOn` is the stored "yyyy-MM-dd" date, none when nothing is stored).
    static bool shouldShow(const UpgradeAppData &data,
                           bool isUserAction,
                           const std::optional<QString> &postponedOn,
                           const QDate &today);

    static constexpr int kWidth = 320;
    /// The dialog's own view, for tests.
    static constexpr const char *kObjectName = "introduceDialog";
};

} // namespace tessivane
