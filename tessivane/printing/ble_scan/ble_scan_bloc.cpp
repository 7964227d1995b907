/*
 * Runs the scan dialog's state machine. On its first event it subscribes to the central's scanning
 * flag, scan results and adapter state, and turns each report into an event. Init waits for the
 * adapter to be on and then starts a scan. StartScan starts a scan or reports a missing adapter.
 * Discover appends newly named devices with their model pictures. A connect event stops scanning,
 * builds a record from the scan result and connects it. Closing cancels the subscriptions and
 * stops any scan; a printer connected after closing is disconnected.
 */
#include "printing/ble_scan/ble_scan_bloc.h"

#include "exception/printer_exception.h"
#include "ext/error_ext.h"
#include "printing/printer_manage/ble_adapter_wait.h"
#include "generated/l10n.h"

#include <log_util/log_util.h>
#include <zuno_protocol_communicator_ble/central/ble_central.h>


namespace tessivane {

BleScanBloc::BleScanBloc(QList<PrinterModelData> printerModels,
                         std::shared_ptr<zuno::ble::BleCentral> central)
    : Bloc(print::BleScanState{})
    , m_printerModels(std::move(printerModels))
    , m_central(std::move(central))
{
    // Scanning ends when the state machine closes, not only when it is destroyed, because
    // scanWhenAdapterOn keeps a shared pointer that can keep the bloc alive after its dialog.
    QObject::connect(this, &BlocBase::closed, this, [this] { stop(); });
}

BleScanBloc::~BleScanBloc()
{
    // The subscriptions also end if the bloc is destroyed without having been closed.
    m_isScanningSubscription.cancel();
    m_scanResultsSubscription.cancel();
    m_adapterSubscription.cancel();
}

void BleScanBloc::subscribe()
{
    // Made on the first event, not in the constructor: the subscriptions turn what the central
    // says into events, and events need the state machine held by its owner.
    if (m_subscribed) {
        return;
    }
    // The flag is set before the central check, so a missing central reports noAdapter once and is
    // not checked again here.
    m_subscribed = true;
    if (!m_central) {
        // No Bluetooth on this computer at all.
        emitState(state().copyWith({.noAdapter = true}));
        return;
    }
    // The callbacks hold only a weak pointer, so the subscriptions do not keep the bloc alive; a
    // report that arrives after the bloc is gone is dropped.
    const std::weak_ptr<BleScanBloc> weak = std::static_pointer_cast<BleScanBloc>(
        shared_from_this());
    m_isScanningSubscription = m_central->listenScanning([weak](const bool &scanning) {
        if (const auto bloc = weak.lock()) {
            bloc->add(print::scan::ScanStateChange{scanning});
        }
    });
    m_scanResultsSubscription = m_central->listenScanResults(
        [weak](const QList<zuno::ble::BleScanResult> &results) {
            if (const auto bloc = weak.lock()) {
                bloc->add(print::scan::Discover{results});
            }
        });
    m_adapterSubscription = m_central->listenAdapterState([weak](const zuno::ble::BleAdapterState &adapter) {
        if (const auto bloc = weak.lock()) {
            // Any adapter state other than On counts as off.
            bloc->add(print::scan::AdapterStateChange{adapter == zuno::ble::BleAdapterState::On});
        }
    });
}

void BleScanBloc::stop()
{
    m_isScanningSubscription.cancel();
    m_scanResultsSubscription.cancel();
    m_adapterSubscription.cancel();
    // The scan is stopped if either side thinks one is running: the state's flag is updated
    // through an event and can lag behind the central.
    if (m_central && (state().scanning || m_central->isScanning())) {
        m_central->stopScan();
    }
}

QCoro::Task<> BleScanBloc::on(const print::scan::Init &)
{
    subscribe();
    // The wait is started and not awaited, so Init returns at once and other events are handled
    // while it waits.
    [[maybe_unused]] QCoro::Task<> scanning = scanWhenAdapterOn(
        std::static_pointer_cast<BleScanBloc>(shared_from_this()));
    co_return;
}

QCoro::Task<> BleScanBloc::scanWhenAdapterOn(std::shared_ptr<BleScanBloc> bloc)
{
    QCoro::Task<bool> waiting = waitForAdapterOn(bloc, bloc->m_central);
    const bool on = co_await waiting;
    // Checked again after the wait: the dialog may have closed by then, and stop() has already
    // run, so a scan started now would never be stopped.
    if (on && !bloc->isClosed()) {
        bloc->m_central->startScan();
    }
}

QCoro::Task<> BleScanBloc::on(const print::scan::StartScan &)
{
    subscribe();
    if (!m_central || m_central->adapterState() != zuno::ble::BleAdapterState::On) {
        // A scan would end at once and find nothing: say why instead, each time it is asked.
        emitState(state().copyWith({.noAdapter = true, .errorMsg = zuno::Optional<QString>()}));
        emitState(state().errorMsgState(S::current().printer_no_adapter()));
        co_return;
    }
    m_central->startScan();
    co_return;
}

QCoro::Task<> BleScanBloc::on(const print::scan::AdapterStateChange &event)
{
    emitState(state().copyWith({.noAdapter = !event.on}));
    co_return;
}

QCoro::Task<> BleScanBloc::on(const print::scan::ScanStateChange &event)
{
    emitState(state().copyWith({.scanning = event.scanning}));
    co_return;
}

QString BleScanBloc::previewImageFor(const QString &name)
{
    // Names seen before are answered from the cache. A name with no model or no picture is not
    // cached, so it is looked up again each time.
    if (const auto cached = m_previewImageCache.constFind(name);
        cached != m_previewImageCache.cend()) {
        return *cached;
    }
    const std::optional<PrinterModelData> model = PrinterModelData::findByDeviceName(m_printerModels,
                                                                                     name);
    if (!model || model->printerPreview.isEmpty()) {
        return {};
    }
    m_previewImageCache.insert(name, model->printerPreview);
    LogUtil::d(lcApp(),
               QStringLiteral("addPreviewImageFor: ") + name + QStringLiteral(" => ")
                   + model->printerPreview);
    return model->printerPreview;
}

QCoro::Task<> BleScanBloc::on(const print::scan::Discover &event)
{
    QList<print::BleScanResult> added;
    const QList<print::BleScanResult> &listed = state().bleScanResults;
    // A device counts as listed if it is already in the state or was added earlier in this same
    // batch, so duplicates inside one report are dropped too.
    const auto isListed = [&](const QString &remoteId) {
        const auto same = [&remoteId](const print::BleScanResult &r) {
            return r.scanResult.remoteId == remoteId;
        };
        return std::any_of(listed.cbegin(), listed.cend(), same)
               || std::any_of(added.cbegin(), added.cend(), same);
    };
    for (const zuno::ble::BleScanResult &found : event.results) {
        // The platform's name for the device is preferred over the name in the scan result;
        // devices without a name are skipped.
        const QString name = m_central ? m_central->platformName(found.remoteId) : found.name;
        if (name.isEmpty() || isListed(found.remoteId)) {
            continue;
        }
        added.append(print::BleScanResult{previewImageFor(name), {found.remoteId, name}});
    }
    // A state is emitted only when something new was found, and the new devices go after the
    // listed ones, so the list keeps the order of discovery.
    if (!added.isEmpty()) {
        emitState(state().copyWith({.bleScanResults = listed + added}));
    }
    co_return;
}

QCoro::Task<> BleScanBloc::on(const print::scan::BleConnectEvent &event)
{
    emitState(state().loadingMsgState(S::current().printer_connecting()));
    // Scanning stops before connecting, when a central exists.
    if (m_central) {
        m_central->stopScan();
    }
    try {
        if (!m_central) {
            throw PrinterException(QStringLiteral("Bluetooth is not available on this computer"));
        }
        PrinterRecordEntity record;
        // The remote id serves as both the identity and the address of the new record, and the
        // name is asked from the platform again.
        record.identity = event.result.scanResult.remoteId;
        record.remoteId = event.result.scanResult.remoteId;
        record.name = m_central->platformName(record.remoteId);
        record.connectType = ConnectType::Ble;
        const BlePrinter printer = BlePrinter::fromRecord(record, m_central, kConnectTimeoutInSec);
        QCoro::Task<BlePrinter> connecting = printer.connect(m_printerModels);
        const BlePrinter connected = co_await connecting;
        if (isClosed()) {
            // The dialog went while the printer connected: nobody adopts it, so it must not
            // keep the device.
            QCoro::Task<> ending = connected.disconnect();
            co_await ending;
            co_return;
        }
        emitState(state().connectSuccessState(connected));
    } catch (...) {
        // The message comes from the exception; when none comes back, the error text is an empty
        // string.
        const std::optional<QString> text = ErrorExt::dispatchExceptionMsg(std::current_exception());
        emitState(state().errorMsgState(text.value_or(QString())));
    }
}

} // namespace tessivane
