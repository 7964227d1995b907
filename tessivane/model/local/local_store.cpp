#include "model/local/local_store.h"

#include "exception/app_exception.h"
#include "model/local/cache_util.h"
#include "model/local/client_collection.h"
#include "model/local/printer_record_collection.h"
#include "model/local/store_query.h"
#include "model/local/template_collection.h"
#include "util/dir_holder.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QSet>
#include <QSqlError>
#include <QThreadPool>
#include <qcoro/qcorofuture.h>

#include <atomic>
#include <exception>

#include <QtConcurrent/QtConcurrentRun>

namespace tessivane {

namespace {

// Folders whose store is open in this process: a second handle on the same file would let two
// threads write it behind each other's back.
QMutex openFoldersMutex;
QSet<QString> openFolders;

QString storeFileName()
{
    return QStringLiteral("default.sqlite");
}

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("tessivane-local-store-%1").arg(++counter);
}

// Runs `work` in one transaction: rolled back when it throws, committed otherwise. `failure`
// ("...: %1") words the error of a transaction that cannot start or commit.
template<typename Work>
void inTransaction(QSqlDatabase &db, const QString &failure, Work work)
{
    if (!db.transaction()) {
        throw StoreException(failure.arg(db.lastError().text()));
    }
    try {
        work();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const QString error = db.lastError().text();
        db.rollback();
        throw StoreException(failure.arg(error));
    }
}

void openConnection(const QString &connectionName, const QString &filePath)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(filePath);
    // Another instance of the program may hold the file for a moment.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        throw StoreException(
            QStringLiteral("The local database cannot be opened: %1").arg(db.lastError().text()));
    }
    // Write-ahead logging: a commit is in the log before the call returns, so a crash of the
    // program loses no committed record; only a crash of the whole system may lose the last
    // commits (NORMAL synchronisation).
    const QString mode = StoreQuery::value(db, QStringLiteral("PRAGMA journal_mode=WAL")).toString();
    if (mode.compare(u"wal", Qt::CaseInsensitive) != 0) {
        throw StoreException(
            QStringLiteral("The local database cannot be opened: write-ahead logging is refused"));
    }
    StoreQuery::exec(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
    // At most 1 GiB.
    const qint64 bytesPerPage
        = StoreQuery::value(db, QStringLiteral("PRAGMA page_size")).toLongLong();
    StoreQuery::exec(db,
                     QStringLiteral("PRAGMA max_page_count=%1")
                         .arg((qint64(1024) * 1024 * 1024) / qMax<qint64>(bytesPerPage, 512)));
    inTransaction(db, QStringLiteral("The local database cannot be opened: %1"), [&db] {
        ClientCollection::create(db);
        PrinterRecordCollection::create(db);
        TemplateCollection::create(db);
    });
}

void closeConnection(const QString &connectionName)
{
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen()) {
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
}

// Runs `work` on the store's thread and hands back what it threw.
template<typename Work>
QFuture<std::exception_ptr> onStoreThread(QThreadPool *thread, Work work)
{
    return QtConcurrent::run(thread, [work = std::move(work)]() mutable -> std::exception_ptr {
        try {
            work();
            return {};
        } catch (...) {
            return std::current_exception();
        }
    });
}

} // namespace

LocalStore::LocalStore(QString directory)
    : m_directory(std::move(directory))
    , m_connectionName(nextConnectionName())
    , m_thread(std::make_unique<QThreadPool>())
{
    // One thread that never retires: a Qt SQL connection may only be used by the thread that
    // opened it.
    m_thread->setMaxThreadCount(1);
    m_thread->setExpiryTimeout(-1);
}

LocalStore::~LocalStore()
{
    // Queued behind the work still waiting, and waited for by a semaphore: a future's wait may run
    // a job that has not started on the waiting thread, and waiting for the pool first would end
    // its thread, while the connection can only be closed on the thread that opened it.
    QSemaphore closed;
    m_thread->start([name = m_connectionName, &closed] {
        closeConnection(name);
        closed.release();
    });
    closed.acquire();
    m_thread->waitForDone();
    QMutexLocker lock(&openFoldersMutex);
    openFolders.remove(m_directory);
}

QCoro::Task<std::shared_ptr<LocalStore>> LocalStore::open(QString directory)
{
    const QString folder = QDir::cleanPath(QDir(directory).absolutePath());
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        throw StoreException(
            QStringLiteral("The database folder cannot be created: %1").arg(folder));
    }
    {
        QMutexLocker lock(&openFoldersMutex);
        if (openFolders.contains(folder)) {
            throw StoreException(
                QStringLiteral("The local database in %1 is already open").arg(folder));
        }
        openFolders.insert(folder);
    }
    std::shared_ptr<LocalStore> store(new LocalStore(folder));
    QFuture<std::exception_ptr> opened = onStoreThread(store->m_thread.get(),
                                                       [name = store->m_connectionName,
                                                        file = store->filePath()] {
                                                           openConnection(name, file);
                                                       });
    const std::exception_ptr error = co_await opened;
    if (error) {
        std::rethrow_exception(error);
    }
    co_return store;
}

QString LocalStore::directory() const
{
    return m_directory;
}

QString LocalStore::filePath() const
{
    return m_directory + QLatin1Char('/') + storeFileName();
}

QCoro::Task<> LocalStore::exec(std::function<void(QSqlDatabase &)> job)
{
    QFuture<std::exception_ptr> done
        = onStoreThread(m_thread.get(), [name = m_connectionName, job = std::move(job)] {
              QSqlDatabase db = QSqlDatabase::database(name, false);
              inTransaction(db,
                            QStringLiteral("The local database did not save the change: %1"),
                            [&db, &job] { job(db); });
          });
    const std::exception_ptr error = co_await done;
    if (error) {
        std::rethrow_exception(error);
    }
}

QCoro::Task<std::shared_ptr<LocalStore>> openLocalStore()
{
    QCoro::Task<std::shared_ptr<LocalStore>> opening = LocalStore::open(DirHolder::getDBDir());
    std::shared_ptr<LocalStore> store = co_await opening;
    co_return store;
}

QCoro::Task<> performMigrationIfNeeded()
{
    const qint64 version = CacheUtil::getDBVersion().value_or(1);
    if (version != 1 && version != 2) {
        throw StoreException(QStringLiteral("Unknown version: %1").arg(version));
    }
    co_return;
}

} // namespace tessivane
