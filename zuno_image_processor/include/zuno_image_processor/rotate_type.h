#pragma once

#include <QString>

namespace zuno::image {

/// A quarter or half turn of a page image; a positive angle turns clockwise on screen.
enum class RotateType {
    Rotate90,
    Rotate180,
    Rotate270,
};

/// The turn's angle in radians: pi/2, pi and -pi/2.
double rotateAngle(RotateType type);

/// The turn's angle in degrees: 90, 180 and -90.
int rotateDegrees(RotateType type);

/// "RotateType.rotate90" and so on.
QString toString(RotateType type);

} // namespace zuno::image
