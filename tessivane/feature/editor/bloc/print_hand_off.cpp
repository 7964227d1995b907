#include "feature/editor/bloc/print_hand_off.h"

#include "generated/l10n.h"
#include "widget/dialog_message.h"
#include "widget/dialog_panel.h"
#include "widget/overlay_dialog.h"

#include <QFileInfo>
#include <QVBoxLayout>

#include <utility>

namespace tessivane::PrintHandOff {

namespace {

/// The stand-in: the preview's title and the name of the file it would print.
void standIn(const QString &tag, const TemplateData &templateData, int, QWidget *context)
{
    auto *panel = new DialogPanel(360);
    panel->setObjectName(QStringLiteral("printPreviewStandIn"));
    panel->addTitleRow(S::current().print_preview(), [tag] { OverlayDialog::dismiss(tag); });
    auto *message = new DialogMessage(320, panel);
    message->setText(QFileInfo(templateData.localTemplatePath).fileName());
    panel->body()->addWidget(message);
    panel->body()->addSpacing(12);
    OverlayOptions options;
    options.backDismiss = true;
    OverlayDialog::show(tag, panel, options, context);
}

Opener &current()
{
    static Opener opener = standIn;
    return opener;
}

} // namespace

Opener setOpener(Opener opener)
{
    return std::exchange(current(), opener ? std::move(opener) : Opener(standIn));
}

QString open(const TemplateData &templateData, int canvasImageIndex, QWidget *context)
{
    const QString tag = OverlayDialog::newTag();
    current()(tag, templateData, canvasImageIndex, context);
    return tag;
}

} // namespace tessivane::PrintHandOff
