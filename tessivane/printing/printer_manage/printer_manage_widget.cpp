/*
 * Builds the printer panel: USB and Bluetooth tabs on top, then the USB chooser, the Bluetooth row
 * and the print settings. `render` turns the dispatcher's state into which tab is marked and which
 * half shows. The tabs do not mark themselves on a press; they send `ChangeConnectType`, and the
 * next state marks them. The constructor subscribes first, then renders the current state once. It
 * then asks for the print settings, enters the manage screen and requests the USB printers, in
 * that order.
 */
#include "printing/printer_manage/printer_manage_widget.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "widget/state_messages.h"
#include "printing/printer_manage/printer_ble_manage_widget.h"
#include "printing/printer_manage/printer_set_widget.h"
#include "printing/printer_manage/printer_usb_manage_widget.h"
#include "printing/printer_manage_bloc.h"
#include "generated/l10n.h"
#include "widget/progress_dialog.h"
#include "widget/tip_dialog.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace tessivane {

namespace {

// The tab height, which includes its 2-pixel underline.
constexpr int kTabHeight = 32;

} // namespace

PrinterConnectTypeWidget::PrinterConnectTypeWidget(ConnectType type, QWidget *parent)
    : QWidget(parent)
    , m_type(type)
{
    setFixedHeight(kTabHeight);
    setCursor(Qt::PointingHandCursor);
    setFont(TextStyleBuilder::instance().build(13, {.fontWeight = QFont::Medium}).font(font()));
    // Screen readers get the same text as the drawn title.
    setAccessibleName(title());
}

QString PrinterConnectTypeWidget::title() const
{
    const S &s = S::current();
    switch (m_type) {
    case ConnectType::Usb:
        return s.printer_connect_type_usb();
    case ConnectType::Ble:
        return s.printer_connect_type_ble();
    // Socket breaks out of the switch to the return below, so every path, including an unlisted
    // value, returns a title.
    case ConnectType::Socket:
        break;
    }
    return s.printer_connect_type_socket();
}

void PrinterConnectTypeWidget::setChosen(bool chosen)
{
    if (chosen != m_chosen) {
        m_chosen = chosen;
        update();
    }
}

void PrinterConnectTypeWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_chosen ? WidgetColors::primary() : WidgetColors::grey());
    // Text is centred in the area above the 2-pixel underline.
    painter.drawText(rect().adjusted(0, 0, 0, -2), Qt::AlignCenter | Qt::TextSingleLine, title());
    // The line under the tabs, thicker and blue under the chosen one.
    painter.fillRect(QRect(0, height() - 1, width(), 1), WidgetColors::border());
    // The 2-pixel accent bar covers the 1-pixel grey line beneath it.
    if (m_chosen) {
        painter.fillRect(QRect(0, height() - 2, width(), 2), WidgetColors::primary());
    }
}

void PrinterConnectTypeWidget::mousePressEvent(QMouseEvent *event)
{
    // On the press: no need to let go first.
    event->accept();
    if (event->button() == Qt::LeftButton) {
        // Only reports the choice; `render` marks the tab once the state changes.
        PrinterManageEvent(print::manage::ChangeConnectType{m_type}).send(this);
    }
}

PrinterManageWidget::PrinterManageWidget(bool isLabelPreview, int width, bool showsMessages, QWidget *parent)
    : QWidget(parent)
    , m_showsMessages(showsMessages)
{
    setObjectName(QStringLiteral("printer_manage"));
    setFixedWidth(width);
    m_progress = std::make_unique<ProgressDialog>(this);
    m_tip = std::make_unique<TipDialog>(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    m_usbTab = new PrinterConnectTypeWidget(ConnectType::Usb, this);
    m_usbTab->setObjectName(QStringLiteral("tab_usb"));
    m_bleTab = new PrinterConnectTypeWidget(ConnectType::Ble, this);
    m_bleTab->setObjectName(QStringLiteral("tab_ble"));
    tabs->addWidget(m_usbTab, 1);
    tabs->addWidget(m_bleTab, 1);
    column->addLayout(tabs);

    // The selector shows and hides itself within the USB half.
    m_usbHost = new QWidget(this);
    auto *usbLayout = new QHBoxLayout(m_usbHost);
    usbLayout->setContentsMargins(0, 0, 0, 0);
    // A panel narrower than the usual chooser (the document print settings' column) gets one of
    // its own width.
    m_usb = new PrinterUsbManageWidget(std::min(PrinterUsbManageWidget::kListWidth, width), m_usbHost);
    usbLayout->addWidget(m_usb);
    usbLayout->addStretch();
    column->addWidget(m_usbHost);
    m_ble = new PrinterBleManageWidget(this);
    column->addWidget(m_ble);
    m_set = new PrinterSetWidget(width, this);
    column->addWidget(m_set);
    column->addStretch();

    PrinterManageBloc &printers = read<PrinterManageBloc>(this);
    printers.listen(this, [this](const print::PrinterManageState &previous, const print::PrinterManageState &current) {
        render(previous, current);
    });
    // Passing the same state as both previous and current sets the tabs and visibility without
    // showing any load or error message.
    render(printers.state(), printers.state());

    // Requests are sent only after the listener is in place, so their replies reach `render`.
    PrinterManageEvent(print::manage::GetPrintSettingEvent{}).send(this);
    PrinterManageEvent::printManageEnter(isLabelPreview).send(this);
    PrinterManageEvent(print::manage::GetUsbPrinterEvent{}).send(this);
}

PrinterManageWidget::~PrinterManageWidget() = default;

PrinterConnectTypeWidget *PrinterManageWidget::tab(ConnectType type) const
{
    // Any type other than Ble, Socket included, gives the USB tab.
    return type == ConnectType::Ble ? m_bleTab : m_usbTab;
}

void PrinterManageWidget::render(const print::PrinterManageState &previous, const print::PrinterManageState &current)
{
    m_usbTab->setChosen(current.connectType == ConnectType::Usb);
    m_bleTab->setChosen(current.connectType == ConnectType::Ble);
    // `isHidden` reads the chooser's own hide flag, which hiding `m_usbHost` does not set. A host
    // hidden for the Bluetooth tab therefore still returns when USB is chosen again.
    m_usbHost->setVisible(current.connectType == ConnectType::Usb && !m_usb->isHidden());
    m_ble->setVisible(current.connectType == ConnectType::Ble);
    // Messages are shown only when enabled and when the load or error text actually changed, so a
    // state change that keeps the same message does not show it again.
    if (m_showsMessages
        && (previous.loadMsg != current.loadMsg || previous.errorMsg != current.errorMsg)) {
        showStateMessages(*m_progress, *m_tip, current.loadMsg, current.errorMsg);
    }
}

} // namespace tessivane
