/*
 * Implements the two secret stores and the choice between them. The keychain store wraps each
 * read, write or delete in a QKeychain job held as a local of the coroutine and waits for it
 * through `finish`. It then maps the job's error code to a result: a missing entry reads as none
 * or is ignored on delete, and any other error throws StoreException through `fail`. The memory
 * store keeps secrets in a hash keyed by the (service, key) pair. `openCredentialStore` sends one
 * probe read and picks the keychain store only when the keychain answers.
 */
#include "model/local/credential_store.h"

#include "exception/app_exception.h"

#include <log_util/log_util.h>

#include <QFuture>
#include <QPromise>
#include <qcoro/qcorofuture.h>

#include <qt6keychain/keychain.h>

namespace tessivane {

namespace {

// Runs a keychain job to its end. The job may finish inside `start`, so the wait is set up first.
QCoro::Task<> finish(QKeychain::Job *job)
{
    // The promise is shared with the slot so it lives until the job signals, and the future is
    // taken and started before `start` so a job that ends at once still completes it.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> finished = promise->future();
    promise->start();
    QObject::connect(job, &QKeychain::Job::finished, job, [promise] { promise->finish(); });
    // Each caller owns its job as a local, so the job must not delete itself; the plain-text
    // fallback stays off.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    co_await finished;
}

[[noreturn]] void fail(const QKeychain::Job &job)
{
    throw StoreException(
        QStringLiteral("The system keychain refused the request: %1").arg(job.errorString()));
}

} // namespace

CredentialStore::~CredentialStore() = default;

QCoro::Task<std::optional<QString>> MemoryCredentialStore::readSecret(QString service, QString key)
{
    // The lookup uses the exact (service, key) pair, so the same key under another service is a
    // different entry.
    const auto found = m_secrets.constFind({service, key});
    if (found == m_secrets.cend()) {
        co_return std::nullopt;
    }
    co_return *found;
}

QCoro::Task<> MemoryCredentialStore::writeSecret(QString service, QString key, QString secret)
{
    m_secrets.insert({service, key}, secret);
    co_return;
}

QCoro::Task<> MemoryCredentialStore::deleteSecret(QString service, QString key)
{
    m_secrets.remove({service, key});
    co_return;
}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::readSecret(QString service, QString key)
{
    QKeychain::ReadPasswordJob job(service);
    job.setKey(key);
    QCoro::Task<> done = finish(&job);
    co_await done;
    if (job.error() == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    if (job.error() != QKeychain::NoError) {
        fail(job);
    }
    co_return job.textData();
}

QCoro::Task<> KeychainCredentialStore::writeSecret(QString service, QString key, QString secret)
{
    QKeychain::WritePasswordJob job(service);
    job.setKey(key);
    job.setTextData(secret);
    QCoro::Task<> done = finish(&job);
    co_await done;
    if (job.error() != QKeychain::NoError) {
        fail(job);
    }
}

QCoro::Task<> KeychainCredentialStore::deleteSecret(QString service, QString key)
{
    QKeychain::DeletePasswordJob job(service);
    job.setKey(key);
    QCoro::Task<> done = finish(&job);
    co_await done;
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound) {
        fail(job);
    }
}

QCoro::Task<std::shared_ptr<CredentialStore>> openCredentialStore()
{
    // A look-up of a key that is never written tells whether a keychain answers at all.
    QKeychain::ReadPasswordJob probe(QStringLiteral("Tessivane"));
    probe.setKey(QStringLiteral("keychain-probe"));
    QCoro::Task<> done = finish(&probe);
    co_await done;
    // Either answer shows that a keychain responded. Any other error falls back to memory, where
    // tokens last only for this run.
    if (probe.error() == QKeychain::NoError || probe.error() == QKeychain::EntryNotFound) {
        co_return std::make_shared<KeychainCredentialStore>();
    }
    LogUtil::d(lcApp(),
               QStringLiteral("no system keychain (%1): secrets are kept for this run only")
                   .arg(probe.errorString()));
    co_return std::make_shared<MemoryCredentialStore>();
}

} // namespace tessivane
