#include "feature/editor/bloc/print_hand_off.h"

#include "common/error_hooks.h"
#include "common/provider.h"
#include "widget/overlay_dialog.h"

#include <utility>

namespace tessivane::PrintHandOff {

namespace {

/// The provided opener, under a type of its own (a bare `std::function` could be anything's).
struct ProvidedPrintPreview
{
    Opener open;
};

} // namespace

void provide(ProviderScope *scope, Opener opener)
{
    scope->provideValue(std::make_shared<ProvidedPrintPreview>(ProvidedPrintPreview{std::move(opener)}));
}

QString open(const TemplateData &templateData, int canvasImageIndex, QWidget *context)
{
    for (ProviderScope *scope : detail::scopesAbove(context)) {
        if (const auto provided = scope->find<ProvidedPrintPreview>(); provided && provided->open) {
            const QString tag = OverlayDialog::newTag();
            provided->open(tag, templateData, canvasImageIndex, context);
            return tag;
        }
    }
    ErrorHooks::uncaughtError(QStringLiteral("No print preview is provided above this view"));
    return {};
}

} // namespace tessivane::PrintHandOff
