/*
 * Builds the help pop-up: the action names become the rows of a PortalMenuPanel, and pressing a
 * row runs that action, if it has one, then dismisses the pop-up by its tag.
 */
#include "feature/portal/help_center_dialog.h"

#include "feature/portal/portal_menu_panel.h"
#include "feature/portal/user_center_dialog.h"
#include "widget/overlay_dialog.h"

#include <QWidget>

namespace tessivane {

HelpCenterDialog::HelpCenterDialog(QList<ActionModel> actions)
    : m_actions(std::move(actions))
    , m_tag(OverlayDialog::newTag())
{}

void HelpCenterDialog::show(QPoint globalPress, QWidget *context) const
{
    QStringList names;
    for (const ActionModel &action : m_actions) {
        names.append(action.name);
    }
    // Copied into the row callback, so the callback does not depend on this object, which need not
    // outlive show.
    const QList<ActionModel> actions = m_actions;
    const QString tag = m_tag;
    auto *panel = new PortalMenuPanel(names, {}, [actions, tag](int row) {
        const std::function<void()> action = actions.at(row).action;
        if (action) {
            action();
        }
        OverlayDialog::dismiss(tag);
    });
    // Only the vertical position of the press is used; the horizontal position is fixed at 150 in
    // window coordinates.
    const QPoint press = context->window()->mapFromGlobal(globalPress);
    showBesideNavigation(m_tag, panel, context, QPoint(150, press.y()));
}

} // namespace tessivane
