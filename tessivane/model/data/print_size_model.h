#pragma once

#include <QString>

namespace tessivane::document {

/// The paper a document is printed on: three fixed sizes, or the custom sides.
enum class PaperSizeType { FourByFour, FourBySix, FourByEight, Custom };

/// One paper-size option of the settings panel.
struct PrintSizeModel
{
    QString label;
    PaperSizeType type = PaperSizeType::Custom;
};

} // namespace tessivane::document
