/*
 * Converts PortalType values to and from their positions and gives their text names, with one name
 * per value in enum order.
 */
#include "feature/portal/portal_type.h"

#include <array>

namespace tessivane {

namespace {

// Must keep the enum's order and count: toString indexes it by position, and portalTypeAt uses its
// size as the bound.
constexpr std::array<const char *, 10> names{"home",
                                             "shared",
                                             "local",
                                             "cloud",
                                             "cloudData",
                                             "document",
                                             "store",
                                             "help",
                                             "set",
                                             "user"};

} // namespace

int portalTypeIndex(PortalType type)
{
    return static_cast<int>(type);
}

PortalType portalTypeAt(int index)
{
    // Both −1 and 10 fall back to `Home`, so a bad position never becomes a value outside the
    // enum.
    if (index < 0 || index >= static_cast<int>(names.size())) {
        return PortalType::Home;
    }
    return static_cast<PortalType>(index);
}

QString toString(PortalType type)
{
    // `Set` has position 8 and gives "PortalType.set". at() throws rather than reading past the
    // array for a value outside it.
    return QStringLiteral("PortalType.") + QLatin1String(names.at(portalTypeIndex(type)));
}

} // namespace tessivane
