#pragma once

#include "tessivane_export.h"

#include <QSqlDatabase>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QThreadPool;

namespace tessivane {

/// The local object database: the users, the adopted printers and the local templates, one
/// SQLite file ("default.sqlite" in the database folder) with the collections "ClientEntity",
/// "PrinterRecordEntity" and "TemplateData". Opened once at start-up and shared by the
/// repositories for the whole run.
///
/// All work runs on one thread of the store's own, which holds the only connection: operations
/// queue one after the other, each in its own transaction, and the caller awaits the result
/// without blocking the user interface. The collections' own code (`TemplateCollection`,
/// `ClientCollection`, `PrinterRecordCollection`) does the SQL; a caller hands it to `run`.
class TESSIVANE_EXPORT LocalStore
{
public:
    /// Waits for queued work, then closes the connection.
    ~LocalStore();
    LocalStore(const LocalStore &) = delete;
    LocalStore &operator=(const LocalStore &) = delete;

    /// Opens (creating when missing) the folder `directory` and the store in it, with write-ahead
    /// logging. Throws StoreException when the folder cannot be made, the file cannot be opened or
    /// is not a database, or the same folder is already open in this process.
    static QCoro::Task<std::shared_ptr<LocalStore>> open(QString directory);

    /// The folder given to `open`, and the database file in it.
    QString directory() const;
    QString filePath() const;

    /// Runs `job` with the connection on the store's thread inside one transaction and completes
    /// with its result. A job that throws rolls the transaction back and the error reaches the
    /// awaiting caller; so does an error of the commit (StoreException). The job runs on another
    /// thread: it captures copies of what it needs (never `this` of a QObject or a reference to a
    /// caller's local) and must be copyable.
    template<typename Job>
    auto run(Job job) -> QCoro::Task<std::invoke_result_t<Job &, QSqlDatabase &>>;

private:
    explicit LocalStore(QString directory);
    QCoro::Task<> exec(std::function<void(QSqlDatabase &)> job);

    QString m_directory;
    QString m_connectionName;
    std::unique_ptr<QThreadPool> m_thread;
};

/// Opens the local store in the database folder of the application-support directory, as
/// start-up does once before anything else reads or writes a record. Throws StoreException (or
/// FileSystemException for the folder) when it cannot.
TESSIVANE_EXPORT QCoro::Task<std::shared_ptr<LocalStore>> openLocalStore();

/// Checks the stored database version (`db_version` of the settings store): absent counts as 1;
/// 1 and 2 pass; anything else throws StoreException "Unknown version: " and the value.
TESSIVANE_EXPORT QCoro::Task<> performMigrationIfNeeded();

template<typename Job>
auto LocalStore::run(Job job) -> QCoro::Task<std::invoke_result_t<Job &, QSqlDatabase &>>
{
    using Result = std::invoke_result_t<Job &, QSqlDatabase &>;
    if constexpr (std::is_void_v<Result>) {
        QCoro::Task<> done = exec(std::move(job));
        co_await done;
    } else {
        auto result = std::make_shared<std::optional<Result>>();
        QCoro::Task<> done = exec(
            [result, job = std::move(job)](QSqlDatabase &db) mutable { result->emplace(job(db)); });
        co_await done;
        co_return std::move(**result);
    }
}

} // namespace tessivane
