/*
 * Drives the shared-template browser. Its events load the template classes, a class's page of
 * templates or a search page from the resource repository; they also track sort, keyword and page,
 * and copy a shared template into a folder. Loads and saves put a progress text in the state and
 * clear it on success, while failures go through failed(). Page loads are numbered by m_pageLoads,
 * so only the newest request may write its result, and the resetting events bump the number to
 * discard loads still in flight.
 */
#include "feature/share/share_bloc.h"

#include "ext/error_ext.h"
#include "generated/l10n.h"
#include "model/repository/resource_repository.h"
#include "widget/sort_dialog.h"
#include "widget/toast_holder.h"

namespace tessivane {

ShareBloc::ShareBloc(std::shared_ptr<ResourceRepository> resourceRepository,
                     std::function<void(const QString &)> onSuccess)
    : Bloc(share::ShareState{})
    , m_resourceRepository(std::move(resourceRepository))
    , m_onSuccess(onSuccess ? std::move(onSuccess)
                            : [](const QString &text) { ToastHolder::success(text); })
{}

void ShareBloc::failed()
{
    // This reads std::current_exception, so it only means something inside a catch block, which is
    // where every caller here invokes it.
    emitState(state().error(ErrorExt::dispatchExceptionMsg(std::current_exception())));
}

QCoro::Task<> ShareBloc::on(const share::ClientEntityChange &event)
{
    emitState(state().copyWith({.clientEntity = zuno::Optional(event.clientEntity)}));
    co_return;
}

QCoro::Task<> ShareBloc::on(const share::ShareGetTemplateClassEvent &)
{
    try {
        QCoro::Task<QList<TemplateClassData>> loading = m_resourceRepository->getTemplateClass();
        const QList<TemplateClassData> classes = co_await loading;
        emitState(state().copyWith({.templateClassList = classes}).progress(std::nullopt));
    } catch (...) {
        failed();
    }
}

QCoro::Task<> ShareBloc::on(const share::ShareClickTemplateClassEvent &event)
{
    // The class is stored before the list load is queued, so loadPage reads it as the class to
    // fetch.
    emitState(state().copyWith({.currentClassData = zuno::Optional(event.classData)}));
    add(share::ShareGetTemplateListEvent{});
    co_return;
}

QCoro::Task<> ShareBloc::loadPage(bool search)
{
    emitState(state().progress(S::current().processing()));
    // Each call takes a new number. With loads 3 and 4 in flight, if 3 finishes last it sees
    // m_pageLoads = 4 and returns without touching the list.
    const quint64 load = ++m_pageLoads;
    ShareTemplateData data;
    try {
        if (search) {
            QCoro::Task<ShareTemplateData> loading
                = m_resourceRepository->getSearchList(state().page, state().keyword);
            data = co_await loading;
        } else {
            // With no class chosen, class id 0 is requested.
            const qint64 classId = state().currentClassData ? state().currentClassData->id : 0;
            QCoro::Task<ShareTemplateData> loading
                = m_resourceRepository->getTemplateList(classId,
                                                        orderOf(state().sortModel),
                                                        state().page);
            data = co_await loading;
        }
    } catch (...) {
        // A stale load's failure is not shown, so it cannot overwrite the newer load's state.
        if (load == m_pageLoads) {
            failed();
        }
        co_return;
    }
    if (load != m_pageLoads) {
        co_return;
    }
    emitState(state()
                  .copyWith({.templateList = data.templateList, .totalCount = data.count})
                  .progress(std::nullopt));
}

QCoro::Task<> ShareBloc::on(const share::ShareGetTemplateListEvent &)
{
    QCoro::Task<> loading = loadPage(false);
    co_await loading;
}

QCoro::Task<> ShareBloc::on(const share::ShareGetSearchTemplateEvent &)
{
    QCoro::Task<> loading = loadPage(true);
    co_await loading;
}

QCoro::Task<> ShareBloc::on(const share::ShareClickTemplateTypeEvent &)
{
    // A load still on its way must not bring a list back over the class grid.
    ++m_pageLoads;
    // This returns to the class grid: class, list, count, sort and keyword are cleared, and paging
    // restarts at 1.
    emitState(state()
                  .copyWith({.currentClassData = zuno::Optional<TemplateClassData>(),
                             .templateList = QList<TemplateData>(),
                             .totalCount = 0,
                             .sortModel = zuno::Optional<SortModel>(),
                             .keyword = QString(),
                             .page = 1})
                  .progress(std::nullopt));
    co_return;
}

QCoro::Task<> ShareBloc::on(const share::ShareSelectSortEvent &event)
{
    // A new sort restarts at page 1. The list is only refetched when a class is open, through the
    // class event, so the new sort applies.
    emitState(state().copyWith(
        {.totalCount = 0, .sortModel = zuno::Optional<SortModel>(event.sortModel), .page = 1}));
    if (state().currentClassData) {
        add(share::ShareClickTemplateClassEvent{*state().currentClassData});
    }
    co_return;
}

QCoro::Task<> ShareBloc::on(const share::ShareSearchChangeEvent &event)
{
    emitState(state().copyWith({.keyword = event.keyword}));
    co_return;
}

QCoro::Task<> ShareBloc::on(const share::ShareClickSearchEvent &)
{
    // Loads in flight are invalidated before the browse state is cleared. The keyword is kept, and
    // a search only starts when it is not empty.
    ++m_pageLoads;
    emitState(state().copyWith({.currentClassData = zuno::Optional<TemplateClassData>(),
                                .templateList = QList<TemplateData>(),
                                .totalCount = 0,
                                .sortModel = zuno::Optional<SortModel>(),
                                .page = 1}));
    if (!state().keyword.isEmpty()) {
        add(share::ShareGetSearchTemplateEvent{});
    }
    co_return;
}

QCoro::Task<> ShareBloc::on(const share::PageChangeEvent &event)
{
    emitState(state().copyWith({.page = event.page}));
    // A keyword takes precedence over a chosen class when paging.
    if (!state().keyword.isEmpty()) {
        add(share::ShareGetSearchTemplateEvent{});
    } else if (state().currentClassData) {
        // Re-sending the class event refetches that class at the page just stored.
        add(share::ShareClickTemplateClassEvent{*state().currentClassData});
    } else {
        // The search text was deleted after a search: no class to page through.
        add(share::ShareClickTemplateTypeEvent{});
    }
    co_return;
}

QCoro::Task<> ShareBloc::on(const share::TemplateCopySaveEvent &event)
{
    emitState(state().progress(S::current().saving()));
    try {
        QCoro::Task<> copying
            = m_resourceRepository->copyShareTemplate(event.templateData.canvasImg,
                                                      event.folder.folderId,
                                                      QString::number(event.templateData.templateId),
                                                      event.name,
                                                      state().clientEntity
                                                          ? state().clientEntity->userId
                                                          : QString());
        co_await copying;
    } catch (...) {
        failed();
        co_return;
    }
    // The progress is cleared, and the success callback runs, only when the copy did not throw.
    emitState(state().progress(std::nullopt));
    if (m_onSuccess) {
        m_onSuccess(S::current().copy_success());
    }
}

} // namespace tessivane
