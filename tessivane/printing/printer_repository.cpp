/*
 * Reads and writes the printer records of the local store and fetches the model catalogue from the
 * web service. Each record method hands one lambda to `LocalStore::run` and awaits the task it
 * returns, so every lookup and write a method needs happens inside that one call.
 */
#include "printing/printer_repository.h"

#include "model/local/local_store.h"
#include "model/local/printer_record_collection.h"
#include "model/remote/business_request_map.h"
#include "model/remote/business_service.h"
#include "model/repository/service_call_p.h"

#include <log_util/log_util.h>

namespace tessivane {

PrinterRepository::PrinterRepository(std::shared_ptr<LocalStore> store,
                                     std::shared_ptr<BusinessService> service)
    : m_store(std::move(store))
    , m_service(std::move(service))
{}

QCoro::Task<QList<PrinterRecordEntity>> PrinterRepository::allRecords()
{
    QCoro::Task<QList<PrinterRecordEntity>> query = m_store->run(
        [](QSqlDatabase &db) { return PrinterRecordCollection::all(db); });
    co_return co_await query;
}

QCoro::Task<std::optional<PrinterRecordEntity>> PrinterRepository::getFirstWithIdentity(
    QString identity)
{
    QCoro::Task<std::optional<PrinterRecordEntity>> query = m_store->run(
        [identity](QSqlDatabase &db) {
            return PrinterRecordCollection::firstWithIdentity(db, identity);
        });
    co_return co_await query;
}

QCoro::Task<> PrinterRepository::saveRecordIfNotExist(PrinterRecordEntity record)
{
    QCoro::Task<> put = m_store->run([record](QSqlDatabase &db) {
        // The identity check and the put happen in one `run` call, so a record whose identity is
        // already stored is left as it is, even when its other fields differ.
        if (!PrinterRecordCollection::firstWithIdentity(db, record.identity)) {
            PrinterRecordCollection::put(db, record);
        }
    });
    co_await put;
}

QCoro::Task<> PrinterRepository::deletePrinter(PrinterRecordEntity record)
{
    QCoro::Task<std::optional<bool>> removal = m_store->run(
        [record](QSqlDatabase &db) -> std::optional<bool> {
            // None means no record has this identity. It is kept apart from the bool that `remove`
            // returns, so the log line appears only when a removal was attempted.
            if (!PrinterRecordCollection::firstWithIdentity(db, record.identity)) {
                return std::nullopt;
            }
            // The removal goes by `record.id`, not by the identity that was matched.
            return PrinterRecordCollection::remove(db, record.id);
        });
    const std::optional<bool> deleted = co_await removal;
    if (deleted) {
        LogUtil::d(lcApp(),
                   QStringLiteral("Recipe deleted: ")
                       + (*deleted ? QStringLiteral("true") : QStringLiteral("false")));
    }
}

QCoro::Task<QList<PrinterModelData>> PrinterRepository::getPrinterModels()
{
    // Page 1 with size 10000 asks for the catalogue in one reply, and nothing here asks for later
    // pages.
    QCoro::Task<std::optional<QList<PrinterModelData>>> call
        = detail::callService(*m_service,
                              &BusinessService::getPrinterModels<PrinterModelData>,
                              BusinessRequestMap::create({{"page", 1}, {"size", 10000}}));
    std::optional<QList<PrinterModelData>> models = co_await call;
    // A call that yields no list gives an empty catalogue, the same as an empty one from the
    // service.
    co_return models.value_or(QList<PrinterModelData>());
}

} // namespace tessivane
