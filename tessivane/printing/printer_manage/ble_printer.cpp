/*
 * Speaks to a Bluetooth printer described by a stored record, and is passed around by value.
 * fromRecord builds the link. Connecting makes a protocol handler over that link, performs a
 * handshake, asks the printer for its model and looks that model up in the catalogue. The result
 * is a connected copy made by copyWith; the printer it was called on is left unchanged. To print,
 * each page's image is supplied, reduced to black and white, wrapped in a PrintInput and enqueued
 * in the first command set the model accepts. Each waiting method runs a static coroutine over its
 * own copy, so the object it was called on need not outlive the wait.
 */
#include "printing/printer_manage/ble_printer.h"
#include "zuno_editor/utils/work_pool.h"

#include "exception/printer_exception.h"
#include "util/json_read.h"

#include <zuno_image_processor/zuno_image_processor.h>
#include <zuno_protocol_communicator_ble/central/ble_central.h>
#include <zuno_protocol_communicator_ble/communicator/ble_communicator.h>
#include <zuno_protocol_handler/core/zuno_protocol_handler.h>
#include <zuno_protocol_handler/exception/zuno_un_connected_exception.h>
#include <zuno_protocol_handler/protocol/cpcl/cpcl_print_request.h>
#include <zuno_protocol_handler/protocol/esc/esc_print_request.h>
#include <zuno_protocol_handler/protocol/general/handshake/general_handshake_request.h>
#include <zuno_protocol_handler/protocol/general/name/general_model_request.h>
#include <zuno_protocol_handler/protocol/poli/poli_print_request.h>
#include <zuno_protocol_handler/protocol/tspl/tspl_print_request.h>
#include <zuno_protocol_handler/protocol/zpl/zpl_print_request.h>

#include <qcoro/qcorofuture.h>

#include <limits>
#include <utility>

#include <QtConcurrent/QtConcurrentRun>

namespace tessivane {

using zuno::protocol::ConnectionStatus;
using zuno::protocol::PrintInput;
using zuno::protocol::ZUNOProtocolHandler;
using zuno::protocol::ZUNOUnConnectedException;

namespace {

// Used when the model has no detail, or when its dpi text gives no positive int.
constexpr int defaultDpi = 203;
// Passed to the binary conversion only; error diffusion takes no threshold.
constexpr int binaryThreshold = 128;
// Pages up to this many pixels are turned black and white on the calling thread.
constexpr qint64 inlineReducePixels = 1 << 20;

// The page's pixels as RGBA bytes in black and white (threshold or error diffusion), written
// into `storage` when that is free.
QByteArray reducePage(const QImage &image, ImageProcess process, QByteArray storage)
{
    namespace Image = zuno::image::ZUNOImageProcessor;
    // Only Binary thresholds. Any other process takes the raw bytes and then runs error diffusion
    // over width × height in place.
    if (process == ImageProcess::Binary) {
        return Image::getBinaryBytesFromImage(image, binaryThreshold, std::move(storage));
    }
    QByteArray bytes = Image::getRawBytesFromImage(image, std::move(storage));
    Image::convertGrayToErrorDiffusion(bytes, image.width(), image.height());
    return bytes;
}

// The command sets in the order a printer is spoken to when its model accepts several.
constexpr PrinterCmdType commandSetPreference[] = {
    PrinterCmdType::Cpcl,
    PrinterCmdType::Esc,
    PrinterCmdType::Tspl,
    PrinterCmdType::Zpl,
    PrinterCmdType::Poli,
};

// The first preferred set that the model accepts. For example, {Zpl, Esc} gives Esc. An empty
// list, or one without any of the five sets, gives nullopt, which printPage turns into an
// exception.
std::optional<PrinterCmdType> chooseCommandSet(const QList<PrinterCmdType> &accepted)
{
    for (PrinterCmdType type : commandSetPreference) {
        if (accepted.contains(type)) {
            return type;
        }
    }
    return std::nullopt;
}

template<typename Request>
QCoro::Task<> send(std::shared_ptr<ZUNOProtocolHandler> handler, std::shared_ptr<Request> request)
{
    // The coroutine frame holds the handler and the request through their shared pointers, so both
    // live until the write completes.
    auto written = handler->enqueue(std::move(request));
    co_await written;
}

// The page's request in the command set; done once its bytes are written.
QCoro::Task<> enqueuePage(const std::shared_ptr<ZUNOProtocolHandler> &handler,
                          PrinterCmdType commandSet,
                          PrintInput input)
{
    using namespace zuno::protocol;
    // Poli, or any value outside the enumeration, falls through to the Poli request at the end.
    switch (commandSet) {
    case PrinterCmdType::Cpcl:
        return send(handler, std::make_shared<CPCLPrintRequest>(std::move(input)));
    case PrinterCmdType::Esc:
        return send(handler, std::make_shared<ESCPrintRequest>(std::move(input)));
    case PrinterCmdType::Tspl:
        // The TSPL request is built with TSPLCompressMode::No, alongside the compressMode carried
        // in the input.
        return send(handler,
                    std::make_shared<TSPLPrintRequest>(TSPLCompressMode::No, std::move(input)));
    case PrinterCmdType::Zpl:
        return send(handler, std::make_shared<ZPLPrintRequest>(std::move(input)));
    case PrinterCmdType::Poli:
        break;
    }
    return send(handler, std::make_shared<PoliPrintRequest>(std::move(input)));
}

} // namespace

// `central` is dereferenced here, so it must not be null. Status and handler keep their defaults
// until a connect succeeds.
BlePrinter BlePrinter::fromRecord(PrinterRecordEntity record,
                                  std::shared_ptr<zuno::ble::BleCentral> central,
                                  int connectTimeoutInSec)
{
    BlePrinter printer;
    printer.m_link = std::make_shared<zuno::ble::BleCommunicator>(central->transportFor(
                                                                      record.remoteId),
                                                                  connectTimeoutInSec);
    printer.m_record = std::move(record);
    printer.m_central = std::move(central);
    return printer;
}

// The handler is replaced only when the patch carries one. Model and detail go through zuno's
// apply helpers; everything else stays as in this printer.
BlePrinter BlePrinter::copyWith(PrinterConnectStatus status, const Patch &patch) const
{
    BlePrinter copy = *this;
    copy.m_status = status;
    if (patch.handler) {
        copy.m_handler = *patch.handler;
    }
    copy.m_model = zuno::applyValue(m_model, patch.model);
    copy.m_modelDetail = zuno::applyOptional(m_modelDetail, patch.modelDetail);
    return copy;
}

QString BlePrinter::name() const
{
    // The platform's name for the remote id wins. The recorded name is used without a central, or
    // when the platform gives an empty name.
    const QString platformName = m_central ? m_central->platformName(m_record.remoteId) : QString();
    return platformName.isEmpty() ? m_record.name : platformName;
}

int BlePrinter::dpi() const
{
    if (!m_modelDetail) {
        return defaultDpi;
    }
    // Only the first comma-separated entry counts. "203,300" gives 203, while "0", "abc", a
    // negative value or one beyond int gives the default.
    const QString first = m_modelDetail->dpi.section(QLatin1Char(','), 0, 0);
    const std::optional<qint64> value = JsonRead::parseInteger(first);
    return value && *value > 0 && *value <= std::numeric_limits<int>::max() ? int(*value)
                                                                            : defaultDpi;
}

// A printer is identified by its remote id alone; names and status play no part.
bool BlePrinter::isSamePrinter(const PrinterRecordEntity &record) const
{
    return m_record.remoteId == record.remoteId;
}

bool BlePrinter::isSamePrinter(const zuno::ble::BleScanResult &device) const
{
    return m_record.remoteId == device.remoteId;
}

QCoro::Task<BlePrinter> BlePrinter::connect(QList<PrinterModelData> catalogue) const
{
    return connectCopy(*this, std::move(catalogue));
}

QCoro::Task<BlePrinter> BlePrinter::connectCopy(BlePrinter printer,
                                                QList<PrinterModelData> catalogue)
{
    // A new engine over the same link: the link, its device and its time-out stay the printer's.
    auto handler = std::make_shared<ZUNOProtocolHandler>(printer.m_link.get());
    // Any failure (the link, the handshake, the model query or an unknown model) disposes the new
    // handler and rethrows, so no engine outlives a failed connect and the caller's printer is
    // untouched.
    try {
        QCoro::Task<> linking = printer.m_link->connect();
        co_await linking;
        auto handshake = handler->enqueue(
            std::make_shared<zuno::protocol::GeneralHandshakeRequest>());
        co_await handshake;
        auto query = handler->enqueue(std::make_shared<zuno::protocol::GeneralModelRequest>());
        const auto answer = co_await query;
        const QString reported = answer->name();
        std::optional<PrinterModelData> detail = PrinterModelData::findByModelName(catalogue,
                                                                                   reported);
        // A model name the catalogue does not know fails the connect even though the link is up.
        if (!detail) {
            throw PrinterException(QStringLiteral("没有找到机型"));
        }
        co_return printer.copyWith(PrinterConnectStatus::Connected,
                                   {.handler = handler,
                                    .model = reported,
                                    .modelDetail = std::move(*detail)});
    } catch (...) {
        handler->dispose();
        throw;
    }
}

QCoro::Task<> BlePrinter::disconnect() const
{
    // The handler is disposed only when the printer is not marked Disconnected and has one;
    // otherwise nothing happens. The task completes without waiting.
    if (m_status != PrinterConnectStatus::Disconnected && m_handler) {
        m_handler->dispose();
    }
    co_return;
}

QCoro::Task<> BlePrinter::print(ProgressCallback progress, PrintTaskGroup group) const
{
    return printCopy(*this, std::move(progress), std::move(group));
}

QCoro::Task<> BlePrinter::printCopy(BlePrinter printer,
                                    ProgressCallback progress,
                                    PrintTaskGroup group)
{
    // Progress is told before each page starts, counting from 1; three pages give (1,3), (2,3) and
    // (3,3). Pages are awaited one after another, so a throw stops the rest, and an empty group
    // reports nothing.
    const int count = int(group.tasks.size());
    for (int i = 0; i < count; ++i) {
        progress(i + 1, count);
        QCoro::Task<> page = printPage(printer, group.tasks.at(i));
        co_await page;
    }
}

QCoro::Task<> BlePrinter::singleImagePrint(PrintTask task) const
{
    return printPage(*this, std::move(task));
}

QCoro::Task<> BlePrinter::printPage(BlePrinter printer, PrintTask task)
{
    // Only a connected copy carries model detail, so printing on an unconnected printer fails here
    // before any image is made.
    if (!printer.m_modelDetail) {
        throw PrinterException(QStringLiteral("The printer has not reported its model"));
    }
    const std::optional<PrinterCmdType> commandSet = chooseCommandSet(
        printer.m_modelDetail->cmdTypes);
    if (!commandSet) {
        // Nothing could reach the paper: the job must not pass for printed.
        throw PrinterException(
            QStringLiteral("The model %1 speaks none of the command sets (print_mode \"%2\")")
                .arg(printer.m_modelDetail->modelName, printer.m_modelDetail->printMode));
    }
    // TSPL takes its raster with 0 for a dot.
    const bool invertedColor = *commandSet != PrinterCmdType::Tspl;
    QCoro::Task<PrintInput> making = makeInput(printer, std::move(task), invertedColor);
    PrintInput input = co_await making;
    // The image is supplied and reduced before this check, so a printer without a handler still
    // does that work and then throws as unconnected.
    if (!printer.m_handler) {
        throw ZUNOUnConnectedException(ConnectionStatus::Disconnected);
    }
    QCoro::Task<> sending = enqueuePage(printer.m_handler, *commandSet, std::move(input));
    co_await sending;
}

QCoro::Task<PrintInput> BlePrinter::createPrintInput(PrintTask task, bool invertedColor) const
{
    return makeInput(*this, std::move(task), invertedColor);
}

QCoro::Task<PrintInput> BlePrinter::makeInput(BlePrinter printer, PrintTask task, bool invertedColor)
{
    QCoro::Task<QImage> supplying = task.imageSupplier();
    const QImage image = co_await supplying;
    // A null image is refused rather than sent as an empty page.
    if (image.isNull()) {
        throw PrinterException(QStringLiteral("The page image could not be made"));
    }
    const int width = image.width();
    const int height = image.height();
    const ImageProcess process = task.settings.imageProcess;
    // A label-sized page takes well under a millisecond here, less than handing it to another
    // thread costs; only large pages leave the user-interface thread.
    // The previous page's bytes of the job are written over once that page is out of hand.
    QByteArray storage = task.storage ? std::exchange(task.storage->bytes, {}) : QByteArray();
    // The buffer taken from the task's storage leaves that storage empty until the result is put
    // back below. Without storage, reducePage gets a fresh buffer.
    QByteArray bytes;
    // For example, 576 × 800 = 460,800 pixels is within 1,048,576 and reduces inline, while 2000 ×
    // 1000 = 2,000,000 goes to the work pool. The product is taken in 64 bits so that large pages
    // do not overflow int.
    if (qint64(width) * height <= inlineReducePixels) {
        bytes = reducePage(image, process, std::move(storage));
    } else {
        QFuture<QByteArray> reducing = QtConcurrent::run(zuno::editor::workPool(), reducePage, image, process,
                                                         std::move(storage));
        // Awaiting the future suspends this coroutine until the pool thread returns the bytes.
        bytes = co_await reducing;
    }
    if (task.storage) {
        // The stored bytes share their buffer with those moved into the input, so the next page
        // can reuse it once this one is out of hand.
        task.storage->bytes = bytes;
    }

    const PrintSettings &settings = task.settings;
    // The head width is 0 when the model has no detail. The dpi comes from dpi(), with its
    // fallback to the default.
    co_return PrintInput{
        .data = std::move(bytes),
        .width = width,
        .height = height,
        .compressMode = settings.compressMode,
        .printAlign = settings.position,
        .printHeadWidth = int(printer.m_modelDetail ? printer.m_modelDetail->printHeadWidth : 0),
        .dpi = printer.dpi(),
        .invertedColor = invertedColor,
        .copies = settings.copies,
        .isLabelOrBlackMark = settings.isLabelOrBlackMark,
    };
}

} // namespace tessivane
