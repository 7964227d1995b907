#pragma once

#include "model/entity/template_data.h"
#include "tessivane_export.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tessivane {

class LocalStore;

/// The templates saved on this computer: the only way to their records in the local store. It
/// touches records only; the template files and pictures they name belong to the callers.
/// Names compare exactly (case-sensitive, no trimming). Store errors reach the caller, and a
/// failed write leaves the records as they were.
class TESSIVANE_EXPORT LocalTemplateRepository
{
public:
    explicit LocalTemplateRepository(std::shared_ptr<LocalStore> store);

    /// Every record, the most recently changed first.
    QCoro::Task<QList<TemplateData>> allLocalTemplate();
    /// The records whose name contains `keyword`, the most recently changed first.
    QCoro::Task<QList<TemplateData>> searchLocalTemplate(QString keyword);
    /// The earliest stored record named exactly `name`, or none.
    QCoro::Task<std::optional<TemplateData>> checkLocalTemplateIsExist(QString name);
    /// The earliest stored record with the `localTemplateId` of `data`, or none.
    QCoro::Task<std::optional<TemplateData>> getFirstWithTemplate(TemplateData data);
    /// Stores the record: a new one (id `TemplateData::autoIncrement`) is added even when another
    /// record has the same name; a record read from the store replaces itself. Returns the
    /// record's id in the store.
    QCoro::Task<qint64> saveTemplateIfNotExist(TemplateData data);
    /// Stores the record as `saveTemplateIfNotExist` does (a `copyWith` result is added as a new
    /// record). Returns the record's id in the store.
    QCoro::Task<qint64> updateLocalTemplate(TemplateData data);
    /// Deletes the record with that id; an id that is not stored changes nothing.
    QCoro::Task<> deleteLocalTemplate(qint64 id);

private:
    std::shared_ptr<LocalStore> m_store;
};

} // namespace tessivane
