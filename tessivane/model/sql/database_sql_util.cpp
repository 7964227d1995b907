/*
 * Runs one read-only MySQL statement per public call and turns its result into texts. Each public
 * function builds its statement, quoting any table or column name through quoteIdent and treating
 * a refused name as a failed query, then hands it to runOnWorker. runOnWorker awaits the password
 * lookup and calls run on the work pool. run opens its own SqlConnection, executes the statement
 * and fills an Outcome through readRaw, or through readValues when readRaw cannot reach the
 * result. Back on the awaiting side, report logs the cause and shows the notice of any failure,
 * and the function returns the column, rows or first value, which are empty after a failure;
 * readColumn instead puts the failure into a ColumnRead.
 */
#include "database_sql_util.h"
#include "zuno_editor/utils/work_pool.h"

#include "sql_connection.h"
#include "sql_notice.h"
#include "sql_password.h"

#include <log_util/log_util.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVariant>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <mariadb/mysql.h>

namespace tessivane::sql::DatabaseSqlUtil {

namespace {

// Longest name quoteIdent accepts, counted in Unicode code points through toUcs4 rather than
// UTF-16 units: a name of 64 emoji passes although its QString is 128 units long.
constexpr int kMaxIdentifierLength = 64;

// Picks how much of the result run keeps, and so which Outcome field is filled: FirstColumn and
// FirstValue fill column, Rows fills rows.
enum class Shape {
    /// One text per row: the first result column.
    FirstColumn,
    /// The first result column of the first row only.
    FirstValue,
    /// Every column of every row.
    Rows,
};

// The result of one run, moved back from the worker thread; after a failure, column and rows stay
// empty and failure with cause says which step failed and why.
struct Outcome
{
    // Filled for FirstColumn and FirstValue; FirstValue leaves at most one entry in it.
    QStringList column;
    QList<QStringList> rows;
    // ConnectFail or QueryFail; unset on success, even when the result has no rows.
    std::optional<SqlNotice> failure;
    // The driver's error text or the refusal text of refusedName; report logs it, and the notice
    // does not show it.
    QString cause;
};

// A null pointer is SQL NULL and becomes a null QString, which reads as ""; the length is used
// instead of a terminator, so a value that holds NUL bytes is kept whole.
QString fieldText(const char *value, unsigned long length)
{
    return value ? QString::fromUtf8(value, static_cast<qsizetype>(length)) : QString();
}

/// Reads the stored result through the driver's own result handle: the server's texts exactly
/// as sent (DATETIME with its blank, DECIMAL with its scale, TIME beyond 24 hours), where the
/// driver would turn them into dates and doubles first.
bool readRaw(const QSqlQuery &query, Shape shape, Outcome &out)
{
    // The handle is asked for only when the query has a result object; an invalid variant sends
    // the read to readValues.
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    // The variant's type name must match that of MYSQL_RES* exactly; any other driver's handle
    // returns false, so readValues reads the rows instead.
    if (!handle.isValid()
        || qstrcmp(handle.typeName(), QMetaType::fromType<MYSQL_RES *>().name()) != 0) {
        return false;
    }
    // The variant holds the pointer itself, so its data is read as a MYSQL_RES* const.
    MYSQL_RES *result = *static_cast<MYSQL_RES *const *>(handle.constData());
    if (!result) {
        return false;
    }
    const unsigned int fields = mysql_num_fields(result);
    // A statement with no result columns yields nothing, yet it counts as read, so readValues is
    // not tried.
    if (fields == 0) {
        return true;
    }
    // The count only sizes the reservation: with 500 rows, FirstColumn reserves 500 entries,
    // FirstValue one.
    const auto rowCount = static_cast<qsizetype>(mysql_num_rows(result));
    if (shape == Shape::Rows) {
        out.rows.reserve(rowCount);
    } else {
        out.column.reserve(shape == Shape::FirstValue ? 1 : rowCount);
    }
    // mysql_fetch_row returns null after the last row, which ends the loop; the lengths belong to
    // the row just fetched.
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        const unsigned long *lengths = mysql_fetch_lengths(result);
        if (shape != Shape::Rows) {
            // Only index 0 is read here; fields is at least 1 at this point, so row[0] exists.
            out.column.append(fieldText(row[0], lengths[0]));
            if (shape == Shape::FirstValue) {
                // FirstValue stops after one row and leaves the remaining rows unfetched.
                break;
            }
            continue;
        }
        QStringList texts;
        texts.reserve(fields);
        for (unsigned int i = 0; i < fields; ++i) {
            texts.append(fieldText(row[i], lengths[i]));
        }
        out.rows.append(std::move(texts));
    }
    return true;
}

/// The same through the driver's values, for a driver that keeps its result handle to itself.
void readValues(QSqlQuery &query, Shape shape, Outcome &out)
{
    // next() walks each row once. For Rows, the record's field count decides how many texts each
    // row gets; a NULL value reads as "".
    while (query.next()) {
        const QSqlRecord record = query.record();
        if (shape != Shape::Rows) {
            out.column.append(query.value(0).toString());
            if (shape == Shape::FirstValue) {
                break;
            }
            continue;
        }
        QStringList texts;
        for (int i = 0; i < record.count(); ++i) {
            texts.append(query.value(i).toString());
        }
        out.rows.append(std::move(texts));
    }
}

/// Runs in a worker thread: opens a connection of its own, runs the statement forward-only,
/// reads the result and removes the connection again.
Outcome run(const DataBaseModel &model, const QString &password, const QString &statement,
            Shape shape)
{
    Outcome out;
    SqlConnection connection(model, password);
    // Each step that fails returns at once with its failure; the SqlConnection is a local, so its
    // lifetime ends with every return.
    if (!connection.isOpen()) {
        out.failure = SqlNotice::ConnectFail;
        out.cause = connection.error();
        return out;
    }
    QSqlQuery query(connection.database());
    // Forward-only mode must be set before exec for Qt to use it.
    query.setForwardOnly(true);
    // HighPrecision keeps numeric values as strings in readValues, so DECIMAL texts are not
    // rounded through double.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.exec(statement)) {
        out.failure = SqlNotice::QueryFail;
        out.cause = query.lastError().text();
        return out;
    }
    // readRaw returns false only when no MYSQL_RES handle is reachable; readValues then reads the
    // same rows through QSqlQuery.
    if (!readRaw(query, shape, out)) {
        readValues(query, shape, out);
    }
    return out;
}

// Awaited tasks and futures live in named locals: g++ 12 mishandles temporaries inside
// co_await expressions.

QCoro::Task<Outcome> runOnWorker(DataBaseModel model, QString statement, Shape shape)
{
    // The password is resolved on the awaiting side before the worker starts; the lambda captures
    // model, password, statement and shape by value, so the pool thread reads nothing from this
    // coroutine's frame.
    auto lookup = passwordFor(model);
    const QString password = co_await lookup;
    QFuture<Outcome> running = QtConcurrent::run(zuno::editor::workPool(), 
        [model, password, statement, shape] { return run(model, password, statement, shape); });
    Outcome out = co_await running;
    co_return out;
}

/// Shows the notice of a failed call and logs its cause.
void report(const Outcome &out, const char *operation)
{
    // A successful outcome does nothing, so every caller can pass each outcome here.
    if (!out.failure) {
        return;
    }
    // The log line is the operation name, " -> " and the cause, for example "queryAllTables -> "
    // followed by the driver's text.
    LogUtil::d(lcApp(), QStringLiteral("%1 -> %2").arg(QLatin1String(operation), out.cause));
    showSqlNotice(*out.failure);
}

// Stands for a name that quoteIdent refused; it is reported as a failed query, and no connection
// is made.
Outcome refusedName()
{
    Outcome out;
    out.failure = SqlNotice::QueryFail;
    out.cause = QStringLiteral("a table or column name is empty, holds a NUL or is too long");
    return out;
}

QCoro::Task<Outcome> columnOf(QString column, DataBaseModel model, QString table, Shape shape)
{
    // Both names are quoted before anything runs; if either is refused, the refusal outcome is
    // returned without connecting.
    const auto quotedColumn = quoteIdent(column);
    const auto quotedTable = quoteIdent(table);
    if (!quotedColumn || !quotedTable) {
        co_return refusedName();
    }
    auto running = runOnWorker(std::move(model),
                               QStringLiteral("SELECT %1 FROM %2").arg(*quotedColumn, *quotedTable),
                               shape);
    Outcome out = co_await running;
    co_return out;
}

/// A whole column; none, without connecting, when a connection parameter, the table or the
/// column is missing.
QCoro::Task<std::optional<Outcome>> wholeColumn(QString column, DataBaseModel model, QString table)
{
    // The password is resolved first, so a saved one counts as given; the parameter check then
    // refuses before any quoting or connecting, and runOnWorker later finds the password already
    // on the model.
    auto lookup = passwordFor(model);
    model.password = co_await lookup;
    if (model.host.isEmpty() || model.port.isEmpty() || model.userId.isEmpty()
        || model.password.isEmpty() || model.database.value_or(QString()).isEmpty()
        || table.isEmpty() || column.isEmpty()) {
        // None rather than a failure Outcome: queryData then returns empty without a notice, and
        // readColumn reports a connection failure.
        co_return std::nullopt;
    }
    auto reading = columnOf(std::move(column), std::move(model), std::move(table),
                            Shape::FirstColumn);
    Outcome out = co_await reading;
    co_return out;
}

/// One statement on a table named by the caller.
QCoro::Task<Outcome> onTable(DataBaseModel model, QString prefix, QString table, Shape shape)
{
    // The prefix must end in a space, because the quoted name is appended directly: "SHOW COLUMNS
    // FROM " + "`t`".
    const auto quoted = quoteIdent(table);
    if (!quoted) {
        co_return refusedName();
    }
    auto running = runOnWorker(std::move(model), prefix + *quoted, shape);
    Outcome out = co_await running;
    co_return out;
}

} // namespace

std::optional<QString> quoteIdent(const QString &name)
{
    // Example: a`b becomes `a``b`, so the name cannot end the quoting early; an empty name, a NUL
    // or more than 64 code points is refused.
    if (name.isEmpty() || name.contains(QChar(u'\0'))
        || name.toUcs4().size() > kMaxIdentifierLength) {
        return std::nullopt;
    }
    QString quoted = name;
    quoted.replace(u'`', QStringLiteral("``"));
    return u'`' + quoted + u'`';
}

QCoro::Task<QStringList> queryAllDatabase(DataBaseModel model)
{
    // The model's database is cleared, so the list does not depend on one being set.
    model.database.reset();
    auto running = runOnWorker(std::move(model), QStringLiteral("SHOW DATABASES"),
                               Shape::FirstColumn);
    const Outcome out = co_await running;
    report(out, "queryAllDatabase");
    co_return out.column;
}

QCoro::Task<QStringList> queryAllTables(DataBaseModel model)
{
    auto running = runOnWorker(std::move(model), QStringLiteral("SHOW TABLES"),
                               Shape::FirstColumn);
    const Outcome out = co_await running;
    report(out, "queryAllTables");
    co_return out.column;
}

QCoro::Task<QStringList> queryAllColumnName(DataBaseModel model, QString table)
{
    auto running = onTable(std::move(model), QStringLiteral("SHOW COLUMNS FROM "),
                           std::move(table), Shape::FirstColumn);
    const Outcome out = co_await running;
    report(out, "queryAllColumnName");
    co_return out.column;
}

QCoro::Task<QList<QStringList>> queryTableAllData(DataBaseModel model, QString table)
{
    auto running = onTable(std::move(model), QStringLiteral("SELECT * FROM "), std::move(table),
                           Shape::Rows);
    const Outcome out = co_await running;
    report(out, "queryTableAllData");
    co_return out.rows;
}

// A missing parameter gives an empty list with no notice; any other failure shows its notice and
// gives the empty column.
QCoro::Task<QStringList> queryData(QString column, DataBaseModel model, QString table)
{
    auto reading = wholeColumn(std::move(column), std::move(model), std::move(table));
    const std::optional<Outcome> out = co_await reading;
    if (!out) {
        co_return QStringList();
    }
    report(*out, "queryData");
    co_return out->column;
}

QCoro::Task<QString> queryDataWithIndex(QString column, DataBaseModel model, QString table)
{
    // Unlike queryData, no parameter check runs first, so a missing parameter reaches the
    // connection and its failure shows a notice. FirstValue keeps at most one text.
    auto reading = columnOf(std::move(column), std::move(model), std::move(table),
                            Shape::FirstValue);
    const Outcome out = co_await reading;
    report(out, "queryDataWithIndex");
    co_return out.column.isEmpty() ? QString() : out.column.first();
}

QCoro::Task<ColumnRead> readColumn(QString column, DataBaseModel model, QString table)
{
    // No report here: the failure is carried in the ColumnRead, and only an Outcome's failure is
    // logged.
    ColumnRead read;
    auto reading = wholeColumn(std::move(column), std::move(model), std::move(table));
    const std::optional<Outcome> out = co_await reading;
    if (!out) {
        read.failure = ColumnRead::Failure::Connect;
        read.cause = QStringLiteral("the connection lacks a host, port, user, password, database, "
                                    "table or column");
    } else if (out->failure) {
        LogUtil::d(lcApp(), QStringLiteral("readColumn -> %1").arg(out->cause));
        // Only ConnectFail maps to Connect; QueryFail, including a refused name, maps to Query.
        read.failure = *out->failure == SqlNotice::ConnectFail ? ColumnRead::Failure::Connect
                                                               : ColumnRead::Failure::Query;
        read.cause = out->cause;
    } else {
        read.values = out->column;
    }
    co_return read;
}

} // namespace tessivane::sql::DatabaseSqlUtil
