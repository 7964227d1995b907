/*
 * Implements the crop state machine's handlers. Most copy one event value into the state; a page
 * change hides the crop view for pageChangePause under the loading overlay and then adds
 * CropShowChangeEvent to bring it back; a confirm cuts the pages through runPageWork and
 * PageFolder::remake. The hooks, completed by withDefaults at construction, supply the loading
 * overlay and the failure report.
 */
#include "feature/document/crop/document_crop_bloc.h"

#include "feature/document/page_work.h"
#include "generated/l10n.h"

#include <qcoro/qcorotimer.h>

namespace tessivane::document {

DocumentCropBloc::DocumentCropBloc(DocumentHooks hooks)
    : Bloc(DocumentCropState{})
    , m_hooks(hooks.withDefaults())
{}

QCoro::Task<> DocumentCropBloc::on(const crop_event::SaveImageListEvent &event)
{
    // A page index the new pages do not reach starts them at their first page.
    const int index = state().pageIndex >= 0 && state().pageIndex < event.imageList.size()
                          ? state().pageIndex
                          : 0;
    // For example, page index 4 with a new 3-page list restarts at 0, while index 2 with that list
    // stays at 2.
    emitState(state().copyWith({.pageIndex = index, .imageList = event.imageList, .folder = event.folder}));
    co_return;
}

QCoro::Task<> DocumentCropBloc::on(const crop_event::IsAllDocumentChangeEvent &event)
{
    emitState(state().copyWith({.isAllDocument = event.isAllDocument}));
    co_return;
}

QCoro::Task<> DocumentCropBloc::on(const crop_event::CropRectChangeEvent &event)
{
    emitState(state().copyWith({.cropRect = event.cropRect}));
    co_return;
}

QCoro::Task<> DocumentCropBloc::on(const crop_event::PageIndexChangeEvent &event)
{
    // Hiding the crop view makes the crop body drop the old page's view; the CropShowChangeEvent
    // after the pause brings up the new page.
    emitState(state().copyWith({.pageIndex = event.pageIndex, .isShowCrop = false}));
    m_hooks.showLoading(std::nullopt);
    co_await QCoro::sleepFor(pageChangePause);
    m_hooks.dismissLoading();
    add(crop_event::CropShowChangeEvent{});
}

QCoro::Task<> DocumentCropBloc::on(const crop_event::CropShowChangeEvent &)
{
    emitState(state().copyWith({.isShowCrop = true}));
    co_return;
}

QCoro::Task<> DocumentCropBloc::on(const crop_event::ConfirmCropEvent &)
{
    // The state is copied before the work starts, so edits made during the cut do not change which
    // pages, rectangle or choice are used.
    const DocumentCropState at = state();
    m_hooks.showLoading(S::current().pdf_cutting());
    try {
        auto cutting = runPageWork<KeptPages>([at] {
            KeptPages cropped;
            cropped.pages = PageFolder::remake(at.imageList, at.folder, &cropped.folder, [&at](int i, const QByteArray &page) {
                // Every page is cut with the same rectangle; the last argument is true for each
                // page when the choice is all pages, otherwise true only for the page at the shown
                // index.
                return QList<QByteArray>{PageImageUtil::cropPage(page, at.cropRect, at.isAllDocument || i == at.pageIndex)};
            });
            return cropped;
        });
        KeptPages cropped = co_await cutting;
        m_hooks.dismissLoading();
        // The cut pages go to cropImageList and cropFolder, which the crop body hands to its
        // callback before closing the dialog.
        emitState(state().copyWith({.cropImageList = std::move(cropped.pages), .cropFolder = cropped.folder}));
    } catch (...) {
        // Any exception from the work ends in the failure hook, and no cut pages are emitted.
        m_hooks.reportFailure();
    }
}

} // namespace tessivane::document
