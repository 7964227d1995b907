#pragma once

#include "model/enums/enum.h"

#include <zuno_editor/element/base/base_element_config.h>
#include <zuno_editor/public/data_source.h>
#include <zuno_editor/public/date_time_type.h>
#include <zuno_editor/public/element_enums.h>
#include <zuno_editor/public/line_type.h>

#include <QString>

namespace tessivane {

/// A row of a choice list: the caption the panels show.
struct BaseComboBoxModel
{
    QString name;
};

struct SerializeTypeComboBoxModel : BaseComboBoxModel
{
    zuno::editor::SequenceType sequenceType;
};

/// A date or time pattern; the "none" row holds the caption as its pattern.
struct TimeFormatComboBoxModel : BaseComboBoxModel
{
    QString format;
};

struct TimeTypeComboBoxModel : BaseComboBoxModel
{
    zuno::editor::DateTimeType dateTimeType;
};

struct LineTypeComboBoxModel : BaseComboBoxModel
{
    zuno::editor::LineType lineType;
};

struct PositionComboBoxModel : BaseComboBoxModel
{
    zuno::editor::BarcodeTextPositionType positionType;
};

struct QRCodeErrorLevelComboBoxModel : BaseComboBoxModel
{
    zuno::editor::QRCodeErrorLevel errorLevel;
};

struct QrcodeTypeComboBoxModel : BaseComboBoxModel
{
    zuno::editor::QRCodeType qrCodeType;
};

struct BarCodeTypeComboBoxModel : BaseComboBoxModel
{
    zuno::editor::BarCodeEnumType barCodeType;
};

/// A button of the operate toolbar above the canvas.
struct EditorOperateTypeModel : BaseComboBoxModel
{
    QString icon;
    EditorOperateType operateType;
};

/// A button of the table toolbar.
struct EditorTableOperateModel : BaseComboBoxModel
{
    QString normalIcon;
    QString selectedIcon;
    TableOperateType operateType;
};

/// Where a text, barcode or 2-D code takes its content from.
struct DataSourceComboBoxModel : BaseComboBoxModel
{
    zuno::editor::TextDataSourceType type;
};

/// An alignment choice.
struct AlignTypeModel
{
    zuno::editor::TextAlignType alignType;
};

/// A text alignment button: icons only, the selected one shown while chosen.
struct TextAlignTypeModel : AlignTypeModel
{
    QString normalIcon;
    QString selectedIcon;
};

/// A barcode text alignment row with its caption.
struct BarcodeTextAlignTypeModel : AlignTypeModel
{
    QString name;
};

/// A data connection on offer, named by its display address.
struct SqlComboBoxModel : BaseComboBoxModel
{
    zuno::editor::DataSource connection;
};

/// An element another element may take its value from, named by its displayed content; none
/// for the "no data" row.
struct ElementValueComboBoxModel : BaseComboBoxModel
{
    zuno::editor::ElementConfigPtr element;
};

} // namespace tessivane
