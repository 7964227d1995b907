#pragma once

#include "model/enums/print_enums.h"
#include "model/data/print_set_model.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace tessivane {

class PrinterBleManageWidget;
class PrinterSetWidget;
class PrinterUsbManageWidget;
class ProgressDialog;
class TipDialog;
namespace print {
struct PrinterManageState;
}

/// One tab of the printer panel: the title of its connection type, blue while it is the chosen
/// type; pressing it chooses the type.
class TESSIVANE_EXPORT PrinterConnectTypeWidget final : public QWidget
{
    Q_OBJECT

public:
    PrinterConnectTypeWidget(ConnectType type, QWidget *parent = nullptr);

    ConnectType type() const { return m_type; }
    bool isChosen() const { return m_chosen; }
    void setChosen(bool chosen);
    QString title() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    ConnectType m_type;
    bool m_chosen = false;
};

/// The printer panel of the print preview and of document printing: the USB and Bluetooth tabs,
/// under them the system-printer selector or the Bluetooth printer's row, then the print
/// options. Every value comes from the app-wide print dispatcher and every choice goes to it.
/// When it starts it has the dispatcher load the stored settings (one copy), note whether it
/// sits in a label preview and list the system printers.
class TESSIVANE_EXPORT PrinterManageWidget final : public QWidget
{
    Q_OBJECT

public:
    /// `showsMessages`: the panel shows the dispatcher's progress and error texts itself; a
    /// screen that shows them already passes false, so no text shows twice.
    PrinterManageWidget(bool isLabelPreview, int width, bool showsMessages = true, QWidget *parent = nullptr);
    ~PrinterManageWidget() override;

    PrinterConnectTypeWidget *tab(ConnectType type) const;
    PrinterUsbManageWidget *usbManage() const { return m_usb; }
    PrinterBleManageWidget *bleManage() const { return m_ble; }
    PrinterSetWidget *printSet() const { return m_set; }

private:
    void render(const print::PrinterManageState &previous, const print::PrinterManageState &current);

    bool m_showsMessages;
    PrinterConnectTypeWidget *m_usbTab = nullptr;
    PrinterConnectTypeWidget *m_bleTab = nullptr;
    QWidget *m_usbHost = nullptr;
    PrinterUsbManageWidget *m_usb = nullptr;
    PrinterBleManageWidget *m_ble = nullptr;
    PrinterSetWidget *m_set = nullptr;
    std::unique_ptr<ProgressDialog> m_progress;
    std::unique_ptr<TipDialog> m_tip;
};

} // namespace tessivane
