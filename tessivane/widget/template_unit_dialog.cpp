/*
 * Builds a two-row pop-up menu for choosing millimetres or inches, drops it down below the anchor
 * and shows it through the overlay under the dialog's tag. The row look and the tap handler share
 * one heap-held current unit, so a tap moves the highlight before the overlay is dismissed. The
 * returned future finishes with the overlay, and its result is dropped.
 */
#include "widget/template_unit_dialog.h"

#include "widget/overlay_dialog.h"
#include "widget/popup_menu_panel.h"
#include "widget/widget_colors.h"

#include <QWidget>

#include <memory>

namespace tessivane {

TemplateUnitDialog::TemplateUnitDialog(QString tag,
                                       TemplateUnit templateUnit,
                                       std::function<void(TemplateUnit)> onSelected)
    : m_tag(std::move(tag))
    , m_templateUnit(templateUnit)
    , m_onSelected(std::move(onSelected))
{}

QFuture<void> TemplateUnitDialog::show(QWidget *anchor) const
{
    const QList<TemplateUnit> units{TemplateUnit::Mm, TemplateUnit::Inch};
    auto *panel = new PopupMenuPanel(kWidth, {templateUnitText(units.at(0)), templateUnitText(units.at(1))});
    panel->setObjectName(QStringLiteral("template_unit_dialog"));
    // Shared so that both lambdas read and write the same value after show returns; it starts at
    // the unit given at construction.
    auto selected = std::make_shared<TemplateUnit>(m_templateUnit);
    panel->setRowLook([selected, units](int row) -> PopupMenuPanel::RowLook {
        if (units.at(row) == *selected) {
            return {WidgetColors::selected(), WidgetColors::primary()};
        }
        return {Qt::white, WidgetColors::grey()};
    });
    const QString tag = m_tag;
    // Captures copies of the tag and callback rather than this, so the handler does not depend on
    // the dialog object once show has returned.
    panel->setOnTap([selected, units, panel, tag, onSelected = m_onSelected](int row) {
        if (onSelected) {
            onSelected(units.at(row));
        }
        *selected = units.at(row);
        panel->refresh();
        OverlayDialog::dismiss(tag);
    });

    return OverlayDialog::show(m_tag, panel, PopupMenuPanel::dropDownBelow(anchor), anchor).then([](const std::any &) {});
}

} // namespace tessivane
