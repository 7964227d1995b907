/*
 * Opens a field's drop-down list as an overlay. show turns the stored items into names plus a
 * check against the stored selected index. showList, which other lists can call directly, builds a
 * PopupMenuPanel and wires hover shading and tap-to-report-and-dismiss. It then places the panel
 * below or above the target and scrolls the first marked row into view. The tag given to showList
 * is used for both show and dismiss, so a tap closes the same overlay it opened.
 */
#include "widget/editor_combo_box_dialog.h"

#include "widget/overlay_dialog.h"
#include "widget/popup_menu_panel.h"
#include "widget/widget_colors.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <memory>

namespace tessivane {

EditorComboBoxDialog::EditorComboBoxDialog(QString tag,
                                           int width,
                                           int selectedIndex,
                                           QList<BaseComboBoxModel> items,
                                           std::function<void(int position)> onSelected)
    : m_tag(std::move(tag))
    , m_width(width)
    , m_selectedIndex(selectedIndex)
    , m_items(std::move(items))
    , m_onSelected(std::move(onSelected))
{}

PopupMenuPanel *EditorComboBoxDialog::show(QWidget *target, Qt::Alignment alignment) const
{
    QStringList names;
    for (const BaseComboBoxModel &item : m_items) {
        names.append(item.name);
    }
    // Captured by value, so the marking check does not depend on this object staying alive.
    const int selected = m_selectedIndex;
    return showList(
        m_tag, m_width, names, [selected](int row) { return row == selected; }, m_onSelected, target,
        alignment.testFlag(Qt::AlignTop));
}

PopupMenuPanel *EditorComboBoxDialog::showList(const QString &tag,
                                               int width,
                                               const QStringList &names,
                                               std::function<bool(int row)> marked,
                                               std::function<void(int position)> onSelected,
                                               QWidget *target,
                                               bool above)
{
    auto *panel = new PopupMenuPanel(width, names, nullptr, kMaxVisibleRows);
    panel->setObjectName(QStringLiteral("editorComboBoxDialog"));
    // Shared by the look and hover callbacks: the hover callback writes the row and the look reads
    // it. A value of -1 means no row is hovered.
    auto hovered = std::make_shared<int>(-1);
    // The hovered row takes the hover colour even when it is the current one; the current one
    // keeps its accent text.
    panel->setRowLook([hovered, marked](int row) {
        // An empty marked function marks no row.
        const bool isMarked = marked && marked(row);
        QColor background = Qt::white;
        if (row == *hovered) {
            background = WidgetColors::hover();
        } else if (isMarked) {
            background = WidgetColors::selected();
        }
        return PopupMenuPanel::RowLook{background, isMarked ? WidgetColors::primary() : WidgetColors::grey()};
    });
    // The hover callback holds a QPointer rather than the raw panel, so a hover reported after the
    // panel is deleted repaints nothing.
    QPointer<PopupMenuPanel> guard(panel);
    panel->setOnHover([hovered, guard](int row) {
        *hovered = row;
        if (guard) {
            guard->refresh();
        }
    });
    panel->setOnTap([tag, onSelected](int row) {
        // The choice is reported before the list is dismissed under the same tag.
        if (onSelected) {
            onSelected(row);
        }
        OverlayDialog::dismiss(tag);
    });
    OverlayOptions options = PopupMenuPanel::dropDownBelow(target);
    // Only options with an attach target can be moved. For example, with a field 30 high and a
    // panel 170 high, the edge rises by 200 less twice the panel's shadow.
    if (above && options.attachTarget) {
        // The panel hangs from the target's lower edge: lift that edge so the visible panel
        // ends at the field's top.
        options.attachTarget->translate(0, -target->height() - panel->height() + 2 * PopupMenuPanel::kShadow);
    }
    OverlayDialog::show(tag, panel, options, target);
    // Scrolls only to the first marked row; with no marked row or no scroll area, nothing is
    // scrolled.
    for (int row = 0; row < names.size(); ++row) {
        if (marked && marked(row) && panel->scrollArea() != nullptr) {
            panel->scrollArea()->ensureWidgetVisible(panel->row(row), 0, 0);
            break;
        }
    }
    return panel;
}

} // namespace tessivane
