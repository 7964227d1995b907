#pragma once

#include "model/entity/client_entity.h"

#include <QList>
#include <QSqlDatabase>

/// The "ClientEntity" collection of the local store: one row per account, keyed by `clientId`.
/// The password and the token are no part of the row: the password is never stored, and the token
/// lives in the credential store (see `LocalClientStore`). Every function runs on the store's
/// thread with its connection (see `LocalStore::run`).
namespace tessivane::ClientCollection {

void create(QSqlDatabase &db);

/// Every record, the latest `updateTime` first; `password` and `token` read as empty texts.
QList<ClientEntity> all(QSqlDatabase &db);

/// Stores the record, replacing the one with the same `clientId`.
void put(QSqlDatabase &db, const ClientEntity &client);

/// Deletes the record of `clientId`; true when there was one.
bool remove(QSqlDatabase &db, qint64 clientId);

} // namespace tessivane::ClientCollection
