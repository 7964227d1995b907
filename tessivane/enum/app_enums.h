#pragma once

#include <QString>

/// The application's own closed value sets that several screens share. Each value has a
/// position in declaration order (its index) and a text form "TypeName.valueName"; `SortType`
/// and `TemplateUnit` also carry a text of their own.
namespace tessivane {

/// The order of a list of templates or files; `text` is the sort clause sent as `order`.
enum class SortType { DefaultOrder, NameAsc, NameDesc, SizeAsc, SizeDesc, DataAse, DataDesc, Inch, Mm };
/// How the application looks; none (an empty optional) follows the platform.
enum class ColorTheme { Light, Dark };
/// Which rows the sort pop-up offers.
enum class SortDialogType { Template, File, TemplateUnit };
/// The unit a template's sizes are entered and shown in; stored as its index.
enum class TemplateUnit { Inch, Mm };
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
/// Display text of a unit ("inch", "mm").
QString text(TemplateUnit value);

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
QString toString(ColorTheme value);
QString toString(SortDialogType value);
QString toString(TemplateUnit value);
QString toString(EditorElementType value);
QString toString(EditorOperateType value);
QString toString(TableOperateType value);
QString toString(SaveTemplateType value);
QString toString(CoverTemplateType value);

} // namespace tessivane
