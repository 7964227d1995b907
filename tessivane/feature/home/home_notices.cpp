/*
 * Standard notices send warnings and successes to the window's toasts through `ToastHolder`.
 */
#include "feature/home/home_bloc.h"
#include "widget/toast_holder.h"

namespace tessivane {

HomeNotices HomeNotices::standard()
{
    return HomeNotices{
        .warn = [](const QString &text) { ToastHolder::warn(text); },
        .success = [](const QString &text) { ToastHolder::success(text); },
    };
}

} // namespace tessivane
