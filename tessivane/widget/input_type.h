#pragma once

#include "tessivane_export.h"

#include <QString>

namespace tessivane {

/// What a numeric field accepts while typing, how its text is normalised when it is committed,
/// and how far one arrow press moves it.
enum class InputType {
    Integer,
    FontSize,
    LineSpacing,
    WordSpacing,
    FirstValue,
    Increment,
    Quantity,
    CropRows,
    CropCols,
    LineWidth,
    CellSize,
    TableLineWidth,
    Base10,
    Base16,
    Base26,
    Base36,
    PrintCount,
    LabelSize,
    Space,
};

/// The direction of one step: the up arrow adds, the down arrow subtracts.
enum class ValueChangeType { Add, Sub };

/// "InputType.fontSize" and so on.
TESSIVANE_EXPORT QString toString(InputType type);

/// The four serial-number bases, whose texts are kept as typed.
TESSIVANE_EXPORT bool isBaseType(InputType type);

} // namespace tessivane
