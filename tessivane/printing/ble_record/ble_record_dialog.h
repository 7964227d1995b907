#pragma once

#include "printing/ble_record/ble_record_state.h"
#include "printing/printer_manage/ble_printer.h"
#include "widget/dialog_with_tag.h"

#include <QFuture>

#include <memory>
#include <optional>

namespace tessivane {

class BleDialogFrame;
class BleRecordBloc;
class ProgressDialog;
class TipDialog;
namespace print {
struct PrinterManageState;
}

/// The device-management dialog: every printer the user adopted, with its model's picture, to
/// connect again or remove; the current printer's row disconnects it instead and cannot be
/// removed; "Add device" leads to the scan dialog. It closes with the printer connected here or
/// there, or with none. Its state machine is its own and ends with it.
class TESSIVANE_EXPORT BleRecordDialog final : public DialogWithTag<BlePrinter>
{
    Q_OBJECT

public:
    explicit BleRecordDialog(QString tag);
    ~BleRecordDialog() override;

    /// Opens a new records dialog over the window of `context`; completes when it closes.
    static QFuture<std::optional<BlePrinter>> open(QWidget *context);

    QWidget *dialog(QWidget *context) override;

    BleRecordBloc &bloc() const;
    BleDialogFrame *frame() const { return m_frame; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void render(const print::BleRecordState &previous, const print::BleRecordState &current);
    void showRows();
    void addDevice();
    void disconnectCurrent();

    std::shared_ptr<BleRecordBloc> m_bloc;
    BleDialogFrame *m_frame = nullptr;
    std::unique_ptr<ProgressDialog> m_progress;
    std::unique_ptr<TipDialog> m_tip;
};

} // namespace tessivane
