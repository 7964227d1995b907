#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

/// Builds .xlsx archives part by part for the reader tests: hand-written XML where the test needs
/// a form that openpyxl does not write (shared strings, cached formulas, hostile parts).
namespace XlsxBuilder {

using Parts = QList<QPair<QString, QByteArray>>;

/// A zip archive of the parts, deflated, in the given order.
QByteArray zip(const Parts &parts);
/// The parts of a zip archive in archive order (empty when it is not one).
Parts unzip(const QByteArray &archive);

struct Sheet
{
    QString name;
    /// The children of <sheetData> (rows and cells).
    QByteArray rows;
};

struct Book
{
    QList<Sheet> sheets;
    /// The <si> items of the shared strings part; no part when empty.
    QList<QByteArray> sharedStrings;
    /// The <numFmt> elements and the numFmtId of each cellXfs entry; no styles part when both
    /// are empty.
    QByteArray numFmts;
    QList<int> cellXfs;
    bool date1904 = false;
};

/// The parts of a workbook (content types, relationships, workbook, sheets, shared strings,
/// styles), ready to be changed before `zip`.
Parts parts(const Book &book);
/// `zip(parts(book))`.
QByteArray workbook(const Book &book);
/// Writes bytes to a file; false on failure.
bool write(const QString &path, const QByteArray &bytes);

} // namespace XlsxBuilder
