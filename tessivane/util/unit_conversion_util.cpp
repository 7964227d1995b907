/*
 * Converts between millimetres and pixels through one factor: 10 mm gives 38 px, and 38 px gives
 * 10 mm.
 */
#include "util/unit_conversion_util.h"

#include <cmath>

namespace tessivane::UnitConversionUtil {

namespace {
constexpr double pxPerMm = 3.78;
}

double mmToPx(double millimetres)
{
    return std::round(millimetres * pxPerMm);
}

double pxToMm(double pixels)
{
    return std::round(std::abs(pixels) / pxPerMm);
}

} // namespace tessivane::UnitConversionUtil
