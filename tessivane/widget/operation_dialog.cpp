/*
 * Builds the panel of OperationDialog and wires it to the dialog's shared State. show() either
 * opens a new OperationDialogContent or, when one is already showing, pushes the current texts
 * through the update function that the content registered. The content hands that function to the
 * state while it is built, and the state calls it at once, so a new panel starts with the current
 * texts instead of empty captions. Button presses and updates reach the state only through a weak
 * pointer, so once the OperationDialog is destroyed a press only closes the dialog.
 */
#include "widget/operation_dialog.h"

#include "widget/button_line_widget.h"
#include "widget/button_primary_widget.h"
#include "widget/dialog_message.h"
#include "widget/dialog_panel.h"
#include "generated/l10n.h"
#include "widget/overlay_dialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tessivane {

namespace {

using Update = std::function<void(const QString &, const QString &, const QString &)>;

class OperationDialogContent final : public DialogPanel
{
public:
    OperationDialogContent(std::function<void(Update)> registerUpdate,
                           std::function<void()> onLeft,
                           std::function<void()> onRight)
        : DialogPanel(526)
    {
        setObjectName(QStringLiteral("operation_dialog"));
        addTitleRow(S::current().tip());
        m_message = new DialogMessage(526 - 40, this);
        body()->addWidget(m_message);
        QHBoxLayout *buttons = addButtonRow();
        m_left = new ButtonLineWidget({}, std::move(onLeft), 80, 28, 12);
        m_left->setObjectName(QStringLiteral("left"));
        m_right = new ButtonPrimaryWidget({}, std::move(onRight), 80, 28, 12);
        m_right->setObjectName(QStringLiteral("right"));
        buttons->addWidget(m_left);
        buttons->addWidget(m_right);
        // The update function is kept in State and may outlive this panel; the guard turns a late
        // call into a no-op.
        QPointer<OperationDialogContent> self(this);
        registerUpdate([self](const QString &text, const QString &left, const QString &right) {
            if (self) {
                self->m_message->setText(text);
                self->m_left->setText(left);
                self->m_right->setText(right);
                fitButton(self->m_left, 80);
                fitButton(self->m_right, 80);
                self->adjustSize();
            }
        });
    }

private:
    DialogMessage *m_message;
    ButtonLineWidget *m_left;
    ButtonPrimaryWidget *m_right;
};

} // namespace

// State is shared so that the panel's callbacks can hold it weakly instead of pointing at this
// object.
OperationDialog::OperationDialog(QWidget *context)
    : DialogHolder(context)
    , m_state(std::make_shared<State>())
{}

void OperationDialog::setOperationL(const QString &text, std::function<void()> action)
{
    // A new action takes effect at the next press even without show(); the caption changes only at
    // the next show().
    m_state->leftText = text;
    m_state->leftAction = std::move(action);
}

void OperationDialog::setOperationR(const QString &text, std::function<void()> action)
{
    m_state->rightText = text;
    m_state->rightAction = std::move(action);
}

void OperationDialog::show()
{
    if (isShowing()) {
        if (m_state->updateCallback) {
            m_state->updateCallback(m_state->text, m_state->leftText, m_state->rightText);
        }
        return;
    }
    const QString ownTag = tag();
    std::weak_ptr<State> weak = m_state;
    // Each button closes the dialog first, then runs the action set at that moment.
    auto pressed = [weak, ownTag](bool left) {
        OverlayDialog::dismiss(ownTag);
        if (auto state = weak.lock()) {
            // Copied before it runs, so an action that replaces its own slot through setOperationL
            // or setOperationR still runs to the end.
            const std::function<void()> action = left ? state->leftAction : state->rightAction;
            if (action) {
                action();
            }
        }
    };
    open(new OperationDialogContent(
        [weak](Update update) {
            if (auto state = weak.lock()) {
                state->updateCallback = update;
                update(state->text, state->leftText, state->rightText);
            }
        },
        [pressed] { pressed(true); },
        [pressed] { pressed(false); }),
         OverlayOptions{}.maskColor);
}

} // namespace tessivane
