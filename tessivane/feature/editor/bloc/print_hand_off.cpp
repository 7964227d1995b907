#include "feature/editor/bloc/print_hand_off.h"

#include "common/error_hooks.h"
#include "common/provider.h"
#include "widget/overlay_dialog.h"

#include <QFile>
#include <QWidget>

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

PreviewFile::PreviewFile(QString path)
    : m_path(std::move(path))
{}

PreviewFile::~PreviewFile()
{
    if (!m_path.isEmpty()) {
        QFile::remove(m_path);
    }
}

QString open(const TemplateData &templateData, int canvasImageIndex, QWidget *context, std::shared_ptr<const PreviewFile> file)
{
    for (ProviderScope *scope : detail::scopesAbove(context)) {
        if (const auto provided = scope->find<ProvidedPrintPreview>(); provided && provided->open) {
            const QString tag = OverlayDialog::newTag();
            provided->open(tag, templateData, canvasImageIndex, context);
            if (QWidget *shown = file ? OverlayDialog::view(tag) : nullptr) {
                // The connection, and the file with it, goes with the preview's view.
                QObject::connect(shown, &QObject::destroyed, [file] { Q_UNUSED(file) });
            }
            return tag;
        }
    }
    ErrorHooks::uncaughtError(QStringLiteral("No print preview is provided above this view"));
    return {};
}

} // namespace tessivane::PrintHandOff
