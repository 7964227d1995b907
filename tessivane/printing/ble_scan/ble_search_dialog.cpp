/*
 * Builds its own BleScanBloc from the PrinterManageBloc found through `context`, provides it to
 * its children, and lays out a frame whose title row holds a busy arc and a refresh icon. Each
 * state change of the bloc goes to render, which swaps those two, sets the no-adapter notice,
 * rebuilds the device rows when the list changed, shows progress and error messages, and closes
 * the dialog with a newly connected printer. A row's connect button goes through connect, which
 * reuses the printer already in use rather than opening a second link. Closing by the close mark
 * or by a non-spontaneous hide closes the bloc first.
 */
#include "printing/ble_scan/ble_search_dialog.h"

#include "common/provider.h"
#include "widget/state_messages.h"
#include "printing/ble_scan/ble_dialog_frame.h"
#include "printing/ble_scan/ble_scan_bloc.h"
#include "printing/printer_manage_bloc.h"
#include "generated/l10n.h"
#include "widget/busy_arc.h"
#include "widget/button_line_widget.h"
#include "widget/overlay_dialog.h"
#include "widget/progress_dialog.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/tip_dialog.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QHideEvent>

namespace tessivane {

BleSearchDialog::BleSearchDialog(QString tag)
    : DialogWithTag(std::move(tag))
{
    setObjectName(QStringLiteral("ble_search_dialog"));
    setAttribute(Qt::WA_TranslucentBackground);
}

BleSearchDialog::~BleSearchDialog() = default;

QFuture<std::optional<BlePrinter>> BleSearchDialog::open(QWidget *context)
{
    // The future completes when the dialog closes, with the connected printer or with none.
    return (new BleSearchDialog(OverlayDialog::newTag()))->show(context);
}

BleScanBloc &BleSearchDialog::bloc() const
{
    return *m_bloc;
}

QWidget *BleSearchDialog::dialog(QWidget *context)
{
    const PrinterManageBloc &printers = read<PrinterManageBloc>(context);
    m_bloc = makeBloc<BleScanBloc>(printers.printerModels(), printers.central());
    // The bloc is provided on this widget so that its children can read it.
    ProviderScope::attach(this)->provideValue(m_bloc);
    m_progress = std::make_unique<ProgressDialog>(this);
    m_tip = std::make_unique<TipDialog>(this);

    m_frame = new BleDialogFrame(OverlayDialog::hostWindow(context),
                                 S::current().printer_discover(),
                                 [this] {
                                     // The scan stops before the dialog goes.
                                     m_bloc->close();
                                     dismiss();
                                 });
    m_frame->setParent(this);
    m_scanning = new BusyArc(14, WidgetColors::primary(), WidgetColors::border(), 2, m_frame);
    m_scanning->setObjectName(QStringLiteral("scanning"));
    m_refresh = new SvgIcon(QStringLiteral("refresh.svg"), QSize(16, 16), m_frame);
    m_refresh->setObjectName(QStringLiteral("refresh"));
    onTap(m_refresh, [this] { m_bloc->add(print::scan::StartScan{}); });
    // Positions 1 and 2 put the arc and the refresh icon next to each other; render makes only one
    // of them visible at a time.
    m_frame->titleRow()->insertWidget(1, m_scanning, 0, Qt::AlignVCenter);
    m_frame->titleRow()->insertWidget(2, m_refresh, 0, Qt::AlignVCenter);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    // The listener is attached before Init is added, so that no state the bloc emits for Init is
    // missed.
    m_bloc->listen(this, [this](const print::BleScanState &previous, const print::BleScanState &current) {
        render(previous, current);
    });
    // Passing the same state as both previous and current sets the arc, the icon and the notice,
    // but skips every part guarded by a comparison, so the rows are drawn explicitly on the next
    // line.
    render(m_bloc->state(), m_bloc->state());
    showRows(m_bloc->state());
    m_bloc->add(print::scan::Init{});
    return this;
}

void BleSearchDialog::render(const print::BleScanState &previous, const print::BleScanState &current)
{
    m_scanning->setVisible(current.scanning);
    m_refresh->setVisible(!current.scanning);
    m_frame->setNotice(current.noAdapter ? S::current().printer_no_adapter() : QString());
    // The rows are rebuilt as a whole, and each button holds its own copy of its result.
    if (previous.bleScanResults != current.bleScanResults) {
        showRows(current);
    }
    if (previous.loadMsg != current.loadMsg || previous.errorMsg != current.errorMsg) {
        showStateMessages(*m_progress, *m_tip, current.loadMsg, current.errorMsg);
    }
    // This runs only when the printer changes, so a later state carrying the same printer does not
    // dismiss the dialog a second time.
    if (current.printer && previous.printer != current.printer) {
        m_progress->dismiss();
        dismiss(*current.printer);
    }
}

void BleSearchDialog::showRows(const print::BleScanState &state)
{
    QList<QWidget *> rows;
    for (const print::BleScanResult &result : state.bleScanResults) {
        auto *button = new ButtonLineWidget(S::current().printer_connect(),
                                            [this, result] { connect(result); },
                                            64,
                                            26,
                                            12,
                                            WidgetColors::primary());
        button->setObjectName(QStringLiteral("connect"));
        DialogPanel::fitButton(button);
        QWidget *row = makeBleDeviceRow(result.previewImageUrl,
                                        result.scanResult.name,
                                        {button},
                                        nullptr);
        // Each row is named "device_" followed by the device's remote id.
        row->setObjectName(QStringLiteral("device_") + result.scanResult.remoteId);
        rows.append(row);
    }
    m_frame->setRows(rows);
}

void BleSearchDialog::connect(const print::BleScanResult &result)
{
    // The printer in use already: no second link to it.
    const std::optional<BlePrinter> &current = read<PrinterManageBloc>(this).state().blePrinter;
    // A printer that is the same but disconnected falls through and is connected again through the
    // bloc.
    if (current && current->isSamePrinter(result.scanResult)
        && current->status() != PrinterConnectStatus::Disconnected) {
        dismiss(*current);
        return;
    }
    m_bloc->add(print::scan::BleConnectEvent{result});
}

void BleSearchDialog::hideEvent(QHideEvent *event)
{
    // Closed (not the window minimised): the scan stops now, and a connection still running
    // ends up disconnected.
    if (m_bloc && !event->spontaneous()) {
        m_bloc->close();
    }
    DialogWithTag::hideEvent(event);
}

} // namespace tessivane
