#pragma once

#include "model/data/combo_box_models.h"
#include "model/data/print_set_model.h"
#include "model/data/print_size_model.h"

#include <QList>

namespace tessivane {

/// The fixed choice lists of the panels, toolbars and print settings. Row order is part of the
/// contract: panels show the row whose value equals the current one and apply the value of the
/// row picked. Lists with localized captions are built anew on each call, in the language of that
/// moment; the four lists with fixed captions are made once and shared.
namespace ResourceData {

QList<SerializeTypeComboBoxModel> serializeTypeList();
/// The content sources; `forTableCell` leaves out the last row (another element's value).
QList<DataSourceComboBoxModel> dataSourceTypeList(bool forTableCell);
/// Time patterns, then the "none" row.
QList<TimeFormatComboBoxModel> timeFormatList();
/// Date patterns, then the "none" row.
QList<TimeFormatComboBoxModel> dateFormatList();
/// The current time, then a fixed time holding the moment the list is built.
QList<TimeTypeComboBoxModel> dateTimeTypeList();
QList<LineTypeComboBoxModel> lineTypeList();
QList<PositionComboBoxModel> positionList();
QList<BarcodeTextAlignTypeModel> barcodeTextAlignList();
QList<EditorTableOperateModel> tableOperateList();
QList<EditorOperateTypeModel> editorOperateList();
QList<PaperLocationTypeModel> getPaperLocationList();
QList<PrintDirectionTypeModel> getPrintDirectionList();
QList<PrintPaperTypeModel> getPrintPaperTypeList();
/// The paper sizes of document printing: 4*4, 4*6 and 4*8 inches, then the custom size.
QList<document::PrintSizeModel> getPaperSizeList();

const QList<TextAlignTypeModel> &alignList();
const QList<BarCodeTypeComboBoxModel> &barCodeTypeList();
const QList<QrcodeTypeComboBoxModel> &qrcodeTypeList();
const QList<QRCodeErrorLevelComboBoxModel> &errorLevelList();

} // namespace ResourceData

} // namespace tessivane
