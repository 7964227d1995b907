/*
 * Builds the fixed choice lists behind the editor panels, toolbars and print settings. Each list
 * is a QList of rows that pair a caption or icon names with the value applied when that row is
 * picked. Captions read from S::current() are fetched inside each call, so a list built after a
 * language switch shows the new language. The four functions that return const references build
 * their list once in a function-local static and give every caller the same object. The time and
 * date lists share one helper, so both end with the same kind of none row.
 */
#include "model/data/resource_data.h"

#include "generated/l10n.h"

#include <QDateTime>

namespace tessivane::ResourceData {

namespace {

// Turns the patterns into rows whose caption and value are the same text, keeping the given order,
// then appends one extra row after them.
QList<TimeFormatComboBoxModel> patterns(const QStringList &formats)
{
    QList<TimeFormatComboBoxModel> rows;
    for (const QString &format : formats) {
        rows.append({{format}, format});
    }
    // The "none" row: its caption is also its pattern, which the pickers read as no pattern.
    const QString none = S::current().time_none();
    // The none row goes last, so its index equals the number of patterns given.
    rows.append({{none}, none});
    return rows;
}

} // namespace

// Four sequence bases in the order Base10, Base16, Base26, Base36; the captions are read again on
// each call.
QList<SerializeTypeComboBoxModel> serializeTypeList()
{
    const S &s = S::current();
    return {
        {{s.editor_serialize_type_base_10()}, zuno::editor::SequenceType::Base10},
        {{s.editor_serialize_type_base_16()}, zuno::editor::SequenceType::Base16},
        {{s.editor_serialize_type_base_26()}, zuno::editor::SequenceType::Base26},
        {{s.editor_serialize_type_base_36()}, zuno::editor::SequenceType::Base36},
    };
}

// Rows 0 to 2 are identical in both variants, so Normal, Sql and SerialNumber keep their indexes
// whether or not the list is for a table cell.
QList<DataSourceComboBoxModel> dataSourceTypeList(bool forTableCell)
{
    const S &s = S::current();
    QList<DataSourceComboBoxModel> rows{
        {{s.editor_text_normal()}, zuno::editor::TextDataSourceType::Normal},
        {{s.editor_text_sql()}, zuno::editor::TextDataSourceType::Sql},
        {{s.editor_text_serialize()}, zuno::editor::TextDataSourceType::SerialNumber},
    };
    // With forTableCell false the list has four rows and ElementValue is at index 3; with true it
    // has three rows.
    if (!forTableCell) {
        rows.append({{s.editor_element_value()}, zuno::editor::TextDataSourceType::ElementValue});
    }
    return rows;
}

QList<TimeFormatComboBoxModel> timeFormatList()
{
    // Five patterns plus the none row give six rows, with none at index 5.
    return patterns({"HH:mm:ss", "HH:mm", "HH:mm a", "mm:ss", "a"});
}

QList<TimeFormatComboBoxModel> dateFormatList()
{
    // Seventeen patterns come first, then none at index 17. The patterns with non-ASCII characters
    // are wrapped in QStringLiteral, and the ASCII ones convert implicitly from const char *.
    return patterns({QStringLiteral("yyyy年MM月dd日"),
                     QStringLiteral("yyyy年MM月"),
                     QStringLiteral("MM月dd日"),
                     "yyyyMMdd",
                     "yyyy/MM/dd",
                     "yyyy-MM-dd",
                     "yyyy.MM.dd",
                     "yyyy/M/d",
                     "yyyy-M-d",
                     "yyyy.M.d",
                     "yyyy/MM",
                     "yyyy.MM",
                     "yyyy/dd/MM",
                     "yyyy-dd-MM",
                     "MM.dd.yy",
                     "E",
                     "EEEE"});
}

// The fixed-time row's value is stamped with QDateTime::currentDateTime() while the list is built,
// so two calls a minute apart give second rows that differ in that time.
QList<TimeTypeComboBoxModel> dateTimeTypeList()
{
    const S &s = S::current();
    return {
        {{s.system_time()}, zuno::editor::DateTimeType::system()},
        {{s.specified_time()}, zuno::editor::DateTimeType::appointed(QDateTime::currentDateTime())},
    };
}

QList<LineTypeComboBoxModel> lineTypeList()
{
    const S &s = S::current();
    return {
        {{s.solid_Line()}, zuno::editor::LineType::solid()},
        {{s.dashed_Line()}, zuno::editor::LineType::dashed(5.0, 5.0)},
    };
}

// The display order is Disappear, Bottom, Top, and a panel that maps rows by index depends on it.
QList<PositionComboBoxModel> positionList()
{
    const S &s = S::current();
    return {
        {{s.disappear()}, zuno::editor::BarcodeTextPositionType::Disappear},
        {{s.bottom()}, zuno::editor::BarcodeTextPositionType::Bottom},
        {{s.top()}, zuno::editor::BarcodeTextPositionType::Top},
    };
}

QList<BarcodeTextAlignTypeModel> barcodeTextAlignList()
{
    const S &s = S::current();
    // Unlike the other rows here, this model's initializer takes the alignment value first and the
    // caption second.
    return {
        {{zuno::editor::TextAlignType::Left}, s.align_left()},
        {{zuno::editor::TextAlignType::Center}, s.align_center()},
        {{zuno::editor::TextAlignType::Right}, s.align_right()},
    };
}

QList<EditorTableOperateModel> tableOperateList()
{
    const S &s = S::current();
    // Both icon names come from one stem: "table_merge" gives "table_merge_nor.svg" and
    // "table_merge_sel.svg".
    const auto row = [](const QString &caption, const QString &icon, TableOperateType type) {
        return EditorTableOperateModel{{caption}, icon + "_nor.svg", icon + "_sel.svg", type};
    };
    return {
        row(s.table_multi_select(), "table_multiple", TableOperateType::Choice),
        row(s.table_insert_row(), "table_add_row", TableOperateType::AddRow),
        row(s.table_insert_column(), "table_add_column", TableOperateType::AddColumn),
        row(s.table_delete_row(), "table_delete_row", TableOperateType::DeleteRow),
        row(s.table_delete_column(), "table_delete_column", TableOperateType::DeleteColumn),
        row(s.table_merge(), "table_merge", TableOperateType::Merge),
    };
}

// Fifteen toolbar rows, each with a single _nor icon name and no selected-state icon, unlike the
// table operations.
QList<EditorOperateTypeModel> editorOperateList()
{
    const S &s = S::current();
    using T = EditorOperateType;
    // Middle and centre captions are crossed on purpose: the toolbar has always shown
    // "horizontal centre" on the button that centres vertically, and the reverse.
    return {
        {{s.editor_lock()}, "edit_lock_nor.svg", T::Lock},
        {{s.editor_undo()}, "edit_undo_nor.svg", T::Undo},
        {{s.editor_redo()}, "edit_recover_nor.svg", T::Redo},
        {{s.editor_align_left()}, "edit_left_align_nor.svg", T::LeftAlign},
        {{s.editor_align_middle()}, "edit_center_nor.svg", T::VerticalCenterAlign},
        {{s.editor_align_right()}, "edit_right_align_nor.svg", T::RightAlign},
        {{s.editor_align_top()}, "edit_top_align_nor.svg", T::TopAlign},
        {{s.editor_align_center()}, "edit_hor_center_nor.svg", T::HorizontalCenterAlign},
        {{s.editor_align_bottom()}, "edit_bottom_align_nor.svg", T::BottomAlign},
        {{s.editor_align_horizontal()}, "edit_hor_nor.svg", T::HorizontalDistribution},
        {{s.editor_align_vertical()}, "edit_vertical_nor.svg", T::VerticalDistribution},
        {{s.editor_element_top()}, "edit_layer_up_nor.svg", T::LayerUp},
        {{s.editor_element_bottom()}, "edit_layer_bottom_nor.svg", T::LayerBottom},
        {{s.editor_copy()}, "edit_copy_nor.svg", T::CopyElement},
        {{s.delete_()}, "edit_delete_nor.svg", T::RemoveElement},
    };
}

// Reuses the left, centre and right captions of the barcode text alignment list, but the rows
// carry print-protocol alignment values.
QList<PaperLocationTypeModel> getPaperLocationList()
{
    using zuno::protocol::PrintAlign;
    const S &s = S::current();
    return {
        {{s.align_left()}, PrintAlign::Left},
        {{s.align_center()}, PrintAlign::Center},
        {{s.align_right()}, PrintAlign::Right},
    };
}

// Only the custom row's caption is localized; the other three are fixed text. The caption is given
// here without the inner braces the other models use.
QList<document::PrintSizeModel> getPaperSizeList()
{
    using document::PaperSizeType;
    return {
        {QStringLiteral("4'*4' (102*102mm)"), PaperSizeType::FourByFour},
        {QStringLiteral("4'*6' (102*152mm)"), PaperSizeType::FourBySix},
        {QStringLiteral("4'*8' (102*204mm)"), PaperSizeType::FourByEight},
        {S::current().pdf_custom(), PaperSizeType::Custom},
    };
}

// The captions are fixed degree texts, yet the list is still rebuilt on each call.
QList<PrintDirectionTypeModel> getPrintDirectionList()
{
    return {
        {{QStringLiteral("0°")}, PrintDirectionType::Rotate0},
        {{QStringLiteral("90°")}, PrintDirectionType::Rotate90},
        {{QStringLiteral("180°")}, PrintDirectionType::Rotate180},
        {{QStringLiteral("270°")}, PrintDirectionType::Rotate270},
    };
}

QList<PrintPaperTypeModel> getPrintPaperTypeList()
{
    const S &s = S::current();
    return {
        {{s.print_label_paper()}, PaperType::LabelType},
        {{s.print_continuous_paper()}, PaperType::ContinuousType},
        {{s.print_black_paper()}, PaperType::BlackType},
    };
}

const QList<TextAlignTypeModel> &alignList()
{
    // Initialized on the first call only; C++ runs that first initialization once even when
    // several threads reach it together.
    static const QList<TextAlignTypeModel> rows = [] {
        QList<TextAlignTypeModel> list;
        const std::pair<zuno::editor::TextAlignType, const char *> kinds[] = {
            {zuno::editor::TextAlignType::Left, "left"},
            {zuno::editor::TextAlignType::Center, "center"},
            {zuno::editor::TextAlignType::Right, "right"},
            {zuno::editor::TextAlignType::Tile, "tile"},
            {zuno::editor::TextAlignType::Stretch, "stretch"},
        };
        for (const auto &[type, name] : kinds) {
            // Icon names come from the kind's stem: "left" gives "align_left_nor.svg" and
            // "align_left_sel.svg". These rows carry no caption.
            const QString base = QStringLiteral("align_") + QLatin1String(name);
            list.append({{type}, base + "_nor.svg", base + "_sel.svg"});
        }
        return list;
    }();
    return rows;
}

const QList<BarCodeTypeComboBoxModel> &barCodeTypeList()
{
    static const QList<BarCodeTypeComboBoxModel> rows = [] {
        const char *captions[] = {"CODE128",  "CODE39",  "CODE93",  "CODABAR",
                                  "ITF",      "EAN8",    "EAN13",   "UPCA",
                                  "UPCE",     "CODE128A", "CODE128B", "CODE128C",
                                  "CODE39MOD43", "CODE39EXTENDED", "JAN13",
                                  "UPCSUPPLEMENTAL2DIGIT", "UPCSUPPLEMENTAL5DIGIT",
                                  "POSTNET",  "BOOKLAND", "CODE11",  "LOGMARS",
                                  "MSIMOD10", "STANDARD2OF5", "FIM", "PHARMACODE",
                                  "GS1128",   "TELEPEN"};
        // Stops the build when a barcode kind is added or removed without the caption table
        // changing to match, so captions[i] can be read for every enum index.
        static_assert(std::size(captions)
                      == zuno::editor::enumCount<zuno::editor::BarCodeEnumType>());
        QList<BarCodeTypeComboBoxModel> list;
        for (int i = 0; i < zuno::editor::enumCount<zuno::editor::BarCodeEnumType>(); ++i) {
            // Row number and symbology index coincide.
            list.append(
                {{QLatin1String(captions[i])}, static_cast<zuno::editor::BarCodeEnumType>(i)});
        }
        return list;
    }();
    return rows;
}

const QList<QrcodeTypeComboBoxModel> &qrcodeTypeList()
{
    // Fixed captions, built once on the first call and shared, so a language switch does not
    // change them.
    static const QList<QrcodeTypeComboBoxModel> rows{
        {{"QR_CODE"}, zuno::editor::QRCodeType::QrCode},
        {{"PDF_417"}, zuno::editor::QRCodeType::Pfd417},
        {{"DATA_MATRIX"}, zuno::editor::QRCodeType::DataMatrix},
        {{"AZTEC"}, zuno::editor::QRCodeType::Aztec},
    };
    return rows;
}

const QList<QRCodeErrorLevelComboBoxModel> &errorLevelList()
{
    // Four levels in rising order from Low to High, with captions that are not translated.
    static const QList<QRCodeErrorLevelComboBoxModel> rows{
        {{"Low"}, zuno::editor::QRCodeErrorLevel::Low},
        {{"Medium"}, zuno::editor::QRCodeErrorLevel::Medium},
        {{"Medium High"}, zuno::editor::QRCodeErrorLevel::MediumHigh},
        {{"High"}, zuno::editor::QRCodeErrorLevel::High},
    };
    return rows;
}

} // namespace tessivane::ResourceData
