#include "feature/document/document_hooks.h"

#include "ext/error_ext.h"
#include "feature/document/pdf_renderer.h"
#include "util/file_utils.h"
#include "widget/overlay_dialog.h"
#include "widget/progress_dialog.h"
#include "widget/toast_holder.h"

namespace tessivane::document {

namespace {

/// The dialog facility's loading overlay: one for the application, over its window.
ProgressDialog &loadingOverlay()
{
    // Made once and kept to the end of the run: it may be asked to close after any screen went.
    static auto *overlay = new ProgressDialog();
    return *overlay;
}

} // namespace

DocumentHooks DocumentHooks::withDefaults() const
{
    DocumentHooks hooks = *this;
    if (!hooks.warn) {
        hooks.warn = [](const QString &text) { ToastHolder::warn(text); };
    }
    if (!hooks.error) {
        hooks.error = [](const QString &text) { ToastHolder::error(text); };
    }
    if (!hooks.showLoading) {
        hooks.showLoading = [](const std::optional<QString> &text) {
            loadingOverlay().setText(text);
            loadingOverlay().show();
        };
    }
    if (!hooks.dismissLoading) {
        hooks.dismissLoading = [] { loadingOverlay().dismiss(); };
    }
    if (!hooks.makeRenderer) {
        hooks.makeRenderer = [] { return std::make_shared<PdfRenderer>(); };
    }
    if (!hooks.success) {
        hooks.success = [](const QString &text) { ToastHolder::success(text); };
    }
    if (!hooks.pickDocument) {
        hooks.pickDocument = [] { return FileUtils::openPdf(OverlayDialog::hostWindow()); };
    }
    return hooks;
}

void DocumentHooks::reportFailure() const
{
    dismissLoading();
    if (const std::optional<QString> text = ErrorExt::dispatchExceptionMsg(std::current_exception())) {
        error(*text);
    }
}

} // namespace tessivane::document
