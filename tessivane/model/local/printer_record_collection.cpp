/*
 * Maps adopted-printer records to rows of the `PrinterRecordEntity` table through the `StoreQuery`
 * helpers. One column list serves both table creation and `put`, so the order of the values in
 * `put` must follow it, with the identity first. `read` turns a row back into a record and gives
 * defaults for null columns.
 */
#include "model/local/printer_record_collection.h"

#include "model/local/store_query.h"

namespace tessivane::PrinterRecordCollection {

namespace {

const QString table = QStringLiteral("PrinterRecordEntity");
const QString identityColumn = QStringLiteral("id");
// Each entry has the form "name TYPE": `createTable` uses both parts, while `StoreQuery::put` uses
// only the name before the blank.
const QStringList columns = {
    QStringLiteral("connectType INTEGER"),
    QStringLiteral("identity TEXT"),
    QStringLiteral("mac TEXT"),
    QStringLiteral("modelPreviewUrl TEXT"),
    QStringLiteral("name TEXT"),
    QStringLiteral("remoteId TEXT"),
};

PrinterRecordEntity read(const QSqlQuery &row)
{
    using namespace StoreQuery;
    PrinterRecordEntity record;
    // A null id reads as `autoIncrement`, the same value that `put` treats as a record not yet
    // stored.
    record.id = integer(row, identityColumn, PrinterRecordEntity::autoIncrement);
    const qint64 type = integer(row, QStringLiteral("connectType"), 0);
    // A code outside the three reads as USB.
    record.connectType = (type == 1)   ? ConnectType::Ble
                         : (type == 2) ? ConnectType::Socket
                                       : ConnectType::Usb;
    record.identity = text(row, QStringLiteral("identity"));
    record.mac = text(row, QStringLiteral("mac"));
    record.modelPreviewUrl = text(row, QStringLiteral("modelPreviewUrl"));
    record.name = text(row, QStringLiteral("name"));
    record.remoteId = text(row, QStringLiteral("remoteId"));
    return record;
}

} // namespace

void create(QSqlDatabase &db)
{
    StoreQuery::createTable(db, table, identityColumn, columns);
}

QList<PrinterRecordEntity> all(QSqlDatabase &db)
{
    return StoreQuery::select(db, table, QStringLiteral(" ORDER BY \"id\" ASC"), {}, read);
}

std::optional<PrinterRecordEntity> firstWithIdentity(QSqlDatabase &db, const QString &identity)
{
    return StoreQuery::selectFirst(db,
                                   table,
                                   QStringLiteral(" WHERE \"identity\" = ? ORDER BY \"id\" ASC"),
                                   {identity},
                                   read);
}

qint64 put(QSqlDatabase &db, const PrinterRecordEntity &r)
{
    // A null id lets the database pick the next key, and the returned value is then that new key;
    // a set id replaces the row with that id.
    const QVariant id = r.id == PrinterRecordEntity::autoIncrement ? QVariant() : QVariant(r.id);
    return StoreQuery::put(db,
                           table,
                           identityColumn,
                           columns,
                           {id,
                            static_cast<int>(r.connectType),
                            r.identity,
                            r.mac,
                            r.modelPreviewUrl,
                            r.name,
                            r.remoteId});
}

bool remove(QSqlDatabase &db, qint64 id)
{
    return StoreQuery::remove(db, table, identityColumn, id);
}

} // namespace tessivane::PrinterRecordCollection
