#pragma once

#include <QPointF>

namespace zuno::editor {

/// The shift that keeps content turned by a right angle inside its box: painters translate by it,
/// rotate by `rotate` degrees (clockwise, y down) and then draw the unturned content at the
/// origin. `width` and `height` are the box as drawn (already swapped for 90 and 270).
namespace RotateTranslate {

/// (0, 0), (width, 0), (width, height) or (0, height) for an angle that is 0, 90, 180 or 270
/// degrees modulo 360 (so 450 and -270 count as 90); (0, 0) for any other angle.
QPointF translateOffset(double rotate, double width, double height);

} // namespace RotateTranslate

} // namespace zuno::editor
