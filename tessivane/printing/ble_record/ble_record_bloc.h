#pragma once

#include "common/bloc.h"
#include "printing/ble_record/ble_record_event.h"
#include "printing/ble_record/ble_record_state.h"
#include "model/bean/printer_model_data.h"

#include <QList>

#include <memory>

namespace zuno::ble {
class BleCentral;
}

namespace tessivane {

class PrinterRepository;

/// The records dialog's state machine, made when the dialog opens and closed with it: it lists
/// the stored printers with the pictures of their models, connects the one the user picks (5 s
/// to connect) and removes records. A printer whose connection ends after the dialog closed is
/// disconnected again: nobody would own it.
class TESSIVANE_EXPORT BleRecordBloc final
    : public Bloc<BleRecordBloc, print::BleRecordEvent, print::BleRecordState>
{
public:
    /// `central` none: no Bluetooth on this computer (every connection fails).
    BleRecordBloc(QList<PrinterModelData> printerModels,
                  std::shared_ptr<PrinterRepository> printerRepository,
                  std::shared_ptr<zuno::ble::BleCentral> central);

    QCoro::Task<> on(const print::record::Init &event);
    QCoro::Task<> on(const print::record::BleConnectEvent &event);
    QCoro::Task<> on(const print::record::DeletePrinterEvent &event);

private:
    QList<PrinterModelData> m_printerModels;
    std::shared_ptr<PrinterRepository> m_printerRepository;
    std::shared_ptr<zuno::ble::BleCentral> m_central;
};

} // namespace tessivane
