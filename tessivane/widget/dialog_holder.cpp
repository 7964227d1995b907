#include "widget/dialog_holder.h"

#include "widget/overlay_dialog.h"

namespace tessivane {

DialogHolder::DialogHolder(QWidget *context)
    : m_core(std::make_shared<Core>())
    , m_context(context)
{}

DialogHolder::~DialogHolder()
{
    // A busy overlay left behind by a closed screen would block the window for good.
    dismiss();
}

QString DialogHolder::tag() const
{
    if (m_core->tag.isEmpty()) {
        m_core->tag = OverlayDialog::newTag();
    }
    return m_core->tag;
}

void DialogHolder::dismiss()
{
    OverlayDialog::dismiss(tag());
}

void DialogHolder::open(QWidget *content, QColor maskColor)
{
    m_core->showing = true;
    OverlayOptions options;
    options.maskColor = maskColor;
    options.onDismiss = [core = std::weak_ptr<Core>(m_core)] {
        if (auto alive = core.lock()) {
            alive->showing = false;
        }
    };
    OverlayDialog::show(tag(), content, options, m_context);
}

} // namespace tessivane
