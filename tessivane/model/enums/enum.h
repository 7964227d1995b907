#pragma once

#include "tessivane_export.h"

#include <QString>

/// The application's own enumerations that several screens and stores share. Each value has a
/// position in declaration order (its index) and a text form "TypeName.valueName"; `SortType`
/// and `TemplateUnit` also carry a text of their own.
namespace tessivane {

/// The colour theme; where it is optional, none follows the platform's brightness.
enum class ColorTheme { Light, Dark };

/// The unit in which a template's sizes are entered and shown. Sizes are stored in millimetres
/// whatever the unit; the template record keeps the unit as its index in one byte.
enum class TemplateUnit { Inch, Mm };

/// The display text of a unit: "inch" or "mm".
TESSIVANE_EXPORT QString templateUnitText(TemplateUnit unit);
/// "TemplateUnit.inch" or "TemplateUnit.mm".
TESSIVANE_EXPORT QString toString(TemplateUnit unit);
/// "ColorTheme.light" or "ColorTheme.dark".
TESSIVANE_EXPORT QString toString(ColorTheme theme);

/// The order of a list of templates or files; `text` is the sort clause sent as `order`.
enum class SortType { DefaultOrder, NameAsc, NameDesc, SizeAsc, SizeDesc, DataAse, DataDesc, Inch, Mm };
/// Which rows the sort pop-up offers.
enum class SortDialogType { Template, File, TemplateUnit };
/// What the editor's add panel creates.
enum class EditorElementType {
    LabelType,
    TimeType,
    BarcodeType,
    QrcodeType,
    ImageType,
    ShapeType,
    IconType,
    LineType,
    TableType,
};
/// The operations of the editor's toolbars and context menu.
enum class EditorOperateType {
    Lock,
    Undo,
    Redo,
    LeftAlign,
    VerticalCenterAlign,
    RightAlign,
    TopAlign,
    HorizontalCenterAlign,
    BottomAlign,
    HorizontalDistribution,
    VerticalDistribution,
    LayerBottom,
    LayerUp,
    CopyElement,
    RemoveElement,
    ChoiceMode,
    SelectAll,
    Align,
    LayerOrder,
    LabelSetting,
    Delete,
};
/// The operations of the table toolbar.
enum class TableOperateType { Choice, AddRow, AddColumn, DeleteRow, DeleteColumn, Merge };
/// Which save flow the editor's overwrite question continues.
enum class SaveTemplateType { Cloud, Local };
/// Where a name conflict was found when saving or uploading a template.
enum class CoverTemplateType { Cloud, Local };

/// Sort clause of a sort order ("" for the default order).
QString text(SortType value);

/// Index of a value in declaration order.
template<typename E>
constexpr int indexOf(E value)
{
    return static_cast<int>(value);
}

/// Unit from its stored index; anything else is millimetres, the default unit.
TemplateUnit templateUnitFromIndex(int index);

/// "TypeName.valueName", e.g. "SortType.nameAsc".
QString toString(SortType value);
QString toString(SortDialogType value);
QString toString(EditorElementType value);
QString toString(EditorOperateType value);
QString toString(TableOperateType value);
QString toString(SaveTemplateType value);
QString toString(CoverTemplateType value);

} // namespace tessivane
