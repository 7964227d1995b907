/*
 * Drives the records dialog. Init reads every stored printer record from the repository, gives
 * each record the picture of its matching model and emits the list. A connect event builds a
 * printer from the record and connects it. The new printer then goes into the state, unless the
 * state machine has closed in the meantime, in which case the printer is disconnected. A delete
 * event removes the record and queues Init again so the list is re-read. Failures to read or
 * delete are only logged and leave the state as it was; a failed connect becomes an error message.
 */
#include "printing/ble_record/ble_record_bloc.h"

#include "common/error_hooks.h"
#include "exception/printer_exception.h"
#include "printing/printer_repository.h"
#include "generated/l10n.h"

#include <log_util/log_util.h>

namespace tessivane {

BleRecordBloc::BleRecordBloc(QList<PrinterModelData> printerModels,
                             std::shared_ptr<PrinterRepository> printerRepository,
                             std::shared_ptr<zuno::ble::BleCentral> central)
    : Bloc(print::BleRecordState{})
    , m_printerModels(std::move(printerModels))
    , m_printerRepository(std::move(printerRepository))
    , m_central(std::move(central))
{}

// The records are read before the state is touched: if reading throws, the exception is logged and
// the previous records stay shown, with no error message.
QCoro::Task<> BleRecordBloc::on(const print::record::Init &)
{
    QList<PrinterRecordEntity> records;
    try {
        QCoro::Task<QList<PrinterRecordEntity>> reading = m_printerRepository->allRecords();
        records = co_await reading;
    } catch (...) {
        LogUtil::d(lcApp(),
                   QStringLiteral("printer records -> ")
                       + ErrorHooks::describe(std::current_exception()));
        co_return;
    }
    for (PrinterRecordEntity &record : records) {
        // For showing only: the stored record keeps its empty picture.
        if (const std::optional<PrinterModelData> model
            = PrinterModelData::findByDeviceName(m_printerModels, record.name)) {
            // Only records whose name matches a known model get a preview address; the others keep
            // theirs, and an empty one shows as the generic device drawing.
            record.modelPreviewUrl = model->printerPreview;
        }
    }
    emitState(state().copyWith({.records = records}));
}

QCoro::Task<> BleRecordBloc::on(const print::record::BleConnectEvent &event)
{
    // The progress text goes up first and also clears any earlier error, so a second try after a
    // failure starts with no stale message.
    emitState(state().loadingMsgState(S::current().printer_connecting()));
    try {
        // A missing central becomes an exception, so it reaches the same catch and shows the same
        // connect-failed message as any other failure.
        if (!m_central) {
            throw PrinterException(QStringLiteral("Bluetooth is not available on this computer"));
        }
        const BlePrinter printer = BlePrinter::fromRecord(event.record, m_central);
        QCoro::Task<BlePrinter> connecting = printer.connect(m_printerModels);
        const BlePrinter connected = co_await connecting;
        if (isClosed()) {
            // The dialog went while the printer connected: nobody adopts it, so it must not
            // keep the device.
            QCoro::Task<> ending = connected.disconnect();
            co_await ending;
            co_return;
        }
        // connectSuccessState also clears both texts; the dialog reacts to the new printer by
        // closing with it.
        emitState(state().connectSuccessState(connected));
    } catch (...) {
        LogUtil::d(lcApp(),
                   QStringLiteral("连接 error -> ") + ErrorHooks::describe(std::current_exception()));
        emitState(state().errorMsgState(S::current().printer_connect_fail()));
    }
}

QCoro::Task<> BleRecordBloc::on(const print::record::DeletePrinterEvent &event)
{
    try {
        QCoro::Task<> deleting = m_printerRepository->deletePrinter(event.record);
        co_await deleting;
    } catch (...) {
        LogUtil::d(lcApp(),
                   QStringLiteral("printer records -> ")
                       + ErrorHooks::describe(std::current_exception()));
        co_return;
    }
    // The list is re-read instead of dropping the row locally, so it stays in store order and
    // matches the repository; a failed delete returns before this, and the row stays.
    add(print::record::Init{});
}

} // namespace tessivane
