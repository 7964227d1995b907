#include "widget/operation_dialog.h"

#include "widget/button_line_widget.h"
#include "widget/button_primary_widget.h"
#include "widget/dialog_message.h"
#include "widget/dialog_panel.h"
#include "widget/kit_texts.h"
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
        addTitleRow(KitTexts::tip());
        m_message = new DialogMessage(526 - 40, this);
        body()->addWidget(m_message);
        QHBoxLayout *buttons = addButtonRow();
        m_left = new ButtonLineWidget({}, std::move(onLeft), 80, 28, 12);
        m_left->setObjectName(QStringLiteral("left"));
        m_right = new ButtonPrimaryWidget({}, std::move(onRight), 80, 28, 12);
        m_right->setObjectName(QStringLiteral("right"));
        buttons->addWidget(m_left);
        buttons->addWidget(m_right);
        QPointer<OperationDialogContent> self(this);
        registerUpdate([self](const QString &text, const QString &left, const QString &right) {
            if (self) {
                self->m_message->setText(text);
                self->m_left->setText(left);
                self->m_right->setText(right);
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

OperationDialog::OperationDialog(QWidget *context)
    : m_state(std::make_shared<State>())
    , m_context(context)
{}

OperationDialog::~OperationDialog()
{
    dismiss();
}

void OperationDialog::setOperationL(const QString &text, std::function<void()> action)
{
    m_state->leftText = text;
    m_state->leftAction = std::move(action);
}

void OperationDialog::setOperationR(const QString &text, std::function<void()> action)
{
    m_state->rightText = text;
    m_state->rightAction = std::move(action);
}

QString OperationDialog::tag() const
{
    if (m_state->tag.isEmpty()) {
        m_state->tag = OverlayDialog::newTag();
    }
    return m_state->tag;
}

void OperationDialog::show()
{
    if (m_state->showing) {
        if (m_state->updateCallback) {
            m_state->updateCallback(m_state->text, m_state->leftText, m_state->rightText);
        }
        return;
    }
    m_state->showing = true;
    const QString ownTag = tag();
    std::weak_ptr<State> weak = m_state;
    // Each button closes the dialog first, then runs the action set at that moment.
    auto pressed = [weak, ownTag](bool left) {
        OverlayDialog::dismiss(ownTag);
        if (auto state = weak.lock()) {
            const std::function<void()> action = left ? state->leftAction : state->rightAction;
            if (action) {
                action();
            }
        }
    };
    auto *content = new OperationDialogContent(
        [weak](Update update) {
            if (auto state = weak.lock()) {
                state->updateCallback = update;
                update(state->text, state->leftText, state->rightText);
            }
        },
        [pressed] { pressed(true); },
        [pressed] { pressed(false); });
    OverlayOptions options;
    options.onDismiss = [weak] {
        if (auto state = weak.lock()) {
            state->showing = false;
        }
    };
    OverlayDialog::show(ownTag, content, options, m_context);
}

void OperationDialog::dismiss()
{
    OverlayDialog::dismiss(tag());
}

} // namespace tessivane
