/*
 * Shows a ConfirmPanel with cancel and danger-coloured delete buttons as an overlay dialog
 * registered under the stored tag. Its buttons close the dialog by that tag.
 */
#include "widget/label_delete_dialog.h"

#include "widget/confirm_panel.h"
#include "generated/l10n.h"
#include "widget/overlay_dialog.h"
#include "widget/widget_colors.h"

namespace tessivane {

LabelDeleteDialog::LabelDeleteDialog(QString tag, QString content, std::function<void()> onDelete)
    : m_tag(std::move(tag))
    , m_content(std::move(content))
    , m_onDelete(std::move(onDelete))
{}

QFuture<void> LabelDeleteDialog::show(QWidget *context) const
{
    // The lambdas capture copies of the tag and the callback, never this, so they stay valid after
    // the LabelDeleteDialog object is gone.
    const QString tag = m_tag;
    auto dismissOnly = [tag] { OverlayDialog::dismiss(tag); };
    auto remove = [tag, onDelete = m_onDelete] {
        // The dialog is dismissed before onDelete runs.
        OverlayDialog::dismiss(tag);
        if (onDelete) {
            onDelete();
        }
    };
    // dismissOnly fills two of the panel's callbacks, so both of them close the dialog without
    // deleting anything.
    auto *panel = new ConfirmPanel(m_content,
                                   S::current().cancel(),
                                   S::current().delete_(),
                                   WidgetColors::danger(),
                                   dismissOnly,
                                   dismissOnly,
                                   remove);
    panel->setObjectName(QStringLiteral("label_delete_dialog"));
    // The then step drops the std::any result so that the caller gets a QFuture<void>.
    return OverlayDialog::show(m_tag, panel, OverlayOptions{}, context).then([](const std::any &) {});
}

} // namespace tessivane
