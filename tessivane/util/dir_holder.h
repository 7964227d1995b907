#pragma once

#include <QString>

#include <stdexcept>

namespace tessivane {

/// Raised when a folder or file of the application cannot be created.
class FileSystemException : public std::runtime_error
{
public:
    explicit FileSystemException(const QString &message);
};

/// The application's folders. Each folder operation joins the platform directory with the
/// folder's name, creates it with its parents when missing and returns its path with a trailing
/// "/". All live in the application-support directory except the log folder, which is in the
/// user's own local data folder. Failures raise `FileSystemException`.
namespace DirHolder {

/// The application-support directory itself, with a trailing "/".
QString getAppSupportDir();

QString getDBDir();              ///< "database": the local object store
QString getTemplateDic();        ///< "template": template files
QString getTemplateImageDic();   ///< "image": preview and page images
QString getPdfDir();             ///< "pdf": downloaded and converted documents
QString getSqlExcelDir();        ///< "excel": local copies of spreadsheets
QString getTemplateFontDir();    ///< "font": downloaded fonts
QString getSoftwarePackageDir(); ///< "package": the downloaded update package

/// Today's log file "log/yyyy-MM-dd.txt" in the user's local data folder
/// (`QStandardPaths::AppLocalDataLocation`); the folder is the user's alone (mode 0700, also
/// when it was there before), and a link in its place is refused. The file is created empty
/// when missing, an existing file is left as it is. Returns its path.
QString getLogFile();

/// "printer_models_detail.json" directly in the application-support directory (not created).
QString getPrinterModelsDetailFile();

} // namespace DirHolder

} // namespace tessivane
