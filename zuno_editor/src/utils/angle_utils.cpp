/*
 * Folds any finite angle in degrees into [0, 360), passing NaN and infinities through unchanged,
 * and tells whether an angle is a whole multiple of 180 degrees.
 */
#include "zuno_editor/utils/angle_utils.h"

#include <cmath>

namespace zuno::editor::AngleUtils {

double normalizeRotate(double degrees)
{
    if (!std::isfinite(degrees)) {
        return degrees;
    }
    double r = std::fmod(degrees, 360.0);
    if (r < 0) {
        r += 360.0;
    }
    // A tiny negative remainder such as -1e-17 plus 360 rounds to exactly 360, which is folded to
    // 0.
    return r == 360.0 ? 0.0 : r + 0.0; // + 0.0 turns -0 into 0
}

bool isUpright(double degrees)
{
    if (std::isnan(degrees)) {
        return false;
    }
    // An infinite angle gives NaN from fmod, and NaN never equals 0, so it counts as not upright.
    return std::fmod(degrees, 180.0) == 0;
}

} // namespace zuno::editor::AngleUtils
