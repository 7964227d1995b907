#pragma once

#include "printing/ble_scan/ble_scan_state.h"
#include "printing/printer_manage/ble_printer.h"
#include "widget/dialog_with_tag.h"

#include <QFuture>

#include <memory>
#include <optional>

namespace tessivane {

class BleDialogFrame;
class BleScanBloc;
class BusyArc;
class ProgressDialog;
class SvgIcon;
class TipDialog;

/// The dialog that finds Bluetooth printers nearby and connects one: it scans while it is open
/// (as soon as the adapter is on), lists each named device once with its model's picture, and
/// closes with the printer the user connected, or with none from its close mark. Its state
/// machine is its own, made from the print dispatcher's model catalogue and Bluetooth central,
/// and ends with it.
class TESSIVANE_EXPORT BleSearchDialog final : public DialogWithTag<BlePrinter>
{
    Q_OBJECT

public:
    explicit BleSearchDialog(QString tag);
    ~BleSearchDialog() override;

    /// Opens a new scan dialog over the window of `context`; completes when it closes.
    static QFuture<std::optional<BlePrinter>> open(QWidget *context);

    QWidget *dialog(QWidget *context) override;

    BleScanBloc &bloc() const;
    BleDialogFrame *frame() const { return m_frame; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void render(const print::BleScanState &previous, const print::BleScanState &current);
    void showRows(const print::BleScanState &state);
    void connect(const print::BleScanResult &result);

    std::shared_ptr<BleScanBloc> m_bloc;
    BleDialogFrame *m_frame = nullptr;
    BusyArc *m_scanning = nullptr;
    SvgIcon *m_refresh = nullptr;
    std::unique_ptr<ProgressDialog> m_progress;
    std::unique_ptr<TipDialog> m_tip;
};

} // namespace tessivane
