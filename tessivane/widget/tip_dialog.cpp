#include "widget/tip_dialog.h"

#include "widget/button_primary_widget.h"
#include "widget/dialog_message.h"
#include "widget/dialog_panel.h"
#include "widget/kit_texts.h"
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
        addTitleRow(KitTexts::tip());
        m_message = new DialogMessage(300 - 40, this);
        body()->addWidget(m_message);
        QHBoxLayout *buttons = addButtonRow();
        m_button = new ButtonPrimaryWidget({}, std::move(onPressed), 80, 28, 12);
        m_button->setObjectName(QStringLiteral("operation"));
        buttons->addWidget(m_button);
        QPointer<TipDialogContent> self(this);
        registerUpdate([self](const QString &text, const QString &operationText) {
            if (self) {
                self->m_message->setText(text);
                self->m_button->setText(operationText);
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
    : m_state(std::make_shared<State>())
    , m_context(context)
{}

TipDialog::~TipDialog()
{
    dismiss();
}

QString TipDialog::tag() const
{
    if (m_state->tag.isEmpty()) {
        m_state->tag = OverlayDialog::newTag();
    }
    return m_state->tag;
}

void TipDialog::show()
{
    if (m_state->showing) {
        if (m_state->updateCallback) {
            m_state->updateCallback(m_state->text, m_state->operationText);
        }
        return;
    }
    m_state->showing = true;
    const QString ownTag = tag();
    std::weak_ptr<State> weak = m_state;
    auto *content = new TipDialogContent(
        [weak](std::function<void(const QString &, const QString &)> update) {
            if (auto state = weak.lock()) {
                state->updateCallback = update;
                update(state->text, state->operationText);
            }
        },
        [ownTag] { OverlayDialog::dismiss(ownTag); });
    OverlayOptions options;
    options.onDismiss = [weak] {
        if (auto state = weak.lock()) {
            state->showing = false;
        }
    };
    OverlayDialog::show(ownTag, content, options, m_context);
}

void TipDialog::dismiss()
{
    OverlayDialog::dismiss(tag());
}

} // namespace tessivane
