/*
 * Splits each user between the local database and the credential store. The record, stripped of
 * its secrets, goes to the `ClientEntity` collection through `LocalStore::run`. The token goes to
 * the credential store under `tokenService`, keyed by the client id in decimal; id 42, for
 * example, is stored under "42". Saving writes the row before the token, and listing fills the
 * tokens back in after the query, with one credential look-up per user.
 */
#include "model/local/local_client_store.h"

#include "exception/app_exception.h"
#include "model/local/client_collection.h"
#include "model/local/credential_store.h"
#include "model/local/local_store.h"

#include <log_util/log_util.h>

namespace tessivane {

LocalClientStore::LocalClientStore(std::shared_ptr<LocalStore> store,
                                   std::shared_ptr<CredentialStore> credentials)
    : m_store(std::move(store))
    , m_credentials(std::move(credentials))
{}

QString LocalClientStore::tokenService()
{
    return QStringLiteral("Tessivane sign-in");
}

QCoro::Task<> LocalClientStore::saveClient(ClientEntity client)
{
    const QString key = QString::number(client.clientId);
    const QString token = client.token;
    // Neither secret goes into the database row.
    client.token.clear();
    client.password.clear();
    QCoro::Task<> put = m_store->run(
        [client](QSqlDatabase &db) { ClientCollection::put(db, client); });
    co_await put;
    // The row is already committed at this point, so a refused token write or delete is only
    // logged, with the client id and the error text, and the save still succeeds.
    try {
        if (token.isEmpty()) {
            QCoro::Task<> removal = m_credentials->deleteSecret(tokenService(), key);
            co_await removal;
        } else {
            QCoro::Task<> write = m_credentials->writeSecret(tokenService(), key, token);
            co_await write;
        }
    } catch (const StoreException &e) {
        LogUtil::d(lcApp(),
                   QStringLiteral("the sign-in of user %1 will not be restored: %2")
                       .arg(key, e.message()));
    }
}

QCoro::Task<> LocalClientStore::deleteClient(qint64 clientId)
{
    QCoro::Task<bool> removal = m_store->run(
        [clientId](QSqlDatabase &db) { return ClientCollection::remove(db, clientId); });
    // The returned flag is not checked, so an absent record still goes on to delete the token; the
    // keychain store treats a missing entry as no error.
    co_await removal;
    QCoro::Task<> forget = m_credentials->deleteSecret(tokenService(), QString::number(clientId));
    co_await forget;
}

QCoro::Task<QList<ClientEntity>> LocalClientStore::getLocalClientList()
{
    QCoro::Task<QList<ClientEntity>> query = m_store->run(
        [](QSqlDatabase &db) { return ClientCollection::all(db); });
    QList<ClientEntity> clients = co_await query;
    for (ClientEntity &client : clients) {
        try {
            QCoro::Task<std::optional<QString>> read
                = m_credentials->readSecret(tokenService(), QString::number(client.clientId));
            const std::optional<QString> token = co_await read;
            // When the read throws, the token stays as it came from the row, an empty text, and
            // the next user is still tried.
            client.token = token.value_or(QString());
        } catch (const StoreException &e) {
            LogUtil::d(lcApp(),
                       QStringLiteral("the sign-in of user %1 cannot be restored: %2")
                           .arg(QString::number(client.clientId), e.message()));
        }
    }
    co_return clients;
}

} // namespace tessivane
