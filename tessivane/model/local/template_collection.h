#pragma once

#include "model/entity/template_data.h"

#include <QList>
#include <QSqlDatabase>

#include <optional>

/// The "TemplateData" collection of the local store: one row per local template record. Every
/// function runs on the store's thread with its connection (see `LocalStore::run`).
namespace tessivane::TemplateCollection {

void create(QSqlDatabase &db);

/// Every record, the latest `updateTime` text first (equal texts: earliest stored first).
QList<TemplateData> all(QSqlDatabase &db);
/// The records whose name contains `keyword`, case-sensitive, ordered as `all`.
QList<TemplateData> withNameContaining(QSqlDatabase &db, const QString &keyword);
/// The earliest stored record whose name equals `name` exactly.
std::optional<TemplateData> firstNamed(QSqlDatabase &db, const QString &name);
/// The earliest stored record with that `localTemplateId`.
std::optional<TemplateData> firstWithLocalTemplateId(QSqlDatabase &db, qint64 localTemplateId);

/// Adds a record whose id is `TemplateData::autoIncrement`, otherwise stores it under its id
/// (replacing the record there). Returns the stored id.
qint64 put(QSqlDatabase &db, const TemplateData &record);
/// Deletes the record with that id; false when there was none.
bool remove(QSqlDatabase &db, qint64 id);

} // namespace tessivane::TemplateCollection
