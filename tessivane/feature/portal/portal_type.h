#pragma once

#include "tessivane_export.h"

#include <QString>

namespace tessivane {

/// The pages of the main window. A value's position is also the position of the navigation row
/// that selects it; `Document`, `Store`, `Help` and `Set` are never selected (their rows open a
/// route, the shop or a pop-up) and show the home page.
enum class PortalType {
    Home,
    Shared,
    Local,
    Cloud,
    CloudData,
    Document,
    Store,
    Help,
    Set,
    User
};

/// The position of `type` (0 for `Home` ... 9 for `User`).
TESSIVANE_EXPORT int portalTypeIndex(PortalType type);
/// The type at `index`; `Home` for a position outside the enumeration.
TESSIVANE_EXPORT PortalType portalTypeAt(int index);
/// "PortalType." followed by the value's name ("PortalType.cloudData").
TESSIVANE_EXPORT QString toString(PortalType type);

} // namespace tessivane
