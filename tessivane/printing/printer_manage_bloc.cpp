/*
 * Holds the app's print state and changes it in response to print::manage events, each handled by
 * an on overload that returns a coroutine. Init loads the printer model catalogue (cache first,
 * then the bundled asset), starts a background refresh from the repository, waits for the
 * Bluetooth adapter and reconnects the last adopted printer. Bluetooth connections go through
 * connectCurrent, plus a watch on the printer's link that turns a dropped link into a Disconnect
 * event. System printers come from the injected lister. Print jobs are chained through one-shot
 * gates so that each starts after the previous one ends. The connection type, printer and option
 * handlers also store the choice with CacheUtil, while copies, preview mode and print result live
 * only in the state.
 */
#include "printing/printer_manage_bloc.h"

#include "common/error_hooks.h"
#include "util/one_shot_gate.h"
#include "printing/printer_manage/ble_adapter_wait.h"
#include "printing/printer_repository.h"
#include "generated/l10n.h"
#include "util/json_read.h"
#include "model/local/cache_util.h"
#include "util/dir_holder.h"
#include "util/file_assets.h"

#include <log_util/log_util.h>
#include <zuno_protocol_communicator_ble/central/ble_central.h>
#include <zuno_protocol_communicator_ble/communicator/ble_communicator.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTimer>
#include <qcoro/qcorotimer.h>

#include <chrono>

namespace tessivane {

using zuno::protocol::ConnectionStatus;

namespace {

// After the last page the printer is given this long to finish before the job counts as done.
constexpr std::chrono::milliseconds printSettleTime{1000};

// The catalogue kept in a file, or none when the file is missing or does not hold a readable
// list (a broken or half-written cache must not leave the application without models).
std::optional<QList<PrinterModelData>> readCatalogue(const QString &path)
{
    QFile file(path);
    // A missing file gives nullopt silently; an unopenable file, a non-array document and an
    // unreadable entry each give nullopt after a log line.
    if (!file.exists()) {
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        LogUtil::d(lcApp(), QStringLiteral("printer models -> cannot read ") + path);
        return std::nullopt;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Both a parse error and valid JSON that is not an array, such as an object, reject the file.
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        LogUtil::d(lcApp(), QStringLiteral("printer models -> not a list: ") + path);
        return std::nullopt;
    }
    // Any exception while reading the entries rejects the whole file, rather than keeping the
    // entries read before it.
    try {
        return JsonRead::list(document.array(),
                              QStringLiteral("printer models"),
                              PrinterModelData::fromJson);
    } catch (const std::exception &error) {
        LogUtil::d(lcApp(),
                   QStringLiteral("printer models -> ") + path + QStringLiteral(": ")
                       + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

// Replaces the cache as a whole: a reader never sees half a file.
void writeCatalogue(const QList<PrinterModelData> &models)
{
    QJsonArray list;
    for (const PrinterModelData &model : models) {
        list.append(model.toJson());
    }
    // Called before the save file is opened; whatever it returns is not used.
    DirHolder::getAppSupportDir();
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed open,
    // write or commit therefore leaves the previous cache in place, and each throws
    // FileSystemException with the file's error text.
    QSaveFile file(DirHolder::getPrinterModelsDetailFile());
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(list).toJson(QJsonDocument::Compact)) < 0 || !file.commit()) {
        throw FileSystemException(QStringLiteral("Cannot write the printer models: ")
                                  + file.errorString());
    }
}

QString errorDescription(const std::exception_ptr &error)
{
    return ErrorHooks::describe(error);
}

// Takes the repository and record by value, so the started and unawaited task keeps them alive
// after the caller has moved on. Any failure goes to ErrorHooks instead of escaping the task.
QCoro::Task<> saveRecord(std::shared_ptr<PrinterRepository> repository, PrinterRecordEntity record)
{
    try {
        QCoro::Task<> saving = repository->saveRecordIfNotExist(std::move(record));
        co_await saving;
    } catch (...) {
        ErrorHooks::uncaughtError(errorDescription(std::current_exception()));
    }
}

// Opens the gate of a print job when the job's handler ends, however it ends.
struct JobEnd
{
    // Used as a local in the Print handler, so its destructor runs on every co_return and when an
    // exception leaves, opening the gate that the next job waits on.
    std::shared_ptr<OneShotGate> gate;
    ~JobEnd() { gate->open(); }
};

} // namespace

PrinterManageBloc::PrinterManageBloc(std::shared_ptr<PrinterRepository> repository,
                                     std::shared_ptr<zuno::ble::BleCentral> central,
                                     SystemPrinterLister systemPrinters)
    : Bloc(print::PrinterManageState{})
    , m_repository(std::move(repository))
    , m_central(std::move(central))
    , m_systemPrinters(std::move(systemPrinters))
{
    // The end of the run: no printer stays connected behind the application's back.
    QObject::connect(this, &BlocBase::closed, this, [this] {
        // The watch is cancelled first so that the disconnect below does not feed a Disconnect
        // event back into a bloc that is closing.
        removePrinterConnectStatusStatusSubscription();
        if (const std::optional<BlePrinter> &printer = state().blePrinter) {
            // Never suspends: the connection is ended within this call.
            [[maybe_unused]] QCoro::Task<> ending = printer->disconnect();
        }
    });
}

PrinterManageBloc::~PrinterManageBloc()
{
    // The destructor cancels the subscription too, which covers a bloc destroyed without having
    // been closed.
    removePrinterConnectStatusStatusSubscription();
}

std::shared_ptr<PrinterManageBloc> PrinterManageBloc::start(std::shared_ptr<PrinterRepository> repository,
                                                            std::shared_ptr<zuno::ble::BleCentral> central,
                                                            SystemPrinterLister systemPrinters)
{
    auto dispatcher = makeBloc<PrinterManageBloc>(std::move(repository), std::move(central),
                                                  std::move(systemPrinters));
    // Init is added before the pointer is returned, so no caller ever holds a dispatcher that has
    // not been asked to initialise.
    dispatcher->add(print::manage::Init{});
    return dispatcher;
}

std::shared_ptr<PrinterManageBloc> PrinterManageBloc::self()
{
    // Requires the bloc to be owned by a shared_ptr, as start makes it. The handlers pass the
    // result into unawaited tasks and weak pointers that must outlive or test the bloc's lifetime.
    return std::static_pointer_cast<PrinterManageBloc>(shared_from_this());
}

bool PrinterManageBloc::isCurrent(const BlePrinter &printer) const
{
    // Used after each await in the connection code to tell whether the state's printer is still
    // the one being worked on.
    return state().blePrinter && state().blePrinter->sharesLinkWith(printer);
}

QCoro::Task<> PrinterManageBloc::on(const print::manage::Init &)
{
    // 1-2. The catalogue kept from the last refresh, else the one the application ships.
    std::optional<QList<PrinterModelData>> models = readCatalogue(
        DirHolder::getPrinterModelsDetailFile());
    if (!models) {
        models = readCatalogue(
            FileAssets::resource(QStringLiteral("config/printer_models_detail.json"), false));
    }
    // An unreadable cache together with an unreadable asset leaves an empty catalogue rather than
    // failing Init.
    m_printerModels = models.value_or(QList<PrinterModelData>());

    // 3. The web service's catalogue, without waiting for it.
    [[maybe_unused]] QCoro::Task<> refreshing = refreshCatalogue(self());

    // 4. The adapter must be on before any printer can be reached.
    QCoro::Task<bool> waiting = waitForAdapter();
    const bool adapterOn = co_await waiting;
    // Init stops here when the adapter wait reports false, so the last printer is not reconnected.
    if (!adapterOn) {
        co_return;
    }

    // 5. The printer adopted last, once.
    const std::optional<QString> identity = CacheUtil::getLastPrinterIdentity();
    if (!identity) {
        co_return;
    }
    QCoro::Task<std::optional<PrinterRecordEntity>> finding = m_repository->getFirstWithIdentity(
        *identity);
    const std::optional<PrinterRecordEntity> record = co_await finding;
    // A printer the user adopted meanwhile stays the current one.
    if (!record || isClosed() || state().blePrinter) {
        co_return;
    }
    const BlePrinter printer = BlePrinter::fromRecord(*record, m_central);
    // The printer enters the state in its connecting form before connectCurrent runs, and
    // connectCurrent's isCurrent checks then compare against it.
    emitState(state().changePrinter(printer.connecting()));
    QCoro::Task<> connecting = connectCurrent(printer);
    co_await connecting;
}

// Holds a shared pointer to the bloc so the bloc outlives the fetch. A failed fetch keeps the
// catalogue read at Init. A failed write after a good fetch still leaves the new catalogue in
// memory, and only ErrorHooks hears of it.
QCoro::Task<> PrinterManageBloc::refreshCatalogue(std::shared_ptr<PrinterManageBloc> bloc)
{
    try {
        QCoro::Task<QList<PrinterModelData>> fetching = bloc->m_repository->getPrinterModels();
        QList<PrinterModelData> models = co_await fetching;
        bloc->m_printerModels = models;
        writeCatalogue(models);
    } catch (...) {
        ErrorHooks::uncaughtError(errorDescription(std::current_exception()));
    }
}

QCoro::Task<bool> PrinterManageBloc::waitForAdapter()
{
    return waitForAdapterOn(self(), m_central);
}

QCoro::Task<> PrinterManageBloc::connectCurrent(BlePrinter printer)
{
    // Connects a copy of the printer with the current catalogue. The result falls into one of
    // three cases below: a failed or thrown connection marks the printer disconnected if it is
    // still current; a connection that finishes after close, or after another printer was adopted,
    // is ended again; otherwise the connected printer replaces the state's printer and its link is
    // watched.
    QCoro::Task<BlePrinter> connecting = printer.connect(m_printerModels);
    std::optional<BlePrinter> connected;
    try {
        connected = co_await connecting;
    } catch (...) {
        LogUtil::d(lcApp(),
                   QStringLiteral("连接 error -> ") + errorDescription(std::current_exception()));
    }
    if (!connected) {
        if (isCurrent(printer)) {
            emitState(state().changePrinter(printer.disconnected()));
        }
        co_return;
    }
    if (isClosed() || !isCurrent(printer)) {
        // Another printer was adopted while this one connected: the user's choice stays.
        QCoro::Task<> ending = connected->disconnect();
        co_await ending;
        co_return;
    }
    emitState(state().changePrinter(*connected));
    // The watch starts only after the connected printer is in the state, because the watch's
    // callback compares the link against state().blePrinter.
    addPrinterConnectStatusStatusSubscription(*connected);
}

QCoro::Task<> PrinterManageBloc::on(const print::manage::Connect &)
{
    // A printer already connecting or connected keeps its connection: a second engine on the
    // same link would leave the first one running unseen.
    if (!state().blePrinter || state().blePrinter->status() != PrinterConnectStatus::Disconnected) {
        co_return;
    }
    const BlePrinter printer = *state().blePrinter;
    emitState(state().changePrinter(printer.connecting()));
    QCoro::Task<> connecting = connectCurrent(printer);
    co_await connecting;
}

QCoro::Task<> PrinterManageBloc::on(const print::manage::Disconnect &)
{
    if (!state().blePrinter) {
        co_return;
    }
    // The watch is cancelled before disconnecting, so the link's own Disconnected report does not
    // queue a second Disconnect.
    removePrinterConnectStatusStatusSubscription();
    const BlePrinter printer = *state().blePrinter;
    QCoro::Task<> ending = printer.disconnect();
    co_await ending;
    emitState(state().changePrinter(printer.disconnected()));
}

QCoro::Task<> PrinterManageBloc::on(const print::manage::AddConnectedPrinter &event)
{
    // Adopts a printer connected elsewhere. A different current printer is disconnected first,
    // while one on the same link is replaced without a disconnect. The record is saved in the
    // background, and the stored identity is what the next Init reconnects.
    const BlePrinter printer = event.printer;
    if (const std::optional<BlePrinter> current = state().blePrinter;
        current && !current->sharesLinkWith(printer)) {
        removePrinterConnectStatusStatusSubscription();
        QCoro::Task<> ending = current->disconnect();
        co_await ending;
    }
    [[maybe_unused]] QCoro::Task<> saving = saveRecord(m_repository, printer.record());
    CacheUtil::setLastPrinterIdentity(printer.record().identity);
    emitState(state().changePrinter(printer));
    addPrinterConnectStatusStatusSubscription(printer);
}

void PrinterManageBloc::addPrinterConnectStatusStatusSubscription(const BlePrinter &printer)
{
    // Only one watch exists at a time, because the previous one is cancelled first.
    removePrinterConnectStatusStatusSubscription();
    const std::weak_ptr<PrinterManageBloc> weak = self();
    const zuno::ble::BleCommunicator *watched = &printer.link();
    // The callback holds a weak pointer and the address of the link it watches. It adds a
    // Disconnect only on a Disconnected report, for a bloc still open, whose current printer is
    // Connected on that same link; reports from an older printer's link, or while connecting, are
    // ignored.
    m_printerConnectStatusSubscription = printer.link().connectionStatusController().listen(
        [weak, watched](const ConnectionStatus &status) {
            if (status != ConnectionStatus::Disconnected) {
                return;
            }
            const std::shared_ptr<PrinterManageBloc> bloc = weak.lock();
            if (!bloc || bloc->isClosed()) {
                return;
            }
            const std::optional<BlePrinter> &current = bloc->state().blePrinter;
            if (current && current->status() == PrinterConnectStatus::Connected
                && &current->link() == watched) {
                bloc->add(print::manage::Disconnect{});
            }
        });
}

void PrinterManageBloc::removePrinterConnectStatusStatusSubscription()
{
    m_printerConnectStatusSubscription.cancel();
}

QCoro::Task<> PrinterManageBloc::on(const print::manage::ChangeConnectType &event)
{
    // Stored before the state changes; the panel's tabs and the USB or Bluetooth rows follow from
    // connectType.
    CacheUtil::setPrintConnectType(event.type);
    emitState(state().copyWith({.connectType = event.type}));
    co_return;
}

QCoro::Task<> PrinterManageBloc::on(const print::manage::GetUsbPrinterEvent &)
{
    // The list is emitted before the stored choice is matched, so the selector can open even when
    // no stored name matches.
    QCoro::Task<QList<SystemPrinter>> listing = m_systemPrinters();
    const QList<SystemPrinter> printers = co_await listing;
    emitState(state().copyWith({.usbPrinterList = printers}));
    const QString chosen = CacheUtil::getUsbPrint();
    std::optional<SystemPrinter> match;
    for (const SystemPrinter &printer : printers) {
        if (printer.name == chosen) {
            match = printer; // with equal names the later printer wins
        }
    }
    // When the stored name is not among the printers, usbPrinter is left as it was rather than
    // cleared.
    if (match) {
        emitState(state().copyWith({.usbPrinter = *match}));
    }
}

QCoro::Task<> PrinterManageBloc::on(const print::manage::UsbPrinterChangeEvent &event)
{
    emitState(state().copyWith({.usbPrinter = event.printer}));
    CacheUtil::setUsbPrint(event.printer.name);
    co_return;
}

QCoro::Task<> PrinterManageBloc::on(const print::manage::GetPrintSettingEvent &)
{
    const ConnectType connectType = CacheUtil::getPrintConnectType();
    const std::optional<PaperType> paper = CacheUtil::getPrintSettingPaper();
    const std::optional<DensityType> density = CacheUtil::getPrintSettingDensity();
    const std::optional<PrintDirectionType> direction = CacheUtil::getPrintSettingDirection();
    const std::optional<zuno::protocol::PrintAlign> position = CacheUtil::getPrintSettingPosition();
    const bool useSystemPrint = CacheUtil::getUsbPrintUseSystem();
    // Missing stored values fall back to label paper, default density, no rotation and centred
    // position. Copies reset to 1 on every load, matching the copies field's start value.
    emitState(state().copyWith({
        .connectType = connectType,
        .paperType = paper.value_or(PaperType::LabelType),
        .density = density.value_or(DensityType::DefaultValue),
        .direction = direction.value_or(PrintDirectionType::Rotate0),
        .position = position.value_or(zuno::protocol::PrintAlign::Center),
        .useSystemPrint = useSystemPrint,
        .copies = 1,
    }));
    co_return;
}

QCoro::Task<> PrinterManageBloc::on(const print::manage::PrintManageEnterEvent &event)
{
    emitState(state().copyWith({.isLabelPreview = event.isLabelPreview}));
    co_return;
}

QCoro::Task<> PrinterManageBloc::on(const print::manage::SystemPrintChangeEvent &)
{
    // A toggle: the new value is the opposite of the state's, and it is stored after being
    // emitted.
    const bool useSystemPrint = !state().useSystemPrint;
    emitState(state().copyWith({.useSystemPrint = useSystemPrint}));
    CacheUtil::setUsbPrintUseSystem(useSystemPrint);
    co_return;
}

QCoro::Task<> PrinterManageBloc::on(const print::manage::PrintCopiesChangeEvent &event)
{
    // Copies are kept only in the state and never stored, so the next settings load starts again
    // from 1.
    emitState(state().copyWith({.copies = event.copies}));
    co_return;
}

QCoro::Task<> PrinterManageBloc::on(const print::manage::PaperLocationTypeEvent &event)
{
    // The stored and emitted value is the option's align member; the picker matches by that same
    // member.
    CacheUtil::setPrintSettingPosition(event.option.align);
    emitState(state().copyWith({.position = event.option.align}));
    co_return;
}

QCoro::Task<> PrinterManageBloc::on(const print::manage::PrintDirectionTypeChangedEvent &event)
{
    // The stored and emitted value is the option's direction member, the one PrinterSetWidget
    // matches its picker by.
    CacheUtil::setPrintSettingDirection(event.option.direction);
    emitState(state().copyWith({.direction = event.option.direction}));
    co_return;
}

QCoro::Task<> PrinterManageBloc::on(const print::manage::PrintPaperTypeChangedEvent &event)
{
    // The stored and emitted value is the option's paperType member, the one the paper-type picker
    // is matched by.
    CacheUtil::setPrintSettingPaper(event.option.paperType);
    emitState(state().copyWith({.paperType = event.option.paperType}));
    co_return;
}

QCoro::Task<> PrinterManageBloc::on(const print::manage::PrintResultChangeEvent &event)
{
    emitState(state().copyWith({.printComplete = event.success}));
    co_return;
}

QCoro::Task<> PrinterManageBloc::on(const print::manage::Print &event)
{
    // Calls the job's done callback, if any; each return path below calls it once, with the
    // failure text or with nullopt for success.
    const auto ended = [&event](const std::optional<QString> &failure) {
        if (event.done) {
            event.done(failure);
        }
    };
    // A job with no BLE printer in the state fails at once and never joins the queue.
    if (!state().blePrinter) {
        ended(S::current().printer_connect_device());
        co_return;
    }
    // Jobs queue: this one starts when the one before it has ended, so the pages of two jobs
    // never mix on the printer.
    const std::shared_ptr<OneShotGate> previous = std::exchange(m_lastJobDone,
                                                                std::make_shared<OneShotGate>());
    // The new gate is installed before waiting, so a job that arrives during the wait queues
    // behind this one; with jobs A, B and C, B waits on A's gate and C on B's. The first job finds
    // no previous gate.
    const JobEnd end{m_lastJobDone};
    if (previous) {
        co_await previous->wait();
    }
    // The bloc may have closed while the job was queued; such a job reports failure without
    // printing.
    if (isClosed()) {
        ended(S::current().printer_print_fail());
        co_return;
    }
    // The printer is read after the wait, so a queued job prints on whichever printer is current
    // when its turn comes.
    const BlePrinter printer = *state().blePrinter;
    emitState(state().copyWith({.printComplete = false}));
    bool failed = false;
    try {
        QCoro::Task<> printing = printer.print(
            [this](int page, int pageCount) {
                // Each page report replaces the state's loading message with the page number and
                // page count.
                emitState(
                    state().loadingMsgState(S::current().printer_print_progress(page, pageCount)));
            },
            event.group);
        co_await printing;
        // A precise timer: a coarse one may end the pause early.
        QTimer settling;
        settling.setSingleShot(true);
        settling.setTimerType(Qt::PreciseTimer);
        settling.start(printSettleTime);
        co_await settling;
    } catch (...) {
        LogUtil::d(lcApp(),
                   QStringLiteral("打印 error -> ") + errorDescription(std::current_exception()));
        failed = true;
    }
    if (failed) {
        // On failure an error-message state is emitted, and printComplete stays false as set
        // before printing.
        emitState(state().errorMsgState(S::current().printer_print_fail()));
        ended(S::current().printer_print_fail());
        co_return;
    }
    // On success the loading message is cleared and then printComplete becomes true, in two
    // separate states.
    emitState(state().loadingMsgState(std::nullopt));
    emitState(state().copyWith({.printComplete = true}));
    ended(std::nullopt);
}

} // namespace tessivane
