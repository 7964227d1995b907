#include "feature/editor/bloc/print_hand_off.h"

#include "feature/print/print/print_preview_page.h"

#include <utility>

namespace tessivane::PrintHandOff {

namespace {

void openPreview(const QString &tag, const TemplateData &templateData, int canvasImageIndex, QWidget *context)
{
    (new PrintPreviewPage(tag, templateData, canvasImageIndex))->show(context);
}

Opener &current()
{
    static Opener opener = openPreview;
    return opener;
}

} // namespace

Opener setOpener(Opener opener)
{
    return std::exchange(current(), opener ? std::move(opener) : Opener(openPreview));
}

QString open(const TemplateData &templateData, int canvasImageIndex, QWidget *context)
{
    const QString tag = OverlayDialog::newTag();
    current()(tag, templateData, canvasImageIndex, context);
    return tag;
}

} // namespace tessivane::PrintHandOff
