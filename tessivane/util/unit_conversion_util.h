#pragma once

namespace tessivane::UnitConversionUtil {

/// Millimetres to screen pixels at 96 dpi (3.78 px/mm), rounded half away from zero.
double mmToPx(double millimetres);
/// Screen pixels to millimetres: |pixels| / 3.78, rounded half away from zero.
double pxToMm(double pixels);

} // namespace tessivane::UnitConversionUtil
