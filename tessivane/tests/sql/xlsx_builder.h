#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

/// Builds .xlsx archives part by part for the reader tests: hand-written XML where the test needs
/// a form that openpyxl does not write (shared strings, cached formulas, hostile parts).
namespace XlsxBuilder {

using Parts = QList<QPair<QString, QByteArray>>;

/// A zip archive of the parts in the given order, deflated, or stored as they are.
QByteArray zip(const Parts &parts, bool stored = false);

/// What an archive's headers record of one part's bytes.
struct Record
{
    quint32 crc = 0;
    quint32 size = 0;
};
/// The CRC-32 and size recorded for a part (zeros when there is no such part).
Record recordOf(const QByteArray &archive, const QString &part);
/// The archive with another CRC-32 and size recorded for a part, in its local and its central
/// header alike; the bytes of the part are left as they are.
QByteArray recording(QByteArray archive, const QString &part, Record record);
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
