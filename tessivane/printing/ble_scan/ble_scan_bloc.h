#pragma once

#include "common/bloc.h"
#include "printing/ble_scan/ble_scan_event.h"
#include "printing/ble_scan/ble_scan_state.h"
#include "model/bean/printer_model_data.h"

#include <zuno_protocol_handler/communicator/z_stream_controller_re_emit.h>

#include <QHash>
#include <QList>

#include <memory>

namespace zuno::ble {
class BleCentral;
}

namespace tessivane {

/// The scan dialog's state machine, made when the dialog opens and closed with it. It lists
/// the named devices the Bluetooth central finds, each once, with the picture of its model, and
/// connects the one the user picks over a new link (15 s to connect). Without a usable adapter it
/// says so, and a refresh then tells why nothing is found. Closing it stops the scan, and a
/// printer whose connection ends after the dialog closed is disconnected again: nobody would own
/// it.
class TESSIVANE_EXPORT BleScanBloc final : public Bloc<BleScanBloc, print::BleScanEvent, print::BleScanState>
{
public:
    /// `central` none: no Bluetooth on this computer (nothing is ever found).
    BleScanBloc(QList<PrinterModelData> printerModels,
                std::shared_ptr<zuno::ble::BleCentral> central);
    ~BleScanBloc() override;

    /// How long a found printer may take to connect.
    static constexpr int kConnectTimeoutInSec = 15;

    QCoro::Task<> on(const print::scan::Init &event);
    QCoro::Task<> on(const print::scan::StartScan &event);
    QCoro::Task<> on(const print::scan::Discover &event);
    QCoro::Task<> on(const print::scan::ScanStateChange &event);
    QCoro::Task<> on(const print::scan::AdapterStateChange &event);
    QCoro::Task<> on(const print::scan::BleConnectEvent &event);

private:
    static QCoro::Task<> scanWhenAdapterOn(std::shared_ptr<BleScanBloc> bloc);
    void subscribe();
    void stop();
    /// The catalogue picture for a device name, "" when none.
    QString previewImageFor(const QString &name);

    QList<PrinterModelData> m_printerModels;
    std::shared_ptr<zuno::ble::BleCentral> m_central;
    QHash<QString, QString> m_previewImageCache;
    zuno::protocol::StreamSubscription m_isScanningSubscription;
    zuno::protocol::StreamSubscription m_scanResultsSubscription;
    zuno::protocol::StreamSubscription m_adapterSubscription;
    bool m_subscribed = false;
};

} // namespace tessivane
