/*
 * Shows the settings and user menu as a PortalMenuPanel in an overlay beside the navigation
 * column. show turns each ActionModel into a named row with its look; a row press either runs its
 * action and dismisses the pop-up, or, for the language row, opens a second UserCenterDialog
 * further right. The actions, tag, context and press position live in a shared Data block captured
 * by the row callback. That callback therefore keeps working after the UserCenterDialog that
 * opened it is gone.
 */
#include "feature/portal/user_center_dialog.h"

#include "common/provider.h"
#include "feature/app/app_bloc.h"
#include "feature/portal/portal_menu_panel.h"
#include "generated/l10n.h"
#include "common/router_extension.h"
#include "widget/overlay_dialog.h"

#include <QTimer>

namespace tessivane {

void showBesideNavigation(const QString &tag, QWidget *panel, QWidget *context, QPoint windowPoint)
{
    QWidget *window = context->window();
    const QPoint global = window->mapToGlobal(windowPoint);
    OverlayOptions options;
    options.clickMaskDismiss = true;
    options.backDismiss = true;
    // A transparent mask still catches clicks that dismiss the pop-up, but does not dim the
    // window.
    options.maskColor = Qt::transparent;
    // The overlay hangs the view below and to the right of the target's corner.
    options.attachTarget = QRect(global.x() - PortalMenuPanel::kShadow, global.y() - panel->height() / 2, 0, 0);
    options.attachAlignment = Qt::AlignRight;
    OverlayDialog::show(tag, panel, options, context);
}

UserCenterDialog::UserCenterDialog(QList<ActionModel> actions)
    : m_data(std::make_shared<Data>(Data{std::move(actions), OverlayDialog::newTag(), nullptr, QPoint()}))
{}

void UserCenterDialog::show(QWidget *context, QPoint globalPress, std::optional<QPoint> target)
{
    m_data->context = context;
    m_data->press = globalPress;
    const S &s = S::current();
    QStringList names;
    QList<PortalMenuPanel::RowLook> looks;
    for (const ActionModel &action : m_data->actions) {
        names.append(action.name);
        PortalMenuPanel::RowLook look;
        // Rows are recognised by comparing their names with the current language's strings, so the
        // arrow and the red colour depend on the names matching exactly.
        look.arrow = action.name == s.switch_language();
        if (action.name == s.logout()) {
            look.idleName = QColor(0xFFF73E3Eu);
        }
        looks.append(look);
    }
    // The callback holds its own copy of the shared pointer, which keeps Data alive as long as the
    // panel does.
    std::shared_ptr<Data> data = m_data;
    auto *panel = new PortalMenuPanel(names, looks, [data](int row) {
        const ActionModel action = data->actions.at(row);
        if (action.name == S::current().switch_language()) {
            // A temporary dialog is pointed at the same Data, so changeLanguage sees the context
            // and press stored by show; this pop-up is not dismissed.
            UserCenterDialog self(data->actions);
            self.m_data = data;
            self.changeLanguage();
            return;
        }
        if (action.action) {
            action.action();
        }
        OverlayDialog::dismiss(data->tag);
    });
    const QPoint press = context->window()->mapFromGlobal(globalPress);
    showBesideNavigation(m_data->tag, panel, context, target.value_or(QPoint(150, press.y())));
}

void UserCenterDialog::changeLanguage()
{
    // If the window is already gone, no sub-menu opens.
    const QPointer<QWidget> context = m_data->context;
    if (!context) {
        return;
    }
    const QString openerTag = m_data->tag;
    // openerTag is the tag of the menu that opened the sub-menu, so a language choice closes that
    // first menu.
    const auto choose = [context, openerTag](const QString &code) {
        return [context, openerTag, code] {
            if (!context) {
                return;
            }
            read<AppBloc>(context).add(app::AppEvent::localeChange(intl::Locale(code)));
            OverlayDialog::dismiss(openerTag);
            // The timer is bound to context, and the lambda checks it again through the QPointer,
            // so the rebuild is skipped if the window has gone in the meantime.
            QTimer::singleShot(kRebuildDelayMs, context, [context] {
                RouterExtension::pushReplacement(context);
            });
        };
    };
    const S &s = S::current();
    UserCenterDialog languages({ActionModel{s.zh(), choose(QStringLiteral("zh"))},
                                ActionModel{s.en(), choose(QStringLiteral("en"))}});
    const QPoint press = context->window()->mapFromGlobal(m_data->press);
    languages.show(context, m_data->press, QPoint(265, press.y()));
}

} // namespace tessivane
