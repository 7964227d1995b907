/*
 * Builds a fixed-width popup menu from the action captions and opens it as an overlay under the
 * dialog's tag. A shared hover index is written by the hover callback and read by the row-look
 * callback, and each hover triggers a repaint. Tapping a row runs its action and then dismisses
 * the overlay with the same tag.
 */
#include "widget/action_dialog.h"

#include "generated/l10n.h"
#include "widget/overlay_dialog.h"
#include "widget/popup_menu_panel.h"
#include "widget/widget_colors.h"

#include <memory>

namespace tessivane {

ActionDialog::ActionDialog(bool openRight, QList<ActionModel> actions, QString tag)
    : m_openRight(openRight)
    , m_actions(std::move(actions))
    , m_tag(std::move(tag))
{}

QFuture<void> ActionDialog::show(QPoint globalPosition, QWidget *context) const
{
    QStringList captions;
    for (const ActionModel &model : m_actions) {
        captions.append(model.name);
    }
    auto *panel = new PopupMenuPanel(kWidth, captions);
    panel->setObjectName(QStringLiteral("action_dialog"));
    // The row under the pointer, -1 when none; it lives as long as the menu.
    auto hovered = std::make_shared<int>(-1);
    const QString deleteCaption = S::current().delete_();
    // Copied so that the tap callback holds its own list and does not depend on this dialog object
    // once the menu is open.
    const QList<ActionModel> actions = m_actions;
    panel->setRowLook([hovered, captions, deleteCaption](int row) -> PopupMenuPanel::RowLook {
        if (row == *hovered) {
            return {WidgetColors::hover(), WidgetColors::primary()};
        }
        // The red colour is chosen by comparing captions with the localised delete text, so any
        // row whose caption equals it is red.
        return {Qt::white,
                captions.at(row) == deleteCaption ? WidgetColors::danger() : WidgetColors::grey()};
    });
    panel->setOnHover([hovered, panel](int row) {
        *hovered = row;
        panel->refresh();
    });
    const QString tag = m_tag;
    panel->setOnTap([actions, tag](int row) {
        if (const auto &action = actions.at(row).action) {
            action();
        }
        // Runs after the action, and also for rows without an action, so every tap on a row closes
        // the menu.
        OverlayDialog::dismiss(tag);
    });

    OverlayOptions options;
    options.clickMaskDismiss = true;
    options.maskColor = Qt::transparent;
    options.attachAlignment = m_openRight ? Qt::AlignRight : Qt::AlignHCenter;
    // 10 pixels below the pointer: to the right of it with the menu's left edge at the pointer,
    // or centred under it.
    const QPoint target = globalPosition + QPoint(0, 10);
    options.attachTarget = PopupMenuPanel::shadowCompensated(QRect(target, QSize(0, 0)),
                                                             options.attachAlignment);
    // The std::any result of the overlay is discarded, which leaves a QFuture<void>.
    return OverlayDialog::show(m_tag, panel, options, context).then([](const std::any &) {});
}

} // namespace tessivane
