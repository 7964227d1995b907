#pragma once

#include "model/enums/print_enums.h"
#include "printing/printer_manage/print_task_group.h"
#include "model/bean/printer_model_data.h"
#include "model/entity/printer_record_entity.h"
#include "tessivane_export.h"

#include <zuno_optional/optional.h>
#include <zuno_protocol_handler/model/print_input.h>

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zuno::ble {
class BleCentral;
class BleCommunicator;
struct BleScanResult;
} // namespace zuno::ble

namespace zuno::protocol {
class ZUNOProtocolHandler;
}

namespace tessivane {

/// One Bluetooth LE label printer as the application sees it: the record it belongs to, its
/// connection status, the link to its device, the request engine of its current connection, the
/// model name it reported and the catalogue entry of that model. It connects itself (link,
/// handshake, model query, catalogue match), prints a job page by page in the command set its
/// model accepts, and gives its name and dpi.
///
/// A printer is a value: a change of status makes a copy. Every copy shares the one link made
/// with the printer, so a printer keeps its device and connection time-out for its whole life;
/// a connection is a request engine over that link, made by `connect` and shared by the copies
/// made from the connected printer.
class TESSIVANE_EXPORT BlePrinter
{
public:
    using ProgressCallback = std::function<void(int page, int pageCount)>;

    /// The printer of a stored record: a link to the device with the record's `remoteId`,
    /// reached through `central` (5 s to connect for remembered printers, 15 s for printers the
    /// scan found), disconnected, no model yet.
    static BlePrinter fromRecord(PrinterRecordEntity record,
                                 std::shared_ptr<zuno::ble::BleCentral> central,
                                 int connectTimeoutInSec = 5);

    PrinterConnectStatus status() const { return m_status; }
    /// The request engine of the current connection; none before the first `connect`.
    const std::shared_ptr<zuno::protocol::ZUNOProtocolHandler> &handler() const
    {
        return m_handler;
    }
    /// The link to the device, shared by every copy (its status stream shows a lost link).
    zuno::ble::BleCommunicator &link() const { return *m_link; }
    /// The model name the printer reported at its last connection; "" before the first.
    const QString &model() const { return m_model; }
    const PrinterRecordEntity &record() const { return m_record; }
    /// The catalogue entry of `model`; none before the first connection.
    const std::optional<PrinterModelData> &modelDetail() const { return m_modelDetail; }

    struct Patch
    {
        std::optional<std::shared_ptr<zuno::protocol::ZUNOProtocolHandler>> handler;
        std::optional<QString> model;
        zuno::OptionalArg<PrinterModelData> modelDetail;
    };
    /// A copy with `status` and the given fields; the record and the link stay.
    BlePrinter copyWith(PrinterConnectStatus status, const Patch &patch = {}) const;
    BlePrinter connecting() const { return copyWith(PrinterConnectStatus::Connecting); }
    BlePrinter disconnected() const { return copyWith(PrinterConnectStatus::Disconnected); }

    /// The name the Bluetooth central knows for the device, else the record's name.
    QString name() const;
    /// The first resolution of the model's `dpi` list; 203 without a model or a readable one.
    int dpi() const;
    /// Whether the record, or the found device, is this printer's device.
    bool isSamePrinter(const PrinterRecordEntity &record) const;
    bool isSamePrinter(const zuno::ble::BleScanResult &device) const;
    /// Whether `other` is this printer or one of its copies (one link), whatever their statuses.
    bool sharesLinkWith(const BlePrinter &other) const { return m_link == other.m_link; }

    /// Connects the link, shakes hands, asks the model name and finds it in `catalogue`: a
    /// connected copy with a new request engine. Any failure disposes that engine (which drops
    /// the link) and is thrown; "没有找到机型" when the model is not in the catalogue. This
    /// printer is not changed.
    QCoro::Task<BlePrinter> connect(QList<PrinterModelData> catalogue) const;
    /// Ends the connection of a printer that is connecting or connected; a disconnected printer
    /// is left alone. The caller marks the printer disconnected.
    QCoro::Task<> disconnect() const;
    /// Prints the pages in order, one at a time: `progress` gets the page number (from 1) and
    /// the page count before each page's image is asked for. The first failure ends the job.
    QCoro::Task<> print(ProgressCallback progress, PrintTaskGroup group) const;
    /// One page, in the first command set of CPCL, ESC/POS, TSPL, ZPL, POLI the model accepts;
    /// done once its bytes are written. Fails (before the image is made) without a model
    /// detail or when the model accepts none of them.
    QCoro::Task<> singleImagePrint(PrintTask task) const;
    /// The page image made and reduced to black and white off the user-interface thread, with
    /// the page's settings, the print-head width and the dpi.
    QCoro::Task<zuno::protocol::PrintInput> createPrintInput(PrintTask task,
                                                             bool invertedColor = true) const;

    friend bool operator==(const BlePrinter &, const BlePrinter &) = default;

private:
    BlePrinter() = default;

    static QCoro::Task<BlePrinter> connectCopy(BlePrinter printer,
                                               QList<PrinterModelData> catalogue);
    static QCoro::Task<> printCopy(BlePrinter printer,
                                   ProgressCallback progress,
                                   PrintTaskGroup group);
    static QCoro::Task<> printPage(BlePrinter printer, PrintTask task);
    static QCoro::Task<zuno::protocol::PrintInput> makeInput(BlePrinter printer,
                                                             PrintTask task,
                                                             bool invertedColor);

    PrinterConnectStatus m_status = PrinterConnectStatus::Disconnected;
    std::shared_ptr<zuno::protocol::ZUNOProtocolHandler> m_handler;
    std::shared_ptr<zuno::ble::BleCommunicator> m_link;
    QString m_model;
    PrinterRecordEntity m_record;
    std::optional<PrinterModelData> m_modelDetail;
    std::shared_ptr<zuno::ble::BleCentral> m_central;
};

} // namespace tessivane
