#include "feature/editor/bloc/print_hand_off.h"

#include "common/error_hooks.h"
#include "common/provider.h"
#include "exception/app_exception.h"
#include "util/dir_holder.h"
#include "util/string_util.h"
#include "widget/overlay_dialog.h"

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

PreviewFile::PreviewFile(const QByteArray &bytes)
    : m_folder(place())
{
    const QString name = StringUtil::getTemplateName(true);
    const int failed = m_folder.write(name, bytes);
    if (failed != 0) {
        throw AppException(qt_error_string(failed));
    }
    m_path = m_folder.path() + QLatin1Char('/') + name;
}

RunFolder::Place PreviewFile::place()
{
    QString templates;
    try {
        templates = DirHolder::getTemplateDic();
    } catch (const FileSystemException &) {
        // No template folder: no preview file is written, and none is swept.
    }
    return {templates, QStringLiteral("preview")};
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
