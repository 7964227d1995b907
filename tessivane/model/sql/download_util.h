#pragma once

#include "tessivane_export.h"

#include <zuno_editor/public/data_source.h>

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zuno::editor {
class BaseElementController;
class LabelEditorConfigController;
class TableElementController;
class TextElementConfig;
} // namespace zuno::editor

/// Downloads of what a label needs: its cloud template file, the font files of its families, and,
/// when a label is opened, again the spreadsheets its data sources read from: the local copy
/// lives only on the computer where the binding was made, so every spreadsheet source is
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

// ---- templates and fonts

/// Progress of one download: received / total, only while the server gave the length.
using DownloadProgress = std::function<void(double)>;
/// Shows the text of a failed download.
using FailureNotice = std::function<void(const QString &text)>;

/// Where the template and font downloads report a failure (nowhere until set; the program
/// shows them as the window's error notices). Returns the one set before. User-interface
/// thread only.
TESSIVANE_EXPORT FailureNotice setFailureNotice(FailureNotice notice);

/// Downloads a cloud template file into a new file of the template folder (named as an
/// enciphered file when the address's extension holds "tkvqs") and gives the path of a plain
/// copy once the file is complete: an enciphered download is deciphered into the same name
/// ending in "tkvq". A failure (the transfer, a status other than 200, a container that does not
/// open) shows "download_fail" with an empty reason and gives none.
TESSIVANE_EXPORT QCoro::Task<std::optional<QString>> downloadTemplate(QString url,
                                                                      DownloadProgress progress = {});
/// The same download for a caller that is handed the path: `onComplete` runs once with the
/// plain file's path when the download and its deciphering succeeded (whether or not the server
/// gave the length), never after a failure. The task ends when the download call has returned and
/// tells whether a path came; a failure never reaches the caller as an error.
TESSIVANE_EXPORT QCoro::Task<bool> downloadTemplate(QString url,
                                                    std::function<void(const QString &path)> onComplete,
                                                    DownloadProgress onReceiveProgress);

/// Downloads the font file of the family `name` from `url` into `fontFilePath(name)` (a file
/// there is replaced) and gives that path once the file is complete. A failure shows
/// "download_fail" with its reason and gives none.
TESSIVANE_EXPORT QCoro::Task<std::optional<QString>> downloadFont(QString url,
                                                                  QString name,
                                                                  DownloadProgress progress = {});

/// The file that holds the font of the family `name`: the font folder, then the name with every
/// character but letters, digits, space, "-" and "_" percent-encoded (of its UTF-8 bytes), then
/// ".ttf". A name from a server or a template thus always names a file inside the folder. A name
/// too long for the file system is cut and marked with "~" and a hash
/// (`StringUtil::safeFileName`).
TESSIVANE_EXPORT QString fontFilePath(const QString &name);
/// The family a file of the font folder holds: its name up to the first ".", decoded; for a
/// shortened name (one with "~") the text of its family note.
TESSIVANE_EXPORT QString fontFamilyOfFile(const QString &path);
/// The note beside a font file of a shortened name that holds its family: the same name with
/// ".family" for ".ttf".
TESSIVANE_EXPORT QString familyNotePath(const QString &fontPath);

/// Where a spreadsheet downloaded from `url` is stored: a new generated name in the "excel"
/// folder, with the extension of the address's path when it is 1 to 8 letters and digits, else
/// "xlsx" (nothing of the address reaches the path but that extension).
TESSIVANE_EXPORT QString excelSavePath(const QString &url);

} // namespace tessivane::DownloadUtil
