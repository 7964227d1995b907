/*
 * Builds the Bluetooth part of the printer panel. `PrinterBleManageWidget` listens to the
 * dispatcher and keeps a single row, replacing it whenever the state's printer changes:
 * `BlePrinterNoRecordWidget` when there is none, otherwise `BlePrinterCurrentWidget` with a status
 * dot, the name and one button per status. The scan and records dialogs both end through
 * `adoptWhenChosen`. It sends the chosen printer to the dispatcher, or disconnects it when the
 * panel is already gone. The buttons only send Connect and Disconnect events; they never act on
 * the printer themselves.
 */
#include "printing/printer_manage/printer_ble_manage_widget.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "printing/ble_record/ble_record_dialog.h"
#include "printing/ble_scan/ble_search_dialog.h"
#include "printing/printer_manage_bloc.h"
#include "generated/l10n.h"
#include "widget/button_line_widget.h"
#include "widget/button_primary_widget.h"
#include "widget/dialog_panel.h"
#include "widget/elided_text.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/toast_holder.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <zuno_protocol_communicator_ble/central/ble_central.h>

namespace tessivane {

namespace {

QColor connectedGreen()
{
    // An opaque ARGB value: QColor reads the top byte as alpha.
    return QColor(0xFF2BA471u);
}

/// Adopts the printer a printer dialog closed with (none: nothing happens).
void adoptWhenChosen(QWidget *context, QFuture<std::optional<BlePrinter>> chosen)
{
    // The guard becomes null when the widget is destroyed. The continuation runs only after the
    // dialog closes, possibly after the panel is gone.
    QPointer<QWidget> self(context);
    // An empty result means the dialog closed without a connected printer.
    chosen.then([self](const std::optional<BlePrinter> &printer) {
        if (!printer) {
            return;
        }
        if (self) {
            // Hands the connected printer to the dispatcher as an `AddConnectedPrinter` event.
            PrinterManageEvent(print::manage::AddConnectedPrinter{*printer}).send(self);
        } else {
            // The panel went while the dialog was open: nobody adopts the printer.
            [[maybe_unused]] QCoro::Task<> ending = printer->disconnect();
        }
    });
}

} // namespace

PrinterStatusDot::PrinterStatusDot(bool connected, QWidget *parent)
    : QWidget(parent)
    , m_connected(connected)
{
    setObjectName(QStringLiteral("dot"));
    // Fixed at 8 by 8, so the layout never stretches the dot.
    setFixedSize(8, 8);
}

void PrinterStatusDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_connected ? connectedGreen() : WidgetColors::danger());
    // Pulled in by half a pixel so the antialiased edge stays inside the widget's rectangle.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

BlePrinterNoRecordWidget::BlePrinterNoRecordWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("no_printer"));
    const S &s = S::current();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new PrinterStatusDot(false, this), 0, Qt::AlignVCenter);
    auto *text = new QLabel(s.printer_not_connect(), this);
    text->setObjectName(QStringLiteral("not_connected"));
    text->setTextFormat(Qt::PlainText);
    // The hint colour, at 12 pixels.
    TextStyleBuilder::instance().build(12, {.color = WidgetColors::hint()}).applyTo(text);
    // A narrow panel (document printing's) wraps the text rather than cutting it.
    text->setWordWrap(true);
    row->addWidget(text, 1);
    // Used only by the refresh icon. The search button opens the dialog without this adapter
    // check.
    const auto searchForPrinters = [this] {
        const std::shared_ptr<zuno::ble::BleCentral> &central = read<PrinterManageBloc>(this).central();
        // Both a missing central and an adapter in any state other than On end here with a warning
        // instead of a dialog.
        if (!central || central->adapterState() != zuno::ble::BleAdapterState::On) {
            // Nothing could be found: the search dialog would say the same, and not at once.
            ToastHolder::warn(S::current().printer_no_adapter(), this);
            return;
        }
        adoptWhenChosen(this, BleSearchDialog::open(this));
    };
    // Looks again: says at once when there is no adapter to look with.
    auto *refresh = new SvgIcon(QStringLiteral("refresh.svg"), QSize(14, 14), this);
    refresh->setObjectName(QStringLiteral("refresh"));
    refresh->setCursor(Qt::PointingHandCursor);
    onTap(refresh, searchForPrinters);
    row->addWidget(refresh, 0, Qt::AlignVCenter);
    auto *search = new ButtonPrimaryWidget(s.printer_search(),
                                           [this] { adoptWhenChosen(this, BleSearchDialog::open(this)); },
                                           72,
                                           26,
                                           12);
    search->setObjectName(QStringLiteral("search"));
    DialogPanel::fitButton(search, 72);
    row->addWidget(search);
}

BlePrinterCurrentWidget::BlePrinterCurrentWidget(const BlePrinter &printer, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("current_printer"));
    const S &s = S::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *first = new QHBoxLayout;
    first->setSpacing(6);
    // Only Connected turns the dot green; a printer still connecting shows red.
    const bool connected = printer.status() == PrinterConnectStatus::Connected;
    first->addWidget(new PrinterStatusDot(connected, this), 0, Qt::AlignVCenter);
    auto *name = new ElidedText(printer.name(),
                                TextStyleBuilder::instance().build(13, {.color = WidgetColors::text(), .fontWeight = QFont::Medium}),
                                this);
    name->setObjectName(QStringLiteral("name"));
    first->addWidget(name, 1);
    column->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setSpacing(8);
    // Each of the three statuses gets its own button. Connecting gets an empty action, so its
    // button shows but does nothing.
    switch (printer.status()) {
    case PrinterConnectStatus::Connecting:
        m_status = new ButtonLineWidget(s.printer_connecting(), {}, 72, 26, 12, WidgetColors::hint());
        break;
    case PrinterConnectStatus::Connected:
        m_status = new ButtonPrimaryWidget(
            s.printer_disconnect(),
            [this] { PrinterManageEvent(print::manage::Disconnect{}).send(this); },
            72,
            26,
            12,
            true,
            WidgetColors::danger());
        break;
    case PrinterConnectStatus::Disconnected:
        m_status = new ButtonLineWidget(
            s.printer_connect(),
            [this] { PrinterManageEvent(print::manage::Connect{}).send(this); },
            72,
            26,
            12);
        break;
    }
    m_status->setObjectName(QStringLiteral("status"));
    DialogPanel::fitButton(m_status, 72);
    second->addWidget(m_status);
    second->addStretch();
    // The records dialog's printer is adopted the same way as the scan dialog's.
    auto *manage = new ButtonLineWidget(s.printer_record_manage(),
                                        [this] { adoptWhenChosen(this, BleRecordDialog::open(this)); },
                                        72,
                                        26,
                                        12,
                                        WidgetColors::primary());
    manage->setObjectName(QStringLiteral("manage"));
    DialogPanel::fitButton(manage, 72);
    second->addWidget(manage);
    column->addLayout(second);
}

PrinterBleManageWidget::PrinterBleManageWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ble_manage"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    PrinterManageBloc &printers = read<PrinterManageBloc>(this);
    // The listener is registered with this widget as its context.
    printers.listen(this, [this](const print::PrinterManageState &previous, const print::PrinterManageState &current) {
        // Every status change makes a new printer object.
        if (previous.blePrinter != current.blePrinter) {
            // `BlePrinter`'s `==` compares every member, so any change to status, engine, model or
            // record rebuilds the row, not only a status change.
            showRow(current.blePrinter);
        }
    });
    // The listener only reports changes, so the first row is built from the state as it is now.
    showRow(printers.state().blePrinter);
}

void PrinterBleManageWidget::showRow(const std::optional<BlePrinter> &printer)
{
    if (m_row != nullptr) {
        // Hidden now so it leaves the view at once. `deleteLater` keeps it alive until control
        // returns to the event loop, so a handler still running in the old row is not cut short.
        m_row->hide();
        m_row->deleteLater();
    }
    // The casts give both branches of the conditional the same type.
    m_row = printer ? static_cast<QWidget *>(new BlePrinterCurrentWidget(*printer, this))
                    : static_cast<QWidget *>(new BlePrinterNoRecordWidget(this));
    m_layout->addWidget(m_row);
}

} // namespace tessivane
