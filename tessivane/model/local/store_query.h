#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

/// Statement helpers of the collections: every value goes in as a bound parameter, and a failed
/// statement throws StoreException with the database's own text.
namespace tessivane::StoreQuery {

/// The identifier quoted for SQL ("row" and "column" are key words).
QString quoted(const QString &identifier);

/// Prepares `sql`, binds `values` to its "?" in order and runs it.
QSqlQuery exec(QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

/// The first column of the first row of `sql` (a pragma's answer), or a null value.
QVariant value(QSqlDatabase &db, const QString &sql);

/// CREATE TABLE IF NOT EXISTS `table` with `identity` as its integer key and the given
/// "name TYPE" columns.
void createTable(QSqlDatabase &db,
                 const QString &table,
                 const QString &identity,
                 const QStringList &columns);

/// Inserts the row, replacing the row of the same identity. `values` hold the identity first (a
/// null QVariant lets the database assign the next free one), then the columns in order.
/// Returns the identity of the stored row.
qint64 put(QSqlDatabase &db,
           const QString &table,
           const QString &identity,
           const QStringList &columns,
           const QVariantList &values);

/// Deletes the row with that identity; true when there was one.
bool remove(QSqlDatabase &db, const QString &table, const QString &identity, qint64 id);

/// The rows of `SELECT * FROM table` + `tail` (conditions and order, "?" bound to `values`),
/// each made into a record by `read`.
template<typename Record>
QList<Record> select(QSqlDatabase &db,
                     const QString &table,
                     const QString &tail,
                     const QVariantList &values,
                     Record (*read)(const QSqlQuery &))
{
    QSqlQuery query = exec(db, QStringLiteral("SELECT * FROM ") + quoted(table) + tail, values);
    QList<Record> records;
    while (query.next()) {
        records.append(read(query));
    }
    return records;
}

/// The first of `select`'s rows, or none.
template<typename Record>
std::optional<Record> selectFirst(QSqlDatabase &db,
                                  const QString &table,
                                  const QString &tail,
                                  const QVariantList &values,
                                  Record (*read)(const QSqlQuery &))
{
    const QList<Record> found = select(db, table, tail + QStringLiteral(" LIMIT 1"), values, read);
    if (found.isEmpty()) {
        return std::nullopt;
    }
    return found.first();
}

/// Column readers that give the fall-back for a null column.
QString text(const QSqlQuery &row, const QString &column);
qint64 integer(const QSqlQuery &row, const QString &column, qint64 fallback);
double real(const QSqlQuery &row, const QString &column, double fallback);


} // namespace tessivane::StoreQuery
