/*
 * Builds the drop-down of system-printer names as a PopupMenuPanel, shown through OverlayDialog
 * under an anchor widget. The object only holds its arguments, and show makes a new panel on each
 * call. Rows are coloured by a look callback that reads shared hover state, and a tap closes the
 * overlay by its tag before reporting the tapped row.
 */
#include "printing/printer_manage/printer_usb_combo_box_dialog.h"

#include "widget/overlay_dialog.h"
#include "widget/popup_menu_panel.h"
#include "widget/widget_colors.h"

#include <QPointer>
#include <QScrollArea>

#include <memory>

namespace tessivane {

PrinterUsbComboBoxDialog::PrinterUsbComboBoxDialog(QString tag,
                                                   int width,
                                                   int chosenPosition,
                                                   QList<SystemPrinter> printers,
                                                   std::function<void(int position)> onSelect)
    : m_tag(std::move(tag))
    , m_width(width)
    , m_chosenPosition(chosenPosition)
    , m_printers(std::move(printers))
    , m_onSelect(std::move(onSelect))
{}

PopupMenuPanel *PrinterUsbComboBoxDialog::show(QWidget *anchor) const
{
    QStringList names;
    for (const SystemPrinter &printer : m_printers) {
        names.append(printer.name);
    }
    auto *panel = new PopupMenuPanel(m_width, names, nullptr, kMaxVisibleRows);
    panel->setObjectName(QStringLiteral("usb_printer_list"));
    // The hovered row lives in a shared int so that the look and hover callbacks, which outlive
    // this call, read and write one value; -1 means no row is hovered.
    auto hovered = std::make_shared<int>(-1);
    const int chosen = m_chosenPosition;
    panel->setRowLook([hovered, chosen](int row) {
        if (row == chosen) {
            return PopupMenuPanel::RowLook{WidgetColors::selected(), WidgetColors::primary()};
        }
        return PopupMenuPanel::RowLook{row == *hovered ? WidgetColors::hover() : QColor(Qt::white),
                                       WidgetColors::grey()};
    });
    // The hover callback holds a QPointer instead of the raw panel, so a hover report after the
    // panel is gone refreshes nothing.
    QPointer<PopupMenuPanel> guard(panel);
    panel->setOnHover([hovered, guard](int row) {
        *hovered = row;
        if (guard) {
            guard->refresh();
        }
    });
    panel->setOnTap([tag = m_tag, onSelect = m_onSelect](int row) {
        // The overlay is dismissed before onSelect runs, so the callback already finds the list
        // closed.
        OverlayDialog::dismiss(tag);
        if (onSelect) {
            onSelect(row);
        }
    });
    OverlayDialog::show(m_tag, panel, PopupMenuPanel::dropDownBelow(anchor), anchor);
    // The chosen row in view.
    if (QWidget *row = panel->row(chosen); row != nullptr && panel->scrollArea() != nullptr) {
        panel->scrollArea()->ensureWidgetVisible(row, 0, 0);
    }
    return panel;
}

} // namespace tessivane
