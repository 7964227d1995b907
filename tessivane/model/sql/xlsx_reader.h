#pragma once

#include "tessivane_export.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

namespace tessivane::sql {

/// What a reader used so far. It keeps counting across operations and stays readable after an
/// operation failed.
struct XlsxUsage
{
    /// Bytes inflated from the archive.
    qint64 inflatedBytes = 0;
    /// Cell elements met in sheets.
    qint64 cellsRead = 0;
    /// The deepest element nesting met in any part.
    int deepestNesting = 0;
};

/// Bounds a workbook may use while it is read. A file past one of them is refused, so a small
/// hostile file (a zip bomb, a cell at the far corner of a sheet, a cell written a million times)
/// cannot take the memory or the time of the whole application. Elements nested deeper than a
/// workbook ever needs are refused as well, in every part.
struct XlsxLimits
{
    /// Size of the workbook file itself.
    qint64 maxFileBytes = 256LL << 20;
    /// Bytes inflated from the archive over all the parts that one reader reads.
    qint64 maxInflatedBytes = 256LL << 20;
    /// Entries in the archive.
    int maxEntries = 10'000;
    /// Cells read (every cell element met, whether kept, empty or written over by a later cell
    /// of the same place), cells built (gaps inside the read rows included) and shared strings
    /// kept, each counted on its own.
    qint64 maxCells = 4'000'000;
    /// Where the reader reports what it used, for budgets measured from outside; none when null.
    XlsxUsage *usage = nullptr;
};

/// Why a workbook could not be read; `what()` is the cause in plain words.
class TESSIVANE_EXPORT XlsxError : public std::runtime_error
{
public:
    explicit XlsxError(const QString &cause);
    QString cause() const;
};

/// An .xlsx workbook held in memory, its sheets read as rows of texts. The sheet's XML is
/// streamed out of the archive and never held whole. A cell's text: shared and inline strings
/// as written (rich-text runs joined), numbers in their shortest form ("12", "1.25"), booleans
/// "TRUE" / "FALSE", error values as written ("#DIV/0!"), dates and times of date-formatted
/// cells as "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss" or "HH:mm:ss" (1900 and 1904 date systems),
/// formulas as their cached value ("" when none is stored). A cell's reference places it; cells
/// that are missing or empty read as "". Every part read is inflated to its end and checked
/// against the archive's CRC-32 and size, so a damaged or cut part is refused, never read as good.
/// Every operation throws XlsxError.
class TESSIVANE_EXPORT XlsxReader
{
public:
    /// Opens the archive and reads the workbook part, its relationships and its styles.
    explicit XlsxReader(QByteArray bytes, XlsxLimits limits = {});
    /// Reads the file at `path` whole, then opens it as above.
    static XlsxReader fromFile(const QString &path, XlsxLimits limits = {});
    XlsxReader(XlsxReader &&) noexcept;
    XlsxReader &operator=(XlsxReader &&) noexcept;
    ~XlsxReader();

    /// Sheet names in workbook order.
    QStringList sheetNames() const;

    /// Rows 1 to `rowLimit` of a sheet (every row when `rowLimit` is 0), up to the last row that
    /// holds a value; each row padded with "" to the widest of them. Parsing stops after the
    /// last row asked for; the rest of the sheet is only inflated, for its check.
    QList<QStringList> rows(const QString &sheet, int rowLimit = 0);

    /// The column of a sheet whose first-row text equals `header` (the first such cell): one
    /// text per row, the header row included, up to the last row of the sheet holding a value.
    /// None when the first row has no such cell.
    std::optional<QStringList> column(const QString &sheet, const QString &header);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tessivane::sql
