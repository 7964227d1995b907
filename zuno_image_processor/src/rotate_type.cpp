/*
 * Maps each RotateType to its turn in radians, its turn in degrees and a fixed name string.
 * Rotate270 is expressed as a quarter turn the other way (-pi/2 and -90), not as 270 degrees.
 */
#include "zuno_image_processor/rotate_type.h"

#include <numbers>

namespace zuno::image {

double rotateAngle(RotateType type)
{
    switch (type) {
    case RotateType::Rotate90:
        return std::numbers::pi / 2;
    case RotateType::Rotate180:
        return std::numbers::pi;
    case RotateType::Rotate270:
        return -std::numbers::pi / 2;
    }
    // Reached only for a value outside the three enumerators, which then means no turn.
    return 0;
}

int rotateDegrees(RotateType type)
{
    switch (type) {
    case RotateType::Rotate90:
        return 90;
    case RotateType::Rotate180:
        return 180;
    case RotateType::Rotate270:
        return -90;
    }
    return 0;
}

QString toString(RotateType type)
{
    switch (type) {
    case RotateType::Rotate90:
        return QStringLiteral("RotateType.rotate90");
    case RotateType::Rotate180:
        return QStringLiteral("RotateType.rotate180");
    case RotateType::Rotate270:
        return QStringLiteral("RotateType.rotate270");
    }
    // An empty name for a value outside the three enumerators.
    return {};
}

} // namespace zuno::image
