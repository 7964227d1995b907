#pragma once

#include "common/bloc.h"
#include "feature/share/share_event.h"
#include "feature/share/share_state.h"
#include "tessivane_export.h"

#include <functional>
#include <memory>

namespace tessivane {

class ResourceRepository;

/// The logic of the shared template library: its classes, the templates of one class ten to a
/// page in the server's sort order, a search over the whole library ten to a page, and the copy
/// of a library template into one of the user's cloud folders. A page or search result that a
/// later load has superseded is dropped.
class TESSIVANE_EXPORT ShareBloc final
    : public Bloc<ShareBloc, share::ShareEvent, share::ShareState>
{
public:
    explicit ShareBloc(std::shared_ptr<ResourceRepository> resourceRepository,
                       std::function<void(const QString &)> onSuccess = {});

    static constexpr int kPageSize = 10;

    QCoro::Task<> on(const share::ClientEntityChange &event);
    QCoro::Task<> on(const share::ShareGetTemplateClassEvent &event);
    QCoro::Task<> on(const share::ShareClickTemplateClassEvent &event);
    QCoro::Task<> on(const share::ShareGetTemplateListEvent &event);
    QCoro::Task<> on(const share::ShareClickTemplateTypeEvent &event);
    QCoro::Task<> on(const share::ShareSelectSortEvent &event);
    QCoro::Task<> on(const share::ShareSearchChangeEvent &event);
    QCoro::Task<> on(const share::ShareClickSearchEvent &event);
    QCoro::Task<> on(const share::ShareGetSearchTemplateEvent &event);
    QCoro::Task<> on(const share::PageChangeEvent &event);
    QCoro::Task<> on(const share::TemplateCopySaveEvent &event);

private:
    void failed();
    /// Loads a page (of the class or the search) and applies it unless superseded.
    QCoro::Task<> loadPage(bool search);

    std::shared_ptr<ResourceRepository> m_resourceRepository;
    std::function<void(const QString &)> m_onSuccess;
    quint64 m_pageLoads = 0;
};

} // namespace tessivane
