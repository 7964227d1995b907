#pragma once

#include "common/bloc.h"
#include "feature/document/crop/document_crop_event.h"
#include "feature/document/crop/document_crop_state.h"
#include "feature/document/document_hooks.h"

#include <chrono>

namespace tessivane::document {

/// The custom crop's state machine: keeps the pages, the page shown, the crop rectangle and the
/// choice of every page or one, and cuts the pages on confirm (off the user-interface thread,
/// under the loading overlay).
class TESSIVANE_EXPORT DocumentCropBloc final
    : public Bloc<DocumentCropBloc, DocumentCropEvent, DocumentCropState>
{
public:
    explicit DocumentCropBloc(DocumentHooks hooks = {});

    /// How long the crop view is gone while the page changes.
    static constexpr std::chrono::milliseconds pageChangePause{100};

    QCoro::Task<> on(const crop_event::SaveImageListEvent &event);
    QCoro::Task<> on(const crop_event::IsAllDocumentChangeEvent &event);
    QCoro::Task<> on(const crop_event::CropRectChangeEvent &event);
    QCoro::Task<> on(const crop_event::PageIndexChangeEvent &event);
    QCoro::Task<> on(const crop_event::CropShowChangeEvent &event);
    QCoro::Task<> on(const crop_event::ConfirmCropEvent &event);

private:
    DocumentHooks m_hooks;
};

} // namespace tessivane::document
