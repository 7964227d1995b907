#pragma once

namespace tessivane {

/// The kind of screen a window's width stands for.
enum class ScreenType { Watch, Phone, Tablet, Desktop };

/// The widths (logical pixels) from which a window counts as a phone, a tablet and a desktop.
namespace Responsive {

void setBreakpoints(int phone, int tablet, int desktop);
ScreenType screenTypeFor(int windowWidth);

} // namespace Responsive

} // namespace tessivane
