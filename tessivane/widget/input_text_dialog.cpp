/*
 * Builds a panel with a title, a subtitle label and a one-line `InputTextWidget` on the caller's
 * controller. The panel is shown as an overlay under a tag made in the constructor. Cancel
 * dismisses that tag; Save reads the controller's text, calls `onSave` with it, and dismisses only
 * when the text is not empty. A new panel is built on every `show` call.
 */
#include "widget/input_text_dialog.h"

#include "common/text_style_builder.h"
#include "widget/dialog_panel.h"
#include "widget/input_text_widget.h"
#include "generated/l10n.h"
#include "widget/overlay_dialog.h"
#include "widget/text_editing_controller.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tessivane {

namespace {
constexpr int kWidth = 375;
constexpr QSize kFieldSize(333, 25);
} // namespace

InputTextDialog::InputTextDialog(TextEditingController *controller,
                                 QString hint,
                                 std::function<void(const QString &)> onSave,
                                 QString subtitle,
                                 QString title,
                                 std::function<void(const QString &)> onInputChange)
    : m_tag(OverlayDialog::newTag())
    , m_title(std::move(title))
    , m_subtitle(std::move(subtitle))
    , m_hint(std::move(hint))
    , m_controller(controller)
    , m_onInputChange(std::move(onInputChange))
    , m_onSave(std::move(onSave))
{}

QFuture<void> InputTextDialog::show(QWidget *context) const
{
    const QString tag = m_tag;
    // The third argument is half the width the field leaves free in the panel: (375 − 333) / 2 =
    // 21.
    auto *panel = new DialogPanel(kWidth, nullptr, (kWidth - kFieldSize.width()) / 2);
    panel->setObjectName(QStringLiteral("input_text_dialog"));
    panel->addTitleRow(m_title);

    auto *subtitle = new QLabel(m_subtitle, panel);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    // Plain-text format keeps a subtitle that contains a name from being read as rich-text markup.
    subtitle->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(12, {.color = WidgetColors::grey()}).applyTo(subtitle);
    panel->body()->addWidget(subtitle);

    auto *field = new InputTextWidget(false,
                                      m_hint,
                                      KeyboardType::text(),
                                      10,
                                      true,
                                      m_onInputChange,
                                      kFieldSize,
                                      m_controller,
                                      {},
                                      panel);
    field->setObjectName(QStringLiteral("field"));
    panel->body()->addWidget(field);

    // The save action captures a guarded pointer, so it reads an empty text once the controller
    // has been deleted.
    QPointer<TextEditingController> controller = m_controller;
    panel->addCancelAndAction(
        S::current().cancel(),
        [tag] { OverlayDialog::dismiss(tag); },
        S::current().save(),
        [tag, controller, onSave = m_onSave] {
            const QString text = controller ? controller->text() : QString();
            if (onSave) {
                onSave(text);
            }
            // An empty name keeps the dialog open; what to tell the user is the caller's.
            if (!text.isEmpty()) {
                OverlayDialog::dismiss(tag);
            }
        },
        QStringLiteral("save"));

    OverlayOptions options;
    // A click on the mask around the panel dismisses it as well; the other options keep their
    // defaults.
    options.clickMaskDismiss = true;
    // The overlay's `std::any` result is discarded, so the caller only gets a `QFuture<void>`.
    return OverlayDialog::show(m_tag, panel, options, context).then([](const std::any &) {});
}

} // namespace tessivane
