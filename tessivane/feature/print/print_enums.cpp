/*
 * Turns a print direction into its angle, the enumerator's position times 90: Rotate270 gives 3 ×
 * 90 = 270.
 */
#include "feature/print/print_enums.h"

namespace tessivane {

int degrees(PrintDirectionType direction)
{
    return static_cast<int>(direction) * 90;
}

} // namespace tessivane
