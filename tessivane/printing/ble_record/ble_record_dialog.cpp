/*
 * Builds the records dialog over the host window and keeps its rows in step with two state
 * machines. Its own BleRecordBloc is made in dialog() and provided to its children. The
 * application's PrinterManageBloc holds the current printer, which decides the buttons of each
 * row. A change of the records or of the current printer rebuilds every row through showRows.
 * Loading and error texts go to a progress dialog and a tip dialog, and a newly connected printer
 * closes the dialog with that printer as its result. A non-spontaneous hide closes the state
 * machine, so a connection that finishes afterwards is disconnected there.
 */
#include "printing/ble_record/ble_record_dialog.h"

#include "common/provider.h"
#include "widget/state_messages.h"
#include "printing/ble_record/ble_record_bloc.h"
#include "printing/ble_scan/ble_dialog_frame.h"
#include "printing/ble_scan/ble_search_dialog.h"
#include "printing/printer_manage_bloc.h"
#include "printing/printer_repository.h"
#include "generated/l10n.h"
#include "widget/button_line_widget.h"
#include "widget/button_primary_widget.h"
#include "widget/overlay_dialog.h"
#include "widget/progress_dialog.h"
#include "widget/tip_dialog.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QPointer>

namespace tessivane {

namespace {

/// The row of the current printer: the dispatcher's printer is this record's device and is not
/// disconnected.
bool isCurrentRow(const print::PrinterManageState &printers, const PrinterRecordEntity &record)
{
    // Both conditions are needed: on a record of the current printer whose link has dropped, the
    // row offers connect again instead of disconnect.
    return printers.blePrinter && printers.blePrinter->isSamePrinter(record)
           && printers.blePrinter->status() != PrinterConnectStatus::Disconnected;
}

/// The current printer's record, whatever its status, may not be removed.
bool isCurrentRecord(const print::PrinterManageState &printers, const PrinterRecordEntity &record)
{
    // Matches on identity alone, unlike isCurrentRow, so the current printer's row has no remove
    // button even while that printer is disconnected.
    return printers.blePrinter && printers.blePrinter->record().identity == record.identity;
}

} // namespace

BleRecordDialog::BleRecordDialog(QString tag)
    : DialogWithTag(std::move(tag))
{
    setObjectName(QStringLiteral("ble_record_dialog"));
    setAttribute(Qt::WA_TranslucentBackground);
}

BleRecordDialog::~BleRecordDialog() = default;

QFuture<std::optional<BlePrinter>> BleRecordDialog::open(QWidget *context)
{
    return (new BleRecordDialog(OverlayDialog::newTag()))->show(context);
}

BleRecordBloc &BleRecordDialog::bloc() const
{
    // Only valid after dialog() has made the state machine; before that m_bloc is empty.
    return *m_bloc;
}

QWidget *BleRecordDialog::dialog(QWidget *context)
{
    PrinterManageBloc &printers = read<PrinterManageBloc>(context);
    // The model list and the central come from the dispatcher, so this dialog matches names and
    // connects through the same ones; the central may be null.
    m_bloc = makeBloc<BleRecordBloc>(printers.printerModels(),
                                     readShared<PrinterRepository>(context),
                                     printers.central());
    // Provided under this widget, so children that read BleRecordBloc find this instance.
    ProviderScope::attach(this)->provideValue(m_bloc);
    m_progress = std::make_unique<ProgressDialog>(this);
    m_tip = std::make_unique<TipDialog>(this);

    // The frame sizes itself from the host window, not from this dialog; its close mark dismisses
    // the dialog with no printer.
    m_frame = new BleDialogFrame(OverlayDialog::hostWindow(context),
                                 S::current().printer_record_manage(),
                                 [this] { dismiss(); });
    m_frame->setParent(this);
    auto *add = new ButtonPrimaryWidget(S::current().printer_add(), [this] { addDevice(); }, 120, 30, 12);
    add->setObjectName(QStringLiteral("add"));
    DialogPanel::fitButton(add, 120);
    m_frame->setFooter(add);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    // Listening starts before Init is added below, so the records that Init emits reach render.
    m_bloc->listen(this, [this](const print::BleRecordState &previous, const print::BleRecordState &current) {
        render(previous, current);
    });
    // The buttons follow the dispatcher: which row is the current printer's, and its status.
    printers.listen(this, [this](const print::PrinterManageState &previous, const print::PrinterManageState &current) {
        // Only a change of the current printer counts; other changes of the dispatcher's state
        // leave the rows alone.
        if (previous.blePrinter != current.blePrinter) {
            showRows();
        }
    });
    // A first build from the still-empty records, so the frame has its size before Init's result
    // arrives.
    showRows();
    m_bloc->add(print::record::Init{});
    return this;
}

void BleRecordDialog::render(const print::BleRecordState &previous, const print::BleRecordState &current)
{
    if (previous.records != current.records) {
        showRows();
    }
    if (previous.loadMsg != current.loadMsg || previous.errorMsg != current.errorMsg) {
        // This runs only when one of the texts changed, so an unrelated state change does not show
        // the same tip again.
        showStateMessages(*m_progress, *m_tip, current.loadMsg, current.errorMsg);
    }
    // Together, the check and the comparison close the dialog once for each new connection; a
    // state with no printer never dismisses it.
    if (current.printer && previous.printer != current.printer) {
        m_progress->dismiss();
        dismiss(*current.printer);
    }
}

void BleRecordDialog::showRows()
{
    const print::PrinterManageState &printers = read<PrinterManageBloc>(this).state();
    const S &s = S::current();
    QList<QWidget *> rows;
    // Each call rebuilds every row from scratch, and the frame disposes of the previous rows. Each
    // button lambda copies its record, so a click acts on the record as it was when the row was
    // built.
    for (const PrinterRecordEntity &record : m_bloc->state().records) {
        QList<QWidget *> buttons;
        ButtonLineWidget *connect = nullptr;
        if (isCurrentRow(printers, record)) {
            connect = new ButtonLineWidget(s.printer_disconnect(),
                                           [this] { disconnectCurrent(); },
                                           64,
                                           26,
                                           12,
                                           WidgetColors::danger());
            connect->setObjectName(QStringLiteral("disconnect"));
        } else {
            connect = new ButtonLineWidget(
                s.printer_connect(),
                [this, record] { m_bloc->add(print::record::BleConnectEvent{record}); },
                64,
                26,
                12,
                WidgetColors::primary());
            connect->setObjectName(QStringLiteral("connect"));
        }
        DialogPanel::fitButton(connect);
        buttons.append(connect);
        // With isCurrentRow this gives three cases: a connected current printer has only
        // disconnect, a dropped current printer has only connect, and every other row has connect
        // and remove.
        if (!isCurrentRecord(printers, record)) {
            auto *remove = new ButtonLineWidget(
                s.printer_delete(),
                [this, record] { m_bloc->add(print::BleRecordEvent::deletePrinter(record)); },
                64,
                26,
                12,
                WidgetColors::danger());
            remove->setObjectName(QStringLiteral("delete"));
            DialogPanel::fitButton(remove);
            buttons.append(remove);
        }
        // The row is made without a parent; setRows gives it to the frame's list.
        QWidget *row = makeBleDeviceRow(record.modelPreviewUrl, record.name, buttons, nullptr);
        row->setObjectName(QStringLiteral("record_") + record.identity);
        rows.append(row);
    }
    m_frame->setRows(rows);
}

void BleRecordDialog::disconnectCurrent()
{
    // The printer is read before dismissing; the disconnect task is started and not awaited.
    const std::optional<BlePrinter> current = read<PrinterManageBloc>(this).state().blePrinter;
    dismiss();
    if (current) {
        // The dispatcher sees the link go down and marks its printer disconnected.
        [[maybe_unused]] QCoro::Task<> ending = current->disconnect();
    }
}

void BleRecordDialog::addDevice()
{
    // The search dialog can finish after this dialog is gone, so its result is checked against a
    // guarded pointer.
    QPointer<BleRecordDialog> self(this);
    BleSearchDialog::open(this).then([self](const std::optional<BlePrinter> &printer) {
        if (!printer) {
            return;
        }
        if (self) {
            // A printer found by the search closes this dialog with that printer, the same way as
            // a connect from a row.
            self->dismiss(*printer);
        } else {
            // Nobody is left to adopt it.
            [[maybe_unused]] QCoro::Task<> ending = printer->disconnect();
        }
    });
}

void BleRecordDialog::hideEvent(QHideEvent *event)
{
    // Closed (not the window minimised): a connection still running ends up disconnected.
    if (m_bloc && !event->spontaneous()) {
        // Closing the state machine makes isClosed() true in the connect handler, which then
        // disconnects the printer instead of emitting it.
        m_bloc->close();
    }
    DialogWithTag::hideEvent(event);
}

} // namespace tessivane
