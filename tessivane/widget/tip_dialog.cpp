/*
 * Shows a one-button tip dialog whose texts live in a shared State, so they can be set before or
 * while it is open. As the content panel is built, it hands its update function back through
 * registerUpdate. The state stores that function and calls it once with the current texts, and
 * later show calls reuse it instead of opening another panel. Pressing the button dismisses the
 * overlay under the holder's own tag.
 */
#include "widget/tip_dialog.h"

#include "widget/button_primary_widget.h"
#include "widget/dialog_message.h"
#include "widget/dialog_panel.h"
#include "generated/l10n.h"
#include "widget/overlay_dialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tessivane {

namespace {

/// The open tip dialog: title, message and one button; it hands its update function to the
/// holder as soon as it is made.
class TipDialogContent final : public DialogPanel
{
public:
    TipDialogContent(std::function<void(std::function<void(const QString &, const QString &)>)> registerUpdate,
                     std::function<void()> onPressed)
        : DialogPanel(300)
    {
        setObjectName(QStringLiteral("tip_dialog"));
        addTitleRow(S::current().tip());
        m_message = new DialogMessage(300 - 40, this);
        body()->addWidget(m_message);
        QHBoxLayout *buttons = addButtonRow();
        m_button = new ButtonPrimaryWidget({}, std::move(onPressed), 80, 28, 12);
        m_button->setObjectName(QStringLiteral("operation"));
        buttons->addWidget(m_button);
        // The state keeps this update function after the panel is gone; the guard turns those
        // later calls into no-ops.
        QPointer<TipDialogContent> self(this);
        registerUpdate([self](const QString &text, const QString &operationText) {
            if (self) {
                self->m_message->setText(text);
                self->m_button->setText(operationText);
                fitButton(self->m_button, 80);
                self->adjustSize();
            }
        });
    }

private:
    DialogMessage *m_message;
    ButtonPrimaryWidget *m_button;
};

} // namespace

TipDialog::TipDialog(QWidget *context)
    : DialogHolder(context)
    , m_state(std::make_shared<State>())
{}

void TipDialog::show()
{
    if (isShowing()) {
        // While open, the stored update pushes the current texts into the existing panel, which
        // then resizes to fit.
        if (m_state->updateCallback) {
            m_state->updateCallback(m_state->text, m_state->operationText);
        }
        return;
    }
    const QString ownTag = tag();
    // A weak reference, so the panel's callback does not keep the state alive, and a state already
    // destroyed ignores the registration.
    std::weak_ptr<State> weak = m_state;
    open(new TipDialogContent(
             [weak](std::function<void(const QString &, const QString &)> update) {
                 if (auto state = weak.lock()) {
                     state->updateCallback = update;
                     update(state->text, state->operationText);
                 }
             },
             [ownTag] { OverlayDialog::dismiss(ownTag); }),
         OverlayOptions{}.maskColor);
}

} // namespace tessivane
