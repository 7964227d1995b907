#pragma once

#include "column_read.h"
#include "tessivane_export.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace tessivane::sql {

/// The error of a whole-sheet read: "Failed to get data from Excel: " followed by the cause.
class TESSIVANE_EXPORT ExcelDataException : public std::runtime_error
{
public:
    explicit ExcelDataException(const QString &cause);
    QString message() const;
};

} // namespace tessivane::sql

/// The spreadsheet reader over the local copy of a workbook. Every call reads the file anew;
/// only .xlsx workbooks can be read (an .xls file shows no sheets, columns or values). The first
/// row of a sheet is its header; data rows follow it. The operations that return a task read in
/// a worker thread; the others read in the calling thread, and those that need only the header
/// or the first data row stop reading the sheet after its second row.
namespace tessivane::sql::DatabaseExcelUtils {

/// Sheet names in workbook order; empty when the file cannot be read.
TESSIVANE_EXPORT QStringList getExcelSheetNameList(const QString &path);
/// The same, read in a worker thread, for the screens that say why a workbook shows nothing.
/// Throws ExcelDataException when the file cannot be read.
TESSIVANE_EXPORT QCoro::Task<QStringList> readExcelSheetNames(QString path);
/// The texts of the non-empty cells of the sheet's first row, left to right; empty when the
/// sheet is missing, has no row, or the file cannot be read.
TESSIVANE_EXPORT QCoro::Task<QStringList> getExcelColumnNameList(QString path, QString sheet);
/// The same header, for the screens that say why a workbook shows nothing. Throws
/// ExcelDataException when the file or the sheet cannot be read.
TESSIVANE_EXPORT QCoro::Task<QStringList> readExcelColumnNames(QString path, QString sheet);
/// Every row after the first, each with one text per cell position ("" for an empty cell).
/// Throws ExcelDataException when the file or the sheet cannot be read.
TESSIVANE_EXPORT QCoro::Task<QList<QStringList>> getExcelAllData(QString path, QString sheet);
/// Position (empty cells counted) of the first header cell whose text equals `column` exactly;
/// -1 when there is none or the file or sheet cannot be read.
TESSIVANE_EXPORT int getExcelColumnIndex(const QString &column, const QString &path,
                                         const QString &sheet);
/// The column's text in every row, the header row first ("" for an empty cell); empty when the
/// column is not in the header or the file or sheet cannot be read.
TESSIVANE_EXPORT QCoro::Task<QStringList> getExcelColumnList(QString column, QString path,
                                                             QString sheet);
/// The same column for printing: says whether it could be read, or why not.
TESSIVANE_EXPORT QCoro::Task<ColumnRead> readExcelColumn(QString column, QString path,
                                                         QString sheet);
/// Text of the cell at `index` in the second row (the first data row); "" when there is none.
TESSIVANE_EXPORT QString getExcelCellValue(int index, const QString &path, const QString &sheet);
/// The first data value of a column: `getExcelCellValue` at `getExcelColumnIndex`.
TESSIVANE_EXPORT QString getExcelColumnFirstCellValue(const QString &column, const QString &path,
                                                      const QString &sheet);
/// What an element takes when a workbook is chosen as its source: the first sheet, the first
/// name of its header and that column's first data value ("" each where there is none).
struct FirstLink
{
    QString sheet;
    QString column;
    QString value;
};
/// Reads the first link of a workbook in a worker thread, with one decode of the file. Throws
/// ExcelDataException when the file or its first sheet cannot be read.
TESSIVANE_EXPORT QCoro::Task<FirstLink> readExcelFirstLink(QString path);
/// Copies a picked file to `path`, creating its folders and replacing a file there. Failures
/// are not reported: the call completes either way.
TESSIVANE_EXPORT QCoro::Task<> saveFileToLocal(QString pickedFile, QString path);

} // namespace tessivane::sql::DatabaseExcelUtils
