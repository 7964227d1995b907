#pragma once

#include "model/entity/client_entity.h"
#include "tessivane_export.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

namespace tessivane {

class CredentialStore;
class LocalStore;

/// The stored sign-ins, the local half of the client repository: the user records in the local
/// store and each user's token in the credential store, under the service `tokenService` and the
/// client id in decimal. The password is never stored.
class TESSIVANE_EXPORT LocalClientStore
{
public:
    LocalClientStore(std::shared_ptr<LocalStore> store,
                     std::shared_ptr<CredentialStore> credentials);

    /// The credential-store service of the sign-in tokens.
    static QString tokenService();

    /// Stores the user, replacing the record with the same `clientId`, and keeps its token in the
    /// credential store (an empty token removes the stored one). Throws StoreException when the
    /// database refuses; a credential store that refuses only costs the restored sign-in at the
    /// next start (the reason goes to the log, never the token).
    QCoro::Task<> saveClient(ClientEntity client);

    /// Forgets the user: deletes the record of `clientId` and its token in the credential store.
    /// Throws StoreException when either refuses (the record is deleted first).
    QCoro::Task<> deleteClient(qint64 clientId);

    /// Every stored user, the most recent sign-in first, each with its token ("" when the
    /// credential store has none for it) and an empty password.
    QCoro::Task<QList<ClientEntity>> getLocalClientList();

private:
    std::shared_ptr<LocalStore> m_store;
    std::shared_ptr<CredentialStore> m_credentials;
};

} // namespace tessivane
