/*
 * Each method hands one TemplateCollection query or write to LocalStore::run as a lambda that
 * receives the database handle, then awaits the task that run returns. Arguments are captured by
 * value, so the lambdas use their own copies rather than the coroutine's parameters.
 * saveTemplateIfNotExist and updateLocalTemplate both end in the same put.
 */
#include "model/repository/local_template_repository.h"

#include "model/local/local_store.h"
#include "model/local/template_collection.h"

namespace tessivane {

LocalTemplateRepository::LocalTemplateRepository(std::shared_ptr<LocalStore> store)
    : m_store(std::move(store))
{}

QCoro::Task<QList<TemplateData>> LocalTemplateRepository::allLocalTemplate()
{
    QCoro::Task<QList<TemplateData>> query = m_store->run(
        [](QSqlDatabase &db) { return TemplateCollection::all(db); });
    co_return co_await query;
}

QCoro::Task<QList<TemplateData>> LocalTemplateRepository::searchLocalTemplate(QString keyword)
{
    QCoro::Task<QList<TemplateData>> query = m_store->run([keyword](QSqlDatabase &db) {
        return TemplateCollection::withNameContaining(db, keyword);
    });
    co_return co_await query;
}

QCoro::Task<std::optional<TemplateData>> LocalTemplateRepository::checkLocalTemplateIsExist(
    QString name)
{
    QCoro::Task<std::optional<TemplateData>> query = m_store->run(
        [name](QSqlDatabase &db) { return TemplateCollection::firstNamed(db, name); });
    co_return co_await query;
}

QCoro::Task<std::optional<TemplateData>> LocalTemplateRepository::getFirstWithTemplate(
    TemplateData data)
{
    QCoro::Task<std::optional<TemplateData>> query = m_store->run(
        [id = data.localTemplateId](QSqlDatabase &db) {
            return TemplateCollection::firstWithLocalTemplateId(db, id);
        });
    co_return co_await query;
}

QCoro::Task<qint64> LocalTemplateRepository::saveTemplateIfNotExist(TemplateData data)
{
    // Whether the name is taken makes no difference to what is stored: the record is put either
    // way, so a copy under a name already used is a second record of that name.
    QCoro::Task<qint64> put = updateLocalTemplate(std::move(data));
    co_return co_await put;
}

QCoro::Task<qint64> LocalTemplateRepository::updateLocalTemplate(TemplateData data)
{
    // Whether the record is added or replaced is left to TemplateCollection::put. This method
    // checks nothing beforehand.
    QCoro::Task<qint64> put = m_store->run(
        [data](QSqlDatabase &db) { return TemplateCollection::put(db, data); });
    co_return co_await put;
}

QCoro::Task<> LocalTemplateRepository::deleteLocalTemplate(qint64 id)
{
    // The lambda returns nothing, so the awaited task carries no value and gives no sign of
    // whether a record was removed.
    QCoro::Task<> removal = m_store->run(
        [id](QSqlDatabase &db) { TemplateCollection::remove(db, id); });
    co_await removal;
}

} // namespace tessivane
