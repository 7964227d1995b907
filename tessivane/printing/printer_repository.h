#pragma once

#include "model/bean/printer_model_data.h"
#include "model/entity/printer_record_entity.h"
#include "tessivane_export.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tessivane {

class BusinessService;
class LocalStore;

/// The printers the user adopted (the printer records of the local store) and the printer model
/// catalogue of the web service. Made once by the application object and kept for the run.
/// Identities compare exactly. Store and service errors reach the caller.
class TESSIVANE_EXPORT PrinterRepository
{
public:
    PrinterRepository(std::shared_ptr<LocalStore> store, std::shared_ptr<BusinessService> service);

    const std::shared_ptr<LocalStore> &store() const { return m_store; }
    const std::shared_ptr<BusinessService> &service() const { return m_service; }

    /// Every record, in the order the printers were first adopted.
    QCoro::Task<QList<PrinterRecordEntity>> allRecords();
    /// The first record with that identity, or none.
    QCoro::Task<std::optional<PrinterRecordEntity>> getFirstWithIdentity(QString identity);
    /// Stores the record as a new one unless a record with its identity is stored already; an
    /// existing record is never changed (it keeps its name). Looking up and storing are one
    /// transaction, so two adoptions at once leave one record.
    QCoro::Task<> saveRecordIfNotExist(PrinterRecordEntity record);
    /// Deletes the record with the given record's id when some record has its identity;
    /// otherwise does nothing.
    QCoro::Task<> deletePrinter(PrinterRecordEntity record);
    /// The model catalogue of the web service (one request for up to 10000 entries); empty when
    /// the reply carries no list. One bad entry fails the whole request.
    QCoro::Task<QList<PrinterModelData>> getPrinterModels();

private:
    std::shared_ptr<LocalStore> m_store;
    std::shared_ptr<BusinessService> m_service;
};

} // namespace tessivane
