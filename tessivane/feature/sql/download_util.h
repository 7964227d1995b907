#pragma once

#include "tessivane_export.h"

#include <zuno_editor/public/data_source.h>

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace zuno::editor {
class BaseElementController;
class LabelEditorConfigController;
class TableElementController;
class TextElementConfig;
} // namespace zuno::editor

/// Fetches again, when a label is opened, the spreadsheets its data sources read from: the local
/// copy lives only on the computer where the binding was made, so every spreadsheet source is
/// downloaded anew from its address into a new file of the "excel" folder and bound to it.
namespace tessivane::DownloadUtil {

using zuno::editor::DataSource;

/// Visits every data source of the label's text, date, barcode and two-dimensional code
/// elements and table cells in order, one download at a time: a spreadsheet source is
/// downloaded and, once its file is complete, bound to it; a binding that names neither a
/// MySQL server, nor an address, nor a local copy becomes a fixed text of its last value; a
/// MySQL text of an older version that holds its password has it moved to the credential store.
/// Fails with the first failed download; the sources visited before keep their new state.
TESSIVANE_EXPORT QCoro::Task<>
downloadExcelAndSetElementDataSource(zuno::editor::LabelEditorConfigController &controller);

/// The step for the source at `index` of an element's list; `controller` is the element's.
TESSIVANE_EXPORT QCoro::Task<> buildDataSourceWidthExcel(QList<DataSource> sources,
                                                         int index,
                                                         zuno::editor::BaseElementController &controller);

/// The step for one source of a table cell.
TESSIVANE_EXPORT QCoro::Task<>
buildTableDataSourceWidthExcel(DataSource source,
                               std::shared_ptr<const zuno::editor::TextElementConfig> cell,
                               zuno::editor::TableElementController &table);

/// Where a spreadsheet downloaded from `url` is stored: a new generated name in the "excel"
/// folder, with the extension of the address's path when it is 1 to 8 letters and digits, else
/// "xlsx" (nothing of the address reaches the path but that extension).
TESSIVANE_EXPORT QString excelSavePath(const QString &url);

/// Fetches a cloud template file into a new file of the template folder (named as enciphered when
/// the address's file name says so), deciphers an enciphered one into a plain copy beside it and
/// calls `callBack` with the path of the plain file. `progress` gets received / total while the
/// file comes. Any failure shows the notice "download_fail" with an empty reason and returns
/// without calling `callBack`; a half-fetched file is never handed on.
TESSIVANE_EXPORT QCoro::Task<> downloadTemplate(QString url,
                                                std::function<void(QString path)> callBack,
                                                std::function<void(double)> progress = {});

} // namespace tessivane::DownloadUtil
