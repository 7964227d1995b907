#pragma once

#include "printing/printer_manage/system_printer.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace tessivane {

class ElidedText;
namespace print {
struct PrinterManageState;
}

/// The system-printer selector of the printer panel: a box with the chosen printer's name (or
/// "Please select a printer") that drops down the list of the system printers. It is hidden
/// while the system print dialog is used and a printer is chosen (the dialog picks the printer
/// then, but it starts from the chosen one). Before the printers are listed it opens nothing.
class TESSIVANE_EXPORT PrinterUsbManageWidget final : public QWidget
{
    Q_OBJECT

public:
    explicit PrinterUsbManageWidget(int width, QWidget *parent = nullptr);

    /// The tag of the drop-down list while it is open (a new one for each opening).
    const QString &listTag() const { return m_listTag; }
    QString shownText() const;

    /// Where the chosen printer stands in `printers` (by name): 0 when none is chosen, -1 when it
    /// is not among them.
    static int chosenPosition(const QList<SystemPrinter> &printers,
                              const std::optional<SystemPrinter> &chosen);

    static constexpr int kListWidth = 215;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void render(const print::PrinterManageState &state);
    void openList();

    ElidedText *m_text = nullptr;
    QString m_listTag;
};

} // namespace tessivane
