/*
 * Builds and runs the collections' SQL. Table and column names are quoted into the statement text,
 * every value is bound by position, and any failure to prepare or run throws StoreException.
 * `exec` is the one path that the other helpers and the templated `select` go through, and the
 * column readers map a null value to a fall-back.
 */
#include "model/local/store_query.h"

#include "exception/app_exception.h"

#include <QSqlError>
#include <QVariant>

namespace tessivane::StoreQuery {

QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

QSqlQuery exec(QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(db);
    // Rows are read once and in order, so the query need not keep earlier rows.
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        throw StoreException(QStringLiteral("The local database refused a statement: %1")
                                 .arg(query.lastError().text()));
    }
    for (int i = 0; i < values.size(); ++i) {
        query.bindValue(i, values.at(i));
    }
    if (!query.exec()) {
        throw StoreException(
            QStringLiteral("The local database failed: %1").arg(query.lastError().text()));
    }
    return query;
}

QVariant value(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query = exec(db, sql);
    const QVariant first = query.next() ? query.value(0) : QVariant();
    // A statement left open would keep the next commit from completing.
    query.finish();
    return first;
}

void createTable(QSqlDatabase &db,
                 const QString &table,
                 const QString &identity,
                 const QStringList &columns)
{
    // The key is declared INTEGER PRIMARY KEY, which in SQLite is the rowid, so an insert with a
    // null key gets the next value.
    QStringList definitions{quoted(identity) + QStringLiteral(" INTEGER PRIMARY KEY")};
    for (const QString &column : columns) {
        const qsizetype blank = column.indexOf(QLatin1Char(' '));
        // Splits at the first blank and quotes only the name: connectType INTEGER becomes
        // "connectType" INTEGER.
        definitions.append(quoted(column.left(blank)) + column.mid(blank));
    }
    exec(db,
         QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
             .arg(quoted(table), definitions.join(QStringLiteral(", "))));
}

qint64 put(QSqlDatabase &db,
           const QString &table,
           const QString &identity,
           const QStringList &columns,
           const QVariantList &values)
{
    QStringList names{quoted(identity)};
    for (const QString &column : columns) {
        names.append(quoted(column.section(QLatin1Char(' '), 0, 0)));
    }
    QStringList marks;
    // There is one mark per name, the key included: six columns give seven marks, so `values` must
    // hold seven entries.
    marks.fill(QStringLiteral("?"), names.size());
    QSqlQuery query = exec(db,
                           QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                               .arg(quoted(table),
                                    names.join(QStringLiteral(", ")),
                                    marks.join(QStringLiteral(", "))),
                           values);
    return query.lastInsertId().toLongLong();
}

bool remove(QSqlDatabase &db, const QString &table, const QString &identity, qint64 id)
{
    QSqlQuery query
        = exec(db,
               QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoted(table), quoted(identity)),
               {id});
    // Zero rows affected means that no row had that id.
    return query.numRowsAffected() > 0;
}

QString text(const QSqlQuery &row, const QString &column)
{
    const QVariant value = row.value(column);
    return value.isNull() ? QString() : value.toString();
}

qint64 integer(const QSqlQuery &row, const QString &column, qint64 fallback)
{
    const QVariant value = row.value(column);
    // A null column gives the fall-back rather than zero, so a caller can tell an unset number
    // apart from 0.
    return value.isNull() ? fallback : value.toLongLong();
}

double real(const QSqlQuery &row, const QString &column, double fallback)
{
    const QVariant value = row.value(column);
    return value.isNull() ? fallback : value.toDouble();
}

} // namespace tessivane::StoreQuery
