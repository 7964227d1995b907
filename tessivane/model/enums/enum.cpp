/*
 * Turns the app's enums into text: sort-clause and unit words for use by callers, and "Type.name"
 * strings for logs. Every toString overload goes through nameOf, which indexes a name table by the
 * enumerator's underlying value. nameOf falls back to "?" when the value lies past the table.
 */
#include "model/enums/enum.h"

#include <array>

namespace tessivane {

namespace {

// The table must list names in the enum's declaration order, starting at value 0. For example, a
// ColorTheme with underlying value 1 gives "ColorTheme.dark".
template<typename E, size_t N>
QString nameOf(const char *type, E value, const std::array<const char *, N> &names)
{
    const auto i = static_cast<size_t>(value);
    // A negative underlying value becomes a huge size_t, so it also gets "?" rather than reading
    // out of range.
    return QLatin1String(type) + QLatin1Char('.') + QLatin1String(i < N ? names[i] : "?");
}

} // namespace

QString text(SortType value)
{
    static const std::array<const char *, 9> clauses{
        "",
        "name asc",
        "name desc",
        "width asc,height asc",
        "width desc,height desc",
        "add_time asc",
        "add_time desc",
        "inch",
        "mm",
    };
    // at() throws std::out_of_range for an index of 9 or more, unlike nameOf's fallback. Index 0
    // gives empty text, and indexes 7 and 8 give the unit words "inch" and "mm" rather than
    // clauses.
    return QLatin1String(clauses.at(static_cast<size_t>(value)));
}

QString templateUnitText(TemplateUnit value)
{
    // Every value other than Inch gives "mm".
    return value == TemplateUnit::Inch ? QStringLiteral("inch") : QStringLiteral("mm");
}

TemplateUnit templateUnitFromIndex(int index)
{
    // Only index 0 means inch; every other index, including negative ones, gives Mm.
    return index == 0 ? TemplateUnit::Inch : TemplateUnit::Mm;
}

QString toString(SortType value)
{
    return nameOf("SortType",
                  value,
                  std::array{"defaultOrder",
                             "nameAsc",
                             "nameDesc",
                             "sizeAsc",
                             "sizeDesc",
                             "dataAse",
                             "dataDesc",
                             "inch",
                             "mm"});
}

QString toString(ColorTheme value)
{
    return nameOf("ColorTheme", value, std::array{"light", "dark"});
}

QString toString(SortDialogType value)
{
    return nameOf("SortDialogType", value, std::array{"template", "file", "templateUnit"});
}

QString toString(TemplateUnit value)
{
    return nameOf("TemplateUnit", value, std::array{"inch", "mm"});
}

QString toString(EditorElementType value)
{
    return nameOf("EditorElementType",
                  value,
                  std::array{"labelType",
                             "timeType",
                             "barcodeType",
                             "qrcodeType",
                             "imageType",
                             "shapeType",
                             "iconType",
                             "lineType",
                             "tableType"});
}

QString toString(EditorOperateType value)
{
    return nameOf("EditorOperateType",
                  value,
                  std::array{"lock",
                             "undo",
                             "redo",
                             "leftAlign",
                             "verticalCenterAlign",
                             "rightAlign",
                             "topAlign",
                             "horizontalCenterAlign",
                             "bottomAlign",
                             "horizontalDistribution",
                             "verticalDistribution",
                             "layerBottom",
                             "layerUp",
                             "copyElement",
                             "removeElement",
                             "choiceMode",
                             "selectAll",
                             "align",
                             "layerOrder",
                             "labelSetting",
                             "delete"});
}

QString toString(TableOperateType value)
{
    return nameOf("TableOperateType",
                  value,
                  std::array{"choice", "addRow", "addColumn", "deleteRow", "deleteColumn", "merge"});
}

QString toString(SaveTemplateType value)
{
    return nameOf("SaveTemplateType", value, std::array{"cloud", "local"});
}

QString toString(CoverTemplateType value)
{
    return nameOf("CoverTemplateType", value, std::array{"cloud", "local"});
}

} // namespace tessivane
