#pragma once

#include "model/entity/printer_record_entity.h"

#include <QList>
#include <QSqlDatabase>

#include <optional>

/// The "PrinterRecordEntity" collection of the local store: one row per adopted printer. Every
/// function runs on the store's thread with its connection (see `LocalStore::run`).
namespace tessivane::PrinterRecordCollection {

void create(QSqlDatabase &db);

/// Every record in the order the printers were first stored (ascending id).
QList<PrinterRecordEntity> all(QSqlDatabase &db);
/// The earliest stored record whose identity equals `identity` exactly.
std::optional<PrinterRecordEntity> firstWithIdentity(QSqlDatabase &db, const QString &identity);

/// Adds a record whose id is `PrinterRecordEntity::autoIncrement`, otherwise stores it under its
/// id. Returns the stored id.
qint64 put(QSqlDatabase &db, const PrinterRecordEntity &record);
/// Deletes the record with that id; false when there was none.
bool remove(QSqlDatabase &db, qint64 id);

} // namespace tessivane::PrinterRecordCollection
