/*
 * Maps a window width to a screen type by comparing it with three process-wide breakpoints.
 * setBreakpoints replaces all three at once, and every later call uses the new values.
 */
#include "common/responsive.h"

namespace tessivane::Responsive {

namespace {
struct Breakpoints
{
    int phone = 300;
    int tablet = 600;
    int desktop = 950;
};
Breakpoints &breakpoints()
{
    static Breakpoints value;
    return value;
}
} // namespace

void setBreakpoints(int phone, int tablet, int desktop)
{
    breakpoints() = {phone, tablet, desktop};
}

ScreenType screenTypeFor(int windowWidth)
{
    const Breakpoints &b = breakpoints();
    // Checked widest first, so each test only needs a lower bound: with the defaults, 700 fails
    // 950 but passes 600 and gives Tablet, while 250 passes none and gives Watch.
    if (windowWidth >= b.desktop) {
        return ScreenType::Desktop;
    }
    if (windowWidth >= b.tablet) {
        return ScreenType::Tablet;
    }
    if (windowWidth >= b.phone) {
        return ScreenType::Phone;
    }
    return ScreenType::Watch;
}

} // namespace tessivane::Responsive
