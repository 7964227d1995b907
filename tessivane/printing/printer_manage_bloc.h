#pragma once

#include "common/bloc.h"
#include "printing/printer_manage_event.h"
#include "printing/printer_manage_state.h"
#include "model/bean/printer_model_data.h"

#include <zuno_protocol_handler/communicator/z_stream_controller_re_emit.h>

#include <QList>

#include <memory>

namespace zuno::ble {
class BleCentral;
}

namespace tessivane {

class OneShotGate;
class PrinterRepository;

/// The app-wide print dispatcher. The application root makes it once, sends it `Init` and keeps
/// it for the run; every screen reaches it through the view tree. It holds the printer model
/// catalogue, the current Bluetooth printer with its connection and the print settings of the
/// printer panel, and runs Bluetooth print jobs one after the other. Closing it disconnects the
/// current printer.
class TESSIVANE_EXPORT PrinterManageBloc final
    : public Bloc<PrinterManageBloc, PrinterManageEvent, print::PrinterManageState>
{
public:
    /// `central` none: no Bluetooth on this computer (the start-up wait for the adapter then
    /// lasts until the dispatcher closes). `systemPrinters` lists the system printers.
    PrinterManageBloc(std::shared_ptr<PrinterRepository> repository,
                      std::shared_ptr<zuno::ble::BleCentral> central,
                      SystemPrinterLister systemPrinters = availableSystemPrinters);
    ~PrinterManageBloc() override;

    /// The dispatcher as the application root starts it: made over the printer records and
    /// model catalogue of `repository`, the Bluetooth `central` (none: no Bluetooth) and the
    /// system printer list, then sent `Init`, so its catalogue is in `printerModels()` on return
    /// and the service's newer one follows. The application and any program that prints
    /// without the window start it here and hand it to their print previews.
    static std::shared_ptr<PrinterManageBloc> start(std::shared_ptr<PrinterRepository> repository,
                                                    std::shared_ptr<zuno::ble::BleCentral> central,
                                                    SystemPrinterLister systemPrinters = availableSystemPrinters);

    /// The model catalogue: empty until `Init` has loaded it, replaced whole by the web refresh.
    const QList<PrinterModelData> &printerModels() const { return m_printerModels; }
    const std::shared_ptr<zuno::ble::BleCentral> &central() const { return m_central; }

    QCoro::Task<> on(const print::manage::Init &event);
    QCoro::Task<> on(const print::manage::Connect &event);
    QCoro::Task<> on(const print::manage::Disconnect &event);
    QCoro::Task<> on(const print::manage::AddConnectedPrinter &event);
    QCoro::Task<> on(const print::manage::ChangeConnectType &event);
    QCoro::Task<> on(const print::manage::GetUsbPrinterEvent &event);
    QCoro::Task<> on(const print::manage::UsbPrinterChangeEvent &event);
    QCoro::Task<> on(const print::manage::GetPrintSettingEvent &event);
    QCoro::Task<> on(const print::manage::PrintManageEnterEvent &event);
    QCoro::Task<> on(const print::manage::SystemPrintChangeEvent &event);
    QCoro::Task<> on(const print::manage::PrintCopiesChangeEvent &event);
    QCoro::Task<> on(const print::manage::PaperLocationTypeEvent &event);
    QCoro::Task<> on(const print::manage::PrintDirectionTypeChangedEvent &event);
    QCoro::Task<> on(const print::manage::PrintPaperTypeChangedEvent &event);
    QCoro::Task<> on(const print::manage::PrintResultChangeEvent &event);
    QCoro::Task<> on(const print::manage::Print &event);

private:
    std::shared_ptr<PrinterManageBloc> self();
    /// Replaces the catalogue with the web service's and caches it; failures change nothing.
    static QCoro::Task<> refreshCatalogue(std::shared_ptr<PrinterManageBloc> bloc);
    /// Waits until the adapter is on (true) or the dispatcher closes (false).
    QCoro::Task<bool> waitForAdapter();
    /// Connects `printer` and makes the result current, unless another printer became current
    /// meanwhile or the dispatcher closed (then the result is disconnected again).
    QCoro::Task<> connectCurrent(BlePrinter printer);
    /// Watches the link of `printer`: when it drops while the printer is current and connected,
    /// `Disconnect` follows.
    void addPrinterConnectStatusStatusSubscription(const BlePrinter &printer);
    void removePrinterConnectStatusStatusSubscription();
    bool isCurrent(const BlePrinter &printer) const;

    std::shared_ptr<PrinterRepository> m_repository;
    std::shared_ptr<zuno::ble::BleCentral> m_central;
    SystemPrinterLister m_systemPrinters;
    QList<PrinterModelData> m_printerModels;
    zuno::protocol::StreamSubscription m_printerConnectStatusSubscription;
    /// The gate the last queued print job opens when it ends; the next job waits on it.
    std::shared_ptr<OneShotGate> m_lastJobDone;
};

} // namespace tessivane
