#pragma once

#include "data_base_model.h"
#include "tessivane_export.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tessivane {
class CredentialStore;
}

/// MySQL passwords live only in the credential store, one entry per user id, host and port;
/// connection texts, saved connections and template files never hold one. User-interface
/// thread only.
namespace tessivane::sql {

/// The store the passwords go to; start-up sets the application's. Without one, no password is
/// saved and none is found.
TESSIVANE_EXPORT void setPasswordStore(std::shared_ptr<CredentialStore> store);

/// The store's service name and the entry key of a connection: user id, host and port.
TESSIVANE_EXPORT QString passwordService();
TESSIVANE_EXPORT QString passwordKey(const DataBaseModel &model);

/// The password to log in with: the model's own, else the saved one; "" when none is saved or
/// the store refuses access.
TESSIVANE_EXPORT QCoro::Task<QString> passwordFor(DataBaseModel model);

/// Saves the model's password (as typed, not trimmed) for its user id, host and port. Throws
/// StoreException when there is no store or it refuses.
TESSIVANE_EXPORT QCoro::Task<> savePassword(DataBaseModel model);

/// Forgets the saved password of the model's user id, host and port (nothing saved is no
/// error). Throws StoreException when the store refuses; without a store there is nothing to do.
TESSIVANE_EXPORT QCoro::Task<> deletePassword(DataBaseModel model);

/// The connection text without its password pieces ("PWD=..."); the other pieces as written.
TESSIVANE_EXPORT QString withoutPassword(const QString &connectionText);

/// For a stored text of an older version that holds its password: saves the password and
/// returns the text without it. A text without a password, or one whose password the store
/// refuses, comes back unchanged (nothing is lost).
TESSIVANE_EXPORT QCoro::Task<QString> moveLegacyPassword(QString connectionText);

} // namespace tessivane::sql
