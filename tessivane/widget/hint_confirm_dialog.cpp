/*
 * Builds a confirm panel from the stored texts and callbacks and shows it as an overlay under the
 * stored tag. Each button first dismisses that tag and then runs its callback, when one was given.
 */
#include "widget/hint_confirm_dialog.h"

#include "widget/confirm_panel.h"
#include "generated/l10n.h"
#include "widget/overlay_dialog.h"
#include "widget/widget_colors.h"

namespace tessivane {

HintConfirmDialog::HintConfirmDialog(QString tag,
                                     QString content,
                                     std::optional<QString> cancelText,
                                     std::function<void()> onCancel,
                                     std::function<void()> onConfirm)
    : m_tag(std::move(tag))
    , m_content(std::move(content))
    , m_cancelText(std::move(cancelText))
    , m_onCancel(std::move(onCancel))
    , m_onConfirm(std::move(onConfirm))
{}

QFuture<void> HintConfirmDialog::show(QWidget *context) const
{
    const QString tag = m_tag;
    // The lambdas capture copies of the tag and the callbacks, so they do not depend on this
    // dialog object after `show` returns.
    auto cancel = [tag, onCancel = m_onCancel] {
        OverlayDialog::dismiss(tag);
        if (onCancel) {
            onCancel();
        }
    };
    auto confirm = [tag, onConfirm = m_onConfirm] {
        OverlayDialog::dismiss(tag);
        if (onConfirm) {
            onConfirm();
        }
    };
    // Without a cancel text, the localised default is used; the same cancel action fills two of
    // the panel's action slots.
    auto *panel = new ConfirmPanel(m_content,
                                   m_cancelText.value_or(S::current().cancel()),
                                   S::current().confirm(),
                                   WidgetColors::primary(),
                                   cancel,
                                   cancel,
                                   confirm);
    panel->setObjectName(QStringLiteral("hint_confirm_dialog"));
    // The overlay's `std::any` result is discarded, so the caller only gets a `QFuture<void>`.
    return OverlayDialog::show(m_tag, panel, OverlayOptions{}, context).then([](const std::any &) {});
}

} // namespace tessivane
