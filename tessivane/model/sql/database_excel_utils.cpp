/*
 * Reads xlsx workbooks through XlsxReader for the database and printing features, and copies
 * picked files into place. Asynchronous reads run on the shared work pool via QtConcurrent and are
 * awaited with QCoro: readBook folds reader failures into a Read carrying a cause, and
 * readInWorker turns that cause into ExcelDataException. The synchronous helpers read on the
 * caller's thread and return an empty result on failure. Column reads instead report failure
 * inside a ColumnRead.
 */
#include "database_excel_utils.h"
#include "zuno_editor/utils/work_pool.h"

#include "xlsx_reader.h"

#include <log_util/log_util.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace tessivane::sql {

ExcelDataException::ExcelDataException(const QString &cause)
    : std::runtime_error(QStringLiteral("Failed to get data from Excel: %1").arg(cause).toStdString())
{}

QString ExcelDataException::message() const
{
    return QString::fromStdString(what());
}

namespace DatabaseExcelUtils {

namespace {

/// What a read of a workbook gave, or the cause of its failure.
template<typename T>
struct Read
{
    // Left default-constructed when the read failed.
    T value;
    // Empty means success; readInWorker decides on this alone.
    QString error;
};

/// Opens the workbook at `path` and reads it with `read`; the cause instead when it cannot be
/// read.
template<typename Fn>
auto readBook(const QString &path, Fn read) -> Read<decltype(read(std::declval<XlsxReader &>()))>
{
    // Only XlsxError and bad_alloc become a cause; any other exception from the reader or from
    // `read` propagates.
    try {
        XlsxReader reader = XlsxReader::fromFile(path);
        return {read(reader), {}};
    } catch (const XlsxError &e) {
        LogUtil::d(lcApp(), QStringLiteral("excel %1 -> %2").arg(path, e.cause()));
        return {{}, e.cause()};
    } catch (const std::bad_alloc &) {
        return {{}, QStringLiteral("out of memory")};
    }
}

/// Runs `read` in a worker thread; throws ExcelDataException with its cause when it failed.
template<typename T>
QCoro::Task<T> readInWorker(std::function<Read<T>()> read)
{
    // `read` owns copies of its arguments, so the worker never touches the coroutine's frame.
    QFuture<Read<T>> reading = QtConcurrent::run(zuno::editor::workPool(), std::move(read));
    Read<T> done = co_await reading;
    if (!done.error.isEmpty()) {
        throw ExcelDataException(done.error);
    }
    co_return std::move(done.value);
}

/// The first `rowLimit` rows of a sheet (all when 0).
Read<QList<QStringList>> readRows(const QString &path, const QString &sheet, int rowLimit)
{
    // Capturing by reference is enough because readBook calls the lambda before returning.
    return readBook(path, [&](XlsxReader &reader) { return reader.rows(sheet, rowLimit); });
}

Read<QStringList> readNames(const QString &path)
{
    return readBook(path, [](XlsxReader &reader) { return reader.sheetNames(); });
}

Read<FirstLink> readFirstLink(const QString &path)
{
    return readBook(path, [](XlsxReader &reader) {
        FirstLink link;
        const QStringList sheets = reader.sheetNames();
        // A workbook without sheets yields an empty link.
        if (sheets.isEmpty()) {
            return link;
        }
        link.sheet = sheets.first();
        // Only the header and the first data row are read.
        const QList<QStringList> rows = reader.rows(link.sheet, 2);
        const QStringList header = rows.value(0);
        // The first name of the header; its cell's position finds the value below it.
        const auto named = std::find_if(header.cbegin(), header.cend(),
                                        [](const QString &text) { return !text.isEmpty(); });
        if (named != header.cend()) {
            link.column = *named;
            // Header ["", "Name"] with row ["", "Ann"] gives column "Name" and value "Ann"; a
            // shorter second row gives an empty value.
            link.value = rows.value(1).value(named - header.cbegin());
        }
        return link;
    });
}

QStringList headerRow(const QString &path, const QString &sheet)
{
    // A failed read or an empty sheet gives an empty list.
    return readRows(path, sheet, 1).value.value(0);
}

ColumnRead readColumnNow(const QString &column, const QString &path, const QString &sheet)
{
    ColumnRead read;
    try {
        // An empty optional means the sheet has no header cell of that name.
        const auto values = XlsxReader::fromFile(path).column(sheet, column);
        if (values) {
            read.values = *values;
            return read;
        }
        read.cause = QStringLiteral("the sheet has no column \"%1\"").arg(column);
    } catch (const XlsxError &e) {
        read.cause = e.cause();
    } catch (const std::bad_alloc &) {
        read.cause = QStringLiteral("out of memory");
    }
    // Reached by every failure path; success has already returned.
    LogUtil::d(lcApp(), QStringLiteral("excel %1 -> %2").arg(path, read.cause));
    read.failure = ColumnRead::Failure::Unreadable;
    return read;
}

} // namespace

QStringList getExcelSheetNameList(const QString &path)
{
    // Runs on the caller's thread; an unreadable workbook gives an empty list.
    return readNames(path).value;
}

QCoro::Task<QStringList> readExcelSheetNames(QString path)
{
    auto reading = readInWorker<QStringList>([path] { return readNames(path); });
    QStringList names = co_await reading;
    co_return names;
}

QCoro::Task<QStringList> readExcelColumnNames(QString path, QString sheet)
{
    auto reading = readInWorker<QList<QStringList>>([path, sheet] { return readRows(path, sheet, 1); });
    QStringList header = (co_await reading).value(0);
    // Blank header cells are dropped, so ["A", "", "C"] becomes ["A", "C"] and positions no longer
    // match cells.
    header.removeAll(QString());
    co_return header;
}

QCoro::Task<QStringList> getExcelColumnNameList(QString path, QString sheet)
{
    try {
        auto reading = readExcelColumnNames(std::move(path), std::move(sheet));
        co_return co_await reading;
    } catch (const ExcelDataException &) {
        // Only reader failures are swallowed; other exceptions reach the caller.
        co_return QStringList(); // the reader has logged why
    }
}

QCoro::Task<QList<QStringList>> getExcelAllData(QString path, QString sheet)
{
    // A row limit of 0 reads every row; the header is removed below.
    auto reading = readInWorker<QList<QStringList>>([path, sheet] { return readRows(path, sheet, 0); });
    QList<QStringList> rows = co_await reading;
    if (!rows.isEmpty()) {
        rows.removeFirst();
    }
    co_return rows;
}

int getExcelColumnIndex(const QString &column, const QString &path, const QString &sheet)
{
    // Counts blank header cells, unlike readExcelColumnNames, so the index matches the cell; -1
    // when the column is empty or absent.
    return column.isEmpty() ? -1 : static_cast<int>(headerRow(path, sheet).indexOf(column));
}

QCoro::Task<QStringList> getExcelColumnList(QString column, QString path, QString sheet)
{
    auto reading = readExcelColumn(std::move(column), std::move(path), std::move(sheet));
    const ColumnRead read = co_await reading;
    // A failure is indistinguishable here from a column without values.
    co_return read.values;
}

QCoro::Task<ColumnRead> readExcelColumn(QString column, QString path, QString sheet)
{
    // readColumnNow catches the reader's failures, so this task reports them in the ColumnRead
    // rather than throwing.
    QFuture<ColumnRead> reading = QtConcurrent::run(zuno::editor::workPool(), 
        [column, path, sheet] { return readColumnNow(column, path, sheet); });
    ColumnRead read = co_await reading;
    co_return read;
}

QString getExcelCellValue(int index, const QString &path, const QString &sheet)
{
    // Takes the -1 of getExcelColumnIndex and returns empty.
    if (index < 0) {
        return {};
    }
    const QList<QStringList> rows = readRows(path, sheet, 2).value;
    // With index 2 and a second row of two cells, the value is empty.
    if (rows.size() < 2 || index >= rows.at(1).size()) {
        return {};
    }
    return rows.at(1).at(index);
}

QString getExcelColumnFirstCellValue(const QString &column, const QString &path,
                                     const QString &sheet)
{
    if (column.isEmpty()) {
        return {};
    }
    // One read of the first two rows serves both the header and the value.
    const QList<QStringList> rows = readRows(path, sheet, 2).value;
    if (rows.size() < 2) {
        return {};
    }
    // An absent column gives -1 and an empty value.
    const qsizetype index = rows.first().indexOf(column);
    return index < 0 || index >= rows.at(1).size() ? QString() : rows.at(1).at(index);
}

QCoro::Task<FirstLink> readExcelFirstLink(QString path)
{
    auto reading = readInWorker<FirstLink>([path] { return readFirstLink(path); });
    FirstLink link = co_await reading;
    co_return link;
}

QCoro::Task<> saveFileToLocal(QString pickedFile, QString path)
{
    // Both paths are copied into the worker, which outlives no caller data.
    QFuture<void> copying = QtConcurrent::run(zuno::editor::workPool(), [pickedFile, path] {
        QFile source(pickedFile);
        // Failures are only logged; the task completes normally either way.
        if (!source.open(QIODevice::ReadOnly)) {
            LogUtil::d(lcApp(), QStringLiteral("saveFileToLocal -> %1").arg(source.errorString()));
            return;
        }
        // Creates missing parent folders of the target.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Written beside the target and renamed over it: a failed copy leaves the old file.
        QSaveFile target(path);
        // The whole source is read into memory before writing.
        if (!target.open(QIODevice::WriteOnly) || target.write(source.readAll()) < 0
            || !target.commit()) {
            LogUtil::d(lcApp(), QStringLiteral("saveFileToLocal -> %1").arg(target.errorString()));
        }
    });
    co_await copying;
}

} // namespace DatabaseExcelUtils

} // namespace tessivane::sql
