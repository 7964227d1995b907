#pragma once

#include "printing/printer_manage/ble_printer.h"

#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace tessivane {

class ButtonBase;
namespace print {
struct PrinterManageState;
}

/// The row shown while no Bluetooth printer has been adopted: a red dot, "Device not
/// connected" and the button that opens the scan dialog; the printer found there is adopted.
class TESSIVANE_EXPORT BlePrinterNoRecordWidget final : public QWidget
{
    Q_OBJECT

public:
    explicit BlePrinterNoRecordWidget(QWidget *parent = nullptr);
};

/// The row of the current Bluetooth printer: a dot (green only while connected) and its name,
/// then the status button (connecting: inert; connected: disconnect; disconnected: connect) and
/// the button that opens the records dialog; the printer connected there is adopted.
class TESSIVANE_EXPORT BlePrinterCurrentWidget final : public QWidget
{
    Q_OBJECT

public:
    explicit BlePrinterCurrentWidget(const BlePrinter &printer, QWidget *parent = nullptr);

    ButtonBase *statusButton() const { return m_status; }

private:
    ButtonBase *m_status = nullptr;
};

/// The Bluetooth half of the printer panel: the no-printer row until a printer is adopted, then
/// the current printer's row, made again whenever the dispatcher's printer changes.
class TESSIVANE_EXPORT PrinterBleManageWidget final : public QWidget
{
    Q_OBJECT

public:
    explicit PrinterBleManageWidget(QWidget *parent = nullptr);

    /// The row on show.
    QWidget *row() const { return m_row; }

private:
    void showRow(const std::optional<BlePrinter> &printer);

    QVBoxLayout *m_layout = nullptr;
    QWidget *m_row = nullptr;
};

/// A small round status dot: green for a connected printer, red otherwise.
class TESSIVANE_EXPORT PrinterStatusDot final : public QWidget
{
    Q_OBJECT

public:
    explicit PrinterStatusDot(bool connected, QWidget *parent = nullptr);
    bool isConnected() const { return m_connected; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_connected;
};

} // namespace tessivane
