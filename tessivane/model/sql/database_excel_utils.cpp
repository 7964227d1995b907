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
#include <optional>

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

/// The first `rows` rows of a sheet (all when 0), or the cause of the failure.
struct Rows
{
    QList<QStringList> rows;
    QString error;
};

Rows readRows(const QString &path, const QString &sheet, int rowLimit)
{
    try {
        return {XlsxReader::fromFile(path).rows(sheet, rowLimit), {}};
    } catch (const XlsxError &e) {
        LogUtil::d(lcApp(), QStringLiteral("excel %1 -> %2").arg(path, e.cause()));
        return {{}, e.cause()};
    } catch (const std::bad_alloc &) {
        return {{}, QStringLiteral("out of memory")};
    }
}

/// The sheet names, or the cause of the failure.
struct Names
{
    QStringList names;
    QString error;
};

Names readNames(const QString &path)
{
    try {
        return {XlsxReader::fromFile(path).sheetNames(), {}};
    } catch (const XlsxError &e) {
        LogUtil::d(lcApp(), QStringLiteral("excel %1 -> %2").arg(path, e.cause()));
        return {{}, e.cause()};
    } catch (const std::bad_alloc &) {
        return {{}, QStringLiteral("out of memory")};
    }
}

struct LinkRead
{
    FirstLink link;
    QString error;
};

LinkRead readFirstLink(const QString &path)
{
    LinkRead read;
    try {
        XlsxReader reader = XlsxReader::fromFile(path);
        const QStringList sheets = reader.sheetNames();
        if (sheets.isEmpty()) {
            return read;
        }
        read.link.sheet = sheets.first();
        const QList<QStringList> rows = reader.rows(read.link.sheet, 2);
        const QStringList header = rows.value(0);
        // The first name of the header; its cell's position finds the value below it.
        const auto named = std::find_if(header.cbegin(), header.cend(),
                                        [](const QString &text) { return !text.isEmpty(); });
        if (named != header.cend()) {
            read.link.column = *named;
            read.link.value = rows.value(1).value(named - header.cbegin());
        }
    } catch (const XlsxError &e) {
        read.error = e.cause();
    } catch (const std::bad_alloc &) {
        read.error = QStringLiteral("out of memory");
    }
    if (!read.error.isEmpty()) {
        LogUtil::d(lcApp(), QStringLiteral("excel %1 -> %2").arg(path, read.error));
        read.link = {};
    }
    return read;
}

QStringList headerRow(const QString &path, const QString &sheet)
{
    const Rows read = readRows(path, sheet, 1);
    return read.rows.isEmpty() ? QStringList() : read.rows.first();
}

ColumnRead readColumnNow(const QString &column, const QString &path, const QString &sheet)
{
    ColumnRead read;
    try {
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
    LogUtil::d(lcApp(), QStringLiteral("excel %1 -> %2").arg(path, read.cause));
    read.failure = ColumnRead::Failure::Unreadable;
    return read;
}

} // namespace

QStringList getExcelSheetNameList(const QString &path)
{
    return readNames(path).names;
}

QCoro::Task<QStringList> readExcelSheetNames(QString path)
{
    QFuture<Names> reading = QtConcurrent::run(zuno::editor::workPool(), [path] { return readNames(path); });
    Names read = co_await reading;
    if (!read.error.isEmpty()) {
        throw ExcelDataException(read.error);
    }
    co_return read.names;
}

QCoro::Task<QStringList> getExcelColumnNameList(QString path, QString sheet)
{
    QFuture<QStringList> reading = QtConcurrent::run(zuno::editor::workPool(), [path, sheet] { return headerRow(path, sheet); });
    QStringList header = co_await reading;
    header.removeAll(QString());
    co_return header;
}

QCoro::Task<QList<QStringList>> getExcelAllData(QString path, QString sheet)
{
    QFuture<Rows> reading = QtConcurrent::run(zuno::editor::workPool(), [path, sheet] { return readRows(path, sheet, 0); });
    Rows read = co_await reading;
    if (!read.error.isEmpty()) {
        throw ExcelDataException(read.error);
    }
    if (!read.rows.isEmpty()) {
        read.rows.removeFirst();
    }
    co_return read.rows;
}

int getExcelColumnIndex(const QString &column, const QString &path, const QString &sheet)
{
    return column.isEmpty() ? -1 : static_cast<int>(headerRow(path, sheet).indexOf(column));
}

QCoro::Task<QStringList> getExcelColumnList(QString column, QString path, QString sheet)
{
    auto reading = readExcelColumn(std::move(column), std::move(path), std::move(sheet));
    const ColumnRead read = co_await reading;
    co_return read.values;
}

QCoro::Task<ColumnRead> readExcelColumn(QString column, QString path, QString sheet)
{
    QFuture<ColumnRead> reading = QtConcurrent::run(zuno::editor::workPool(), 
        [column, path, sheet] { return readColumnNow(column, path, sheet); });
    ColumnRead read = co_await reading;
    co_return read;
}

QString getExcelCellValue(int index, const QString &path, const QString &sheet)
{
    if (index < 0) {
        return {};
    }
    const Rows read = readRows(path, sheet, 2);
    if (read.rows.size() < 2 || index >= read.rows.at(1).size()) {
        return {};
    }
    return read.rows.at(1).at(index);
}

QString getExcelColumnFirstCellValue(const QString &column, const QString &path,
                                     const QString &sheet)
{
    if (column.isEmpty()) {
        return {};
    }
    // One read of the first two rows serves both the header and the value.
    const Rows read = readRows(path, sheet, 2);
    if (read.rows.size() < 2) {
        return {};
    }
    const qsizetype index = read.rows.first().indexOf(column);
    return index < 0 || index >= read.rows.at(1).size() ? QString() : read.rows.at(1).at(index);
}

QCoro::Task<FirstLink> readExcelFirstLink(QString path)
{
    QFuture<LinkRead> reading = QtConcurrent::run(zuno::editor::workPool(), [path] { return readFirstLink(path); });
    LinkRead read = co_await reading;
    if (!read.error.isEmpty()) {
        throw ExcelDataException(read.error);
    }
    co_return read.link;
}

QCoro::Task<> saveFileToLocal(QString pickedFile, QString path)
{
    QFuture<void> copying = QtConcurrent::run(zuno::editor::workPool(), [pickedFile, path] {
        QFile source(pickedFile);
        if (!source.open(QIODevice::ReadOnly)) {
            LogUtil::d(lcApp(), QStringLiteral("saveFileToLocal -> %1").arg(source.errorString()));
            return;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Written beside the target and renamed over it: a failed copy leaves the old file.
        QSaveFile target(path);
        if (!target.open(QIODevice::WriteOnly) || target.write(source.readAll()) < 0
            || !target.commit()) {
            LogUtil::d(lcApp(), QStringLiteral("saveFileToLocal -> %1").arg(target.errorString()));
        }
    });
    co_await copying;
}

} // namespace DatabaseExcelUtils

} // namespace tessivane::sql
