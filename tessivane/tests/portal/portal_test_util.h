#pragma once

// What the main window's tests share. They are compiled together and open the same namespaces
// (portal_test, tessivane, tessivane::test, widget_test), which this header declares.

#include "../widget/widget_test_util.h"
#include "await_task.h"

#include <QMetaType>
#include <QString>

#include <optional>

Q_DECLARE_METATYPE(std::optional<QString>)

namespace portal_test {

// The web service's routes the home page and the update check call.
inline const QString recentPath = QStringLiteral("api/tem.app_public/getUserRecentTem");
inline const QString adsPath = QStringLiteral("api/tem.app_shared/getAdsList");
inline const QString renamePath = QStringLiteral("api/tem.app_public/editUserTemplate");
inline const QString updatePath = QStringLiteral("api/upgrade.download/appDownload");

} // namespace portal_test
