#pragma once

#include "printing/printer_manage/system_printer.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace tessivane {

class PopupMenuPanel;

/// The drop-down list of system printers under the printer selector: one row 30 high per
/// printer with its name, at most five rows tall (then it scrolls), the row under the pointer
/// shaded and the chosen one highlighted in the accent colour. Tapping a row reports its
/// position and closes the list; a click beside it closes it too.
class TESSIVANE_EXPORT PrinterUsbComboBoxDialog
{
public:
    PrinterUsbComboBoxDialog(QString tag,
                             int width,
                             int chosenPosition,
                             QList<SystemPrinter> printers,
                             std::function<void(int position)> onSelect);

    /// Opens the list below `anchor` (the selector); returns the panel shown.
    PopupMenuPanel *show(QWidget *anchor) const;

    static constexpr int kMaxVisibleRows = 5;

private:
    QString m_tag;
    int m_width;
    int m_chosenPosition;
    QList<SystemPrinter> m_printers;
    std::function<void(int)> m_onSelect;
};

} // namespace tessivane
