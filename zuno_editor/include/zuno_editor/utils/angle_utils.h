#pragma once

namespace zuno::editor::AngleUtils {

/// The angle brought into [0, 360) degrees (−90 is 270, 450 is 90). Not-a-number stays as is.
double normalizeRotate(double degrees);
/// Upright: the angle modulo 180 is 0, with a modulo that is never negative.
bool isUpright(double degrees);
/// Turned a quarter: not upright (a value that is not a number counts as turned).
inline bool isTurned(double degrees)
{
    return !isUpright(degrees);
}

} // namespace zuno::editor::AngleUtils
