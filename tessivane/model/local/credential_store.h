#pragma once

#include "tessivane_export.h"

#include <QHash>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>

namespace tessivane {

/// Where the application keeps its secrets (the sign-in token of each stored user, saved database
/// passwords): never in the database or the settings file. A secret is found by a service name
/// and a key within it; callers never log or show one.
class TESSIVANE_EXPORT CredentialStore
{
public:
    virtual ~CredentialStore();

    /// The secret stored under `service` and `key`, or none. Throws StoreException when the store
    /// cannot be asked (locked, access refused).
    virtual QCoro::Task<std::optional<QString>> readSecret(QString service, QString key) = 0;
    /// Stores `secret` under `service` and `key`, replacing any earlier one. Throws
    /// StoreException when the store refuses.
    virtual QCoro::Task<> writeSecret(QString service, QString key, QString secret) = 0;
    /// Removes the secret; a key that holds none is no error. Throws StoreException when the
    /// store refuses.
    virtual QCoro::Task<> deleteSecret(QString service, QString key) = 0;
};

/// Secrets kept for this run only: for tests, and for a machine without a keyring, where a
/// sign-in is then not restored at the next start.
class TESSIVANE_EXPORT MemoryCredentialStore final : public CredentialStore
{
public:
    QCoro::Task<std::optional<QString>> readSecret(QString service, QString key) override;
    QCoro::Task<> writeSecret(QString service, QString key, QString secret) override;
    QCoro::Task<> deleteSecret(QString service, QString key) override;

private:
    QHash<std::pair<QString, QString>, QString> m_secrets;
};

/// The system keychain (the Secret Service on Linux, the login keychain on macOS, the credential
/// manager on Windows). Never falls back to a plain-text file.
class TESSIVANE_EXPORT KeychainCredentialStore final : public CredentialStore
{
public:
    QCoro::Task<std::optional<QString>> readSecret(QString service, QString key) override;
    QCoro::Task<> writeSecret(QString service, QString key, QString secret) override;
    QCoro::Task<> deleteSecret(QString service, QString key) override;
};

/// The system keychain when one answers, otherwise a `MemoryCredentialStore` (the reason goes to
/// the log). Start-up calls it once.
TESSIVANE_EXPORT QCoro::Task<std::shared_ptr<CredentialStore>> openCredentialStore();

} // namespace tessivane
