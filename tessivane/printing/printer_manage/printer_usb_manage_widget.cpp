/*
 * Draws the system-printer selector box and opens the printer list from it. render runs once at
 * construction and then on every PrinterManageBloc state change, setting the text, its colour and
 * the box's visibility. A left-button release inside the box runs openList, which copies the
 * listed printers from the state into a PrinterUsbComboBoxDialog; the dialog's selection goes back
 * to the bloc as a UsbPrinterChangeEvent.
 */
#include "printing/printer_manage/printer_usb_manage_widget.h"

#include "common/provider.h"
#include "printing/printer_manage/printer_usb_combo_box_dialog.h"
#include "printing/printer_manage_bloc.h"
#include "generated/l10n.h"
#include "widget/elided_text.h"
#include "widget/field_box.h"
#include "widget/overlay_dialog.h"
#include "widget/svg_icon.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace tessivane {

PrinterUsbManageWidget::PrinterUsbManageWidget(int width, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("usb_manage"));
    setFixedSize(width, 30);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    // The text gets stretch factor 1, so the elided name takes the row's spare width while the
    // arrow keeps its 8 pixels.
    m_text = new ElidedText(QString(), TextStyleBuilder::instance().build(12), this);
    m_text->setObjectName(QStringLiteral("printer"));
    row->addWidget(m_text, 1);
    row->addWidget(new SvgIcon(QStringLiteral("arrow_solid_down.svg"), QSize(8, 8), this), 0, Qt::AlignVCenter);

    PrinterManageBloc &printers = read<PrinterManageBloc>(this);
    printers.listen(this, [this](const print::PrinterManageState &, const print::PrinterManageState &current) {
        render(current);
    });
    render(printers.state());
}

QString PrinterUsbManageWidget::shownText() const
{
    return m_text->text();
}

// With printers A, B and C and B chosen, the result is 1. With nothing chosen it is 0, so the
// first row is highlighted. A chosen printer missing from the list gives -1, which matches no row.
int PrinterUsbManageWidget::chosenPosition(const QList<SystemPrinter> &printers,
                                           const std::optional<SystemPrinter> &chosen)
{
    if (!chosen) {
        return 0;
    }
    for (int i = 0; i < printers.size(); ++i) {
        if (printers.at(i).name == chosen->name) {
            return i;
        }
    }
    return -1;
}

void PrinterUsbManageWidget::render(const print::PrinterManageState &state)
{
    // Hidden only when both hold: the system dialog is in use and a printer is chosen. With no
    // printer chosen, the box stays so one can be picked.
    setVisible(!(state.useSystemPrint && state.usbPrinter));
    const S &s = S::current();
    const bool chosen = state.usbPrinter.has_value();
    m_text->setText(chosen ? state.usbPrinter->name : s.print_select_printer());
    // The hint reads as a hint.
    m_text->setColor(chosen ? WidgetColors::text() : WidgetColors::hint());
}

void PrinterUsbManageWidget::openList()
{
    const print::PrinterManageState &state = read<PrinterManageBloc>(this).state();
    // Until GetUsbPrinterEvent has filled usbPrinterList, a tap does nothing; an empty list that
    // has been loaded still opens.
    if (!state.usbPrinterList) {
        return;
    }
    // The list is copied so the selection callback checks positions against the same printers the
    // rows show, even if the state's list changes while the list is open.
    const QList<SystemPrinter> printers = *state.usbPrinterList;
    m_listTag = OverlayDialog::newTag();
    // The QPointer lets the callback tell whether this widget still exists when a row is tapped.
    // The event is sent only then, and only for an index inside the copied list.
    QPointer<PrinterUsbManageWidget> self(this);
    PrinterUsbComboBoxDialog(m_listTag,
                             kListWidth,
                             chosenPosition(printers, state.usbPrinter),
                             printers,
                             [self, printers](int position) {
                                 if (self && position >= 0 && position < printers.size()) {
                                     PrinterManageEvent(print::manage::UsbPrinterChangeEvent{printers.at(position)}).send(self);
                                 }
                             })
        .show(this);
}

void PrinterUsbManageWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    FieldBox::paintFrame(painter, rect(), false, false);
}

void PrinterUsbManageWidget::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press makes this widget the receiver of the matching release, where the list
    // opens.
    event->accept();
}

void PrinterUsbManageWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Opening on release, and only with the pointer still inside, lets a press dragged out of the
    // box cancel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        openList();
    }
}

} // namespace tessivane
