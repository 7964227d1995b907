/*
 * Turns an InputType into its qualified name and tells the four base-number types apart from the
 * rest.
 */
#include "widget/input_type.h"

#include <array>

namespace tessivane {

QString toString(InputType type)
{
    // The names follow the enum's order, one per enumerator; for example, Base16 gives
    // "InputType.base16". at() throws std::out_of_range for an index of 19 or more.
    static const std::array<const char *, 19> names{
        "integer",  "fontSize",  "lineSpacing", "wordSpacing", "firstValue",
        "increment", "quantity", "cropRows",    "cropCols",    "lineWidth",
        "cellSize", "tableLineWidth", "base10", "base16",      "base26",
        "base36",   "printCount", "labelSize",  "space",
    };
    return QStringLiteral("InputType.") + QLatin1String(names.at(static_cast<size_t>(type)));
}

bool isBaseType(InputType type)
{
    return type == InputType::Base10 || type == InputType::Base16 || type == InputType::Base26
           || type == InputType::Base36;
}

} // namespace tessivane
