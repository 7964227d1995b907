/*
 * Keeps MySQL passwords in a credential store held by a static shared pointer that
 * setPasswordStore replaces. Each entry is found by one service name and a "user@host:port" key.
 * passwordFor prefers the model's own password over a saved one. moveLegacyPassword saves a
 * password read from a connection text, then strips its "PWD=" pieces.
 */
#include "sql_password.h"

#include "exception/app_exception.h"
#include "model/local/credential_store.h"

#include <log_util/log_util.h>

#include <QStringList>

namespace tessivane::sql {

namespace {

std::shared_ptr<CredentialStore> &store()
{
    static std::shared_ptr<CredentialStore> current;
    return current;
}

// Only a piece with an "=" whose trimmed name is exactly "PWD" counts: " PWD =a=b" is dropped,
// while "pwd=x" or "PWD" alone are kept.
bool isPasswordPiece(const QString &piece)
{
    const QStringList parts = piece.split(u'=');
    return parts.size() >= 2 && parts.first().trimmed() == u"PWD";
}

} // namespace

void setPasswordStore(std::shared_ptr<CredentialStore> s)
{
    store() = std::move(s);
}

QString passwordService()
{
    return QStringLiteral("Tessivane MySQL");
}

QString passwordKey(const DataBaseModel &model)
{
    // The port is used as stored text: user "root", host "db", port "3306" gives "root@db:3306".
    return QStringLiteral("%1@%2:%3").arg(model.userId, model.host, model.port);
}

QCoro::Task<QString> passwordFor(DataBaseModel model)
{
    if (!model.password.isEmpty()) {
        co_return model.password;
    }
    // The local copy keeps the store alive across the await, even if setPasswordStore replaces it
    // meanwhile.
    const std::shared_ptr<CredentialStore> s = store();
    if (!s) {
        co_return QString();
    }
    try {
        auto reading = s->readSecret(passwordService(), passwordKey(model));
        const std::optional<QString> saved = co_await reading;
        co_return saved.value_or(QString());
    } catch (const std::exception &e) {
        LogUtil::d(lcApp(), QStringLiteral("saved password -> %1").arg(QString::fromUtf8(e.what())));
    }
    co_return QString();
}

QCoro::Task<> savePassword(DataBaseModel model)
{
    const std::shared_ptr<CredentialStore> s = store();
    if (!s) {
        throw StoreException(QStringLiteral("No credential store to keep the password in"));
    }
    auto writing = s->writeSecret(passwordService(), passwordKey(model), model.password);
    co_await writing;
}

QCoro::Task<> deletePassword(DataBaseModel model)
{
    const std::shared_ptr<CredentialStore> s = store();
    if (!s) {
        co_return;
    }
    auto removing = s->deleteSecret(passwordService(), passwordKey(model));
    co_await removing;
}

QString withoutPassword(const QString &connectionText)
{
    QStringList kept;
    for (const QString &piece : connectionText.split(u';')) {
        if (!isPasswordPiece(piece)) {
            kept.append(piece);
        }
    }
    return kept.join(u';');
}

QCoro::Task<QString> moveLegacyPassword(QString connectionText)
{
    const DataBaseModel model = DataBaseModel::fromConnectionString(connectionText);
    if (model.password.isEmpty()) {
        // No password piece, or one that cannot be read: nothing to move.
        co_return connectionText;
    }
    try {
        auto saving = savePassword(model);
        co_await saving;
        // The text loses its password only once the save has completed; any failure keeps the
        // original.
        co_return withoutPassword(connectionText);
    } catch (const std::exception &e) {
        LogUtil::d(lcApp(), QStringLiteral("keeping an older connection text -> %1")
                                .arg(QString::fromUtf8(e.what())));
    }
    co_return connectionText;
}

} // namespace tessivane::sql
