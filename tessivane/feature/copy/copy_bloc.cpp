/*
 * Handles the copy dialog's two events. A user change stores the user and, when there is one,
 * queues a folder load. The load shows a processing text, asks the resource repository for that
 * user's template folders and stores them, or turns a failure into the error text.
 */
#include "feature/copy/copy_bloc.h"

#include "ext/error_ext.h"
#include "generated/l10n.h"
#include "model/repository/resource_repository.h"

namespace tessivane {

using namespace copy_dialog;

CopyBloc::CopyBloc(std::shared_ptr<ResourceRepository> resourceRepository)
    : Bloc(CopyState{})
    , m_resourceRepository(std::move(resourceRepository))
{}

QCoro::Task<> CopyBloc::on(const ClientEntityChange &event)
{
    // The user is stored before the load is queued because GetFolderListEvent reads it from the
    // state; a null user clears it and loads nothing.
    emitState(state().copyWith({.clientEntity = zuno::Optional(event.clientEntity)}));
    if (event.clientEntity) {
        add(GetFolderListEvent{});
    }
    co_return;
}

QCoro::Task<> CopyBloc::on(const GetFolderListEvent &)
{
    const std::shared_ptr<const ClientEntity> user = state().clientEntity;
    if (!user) {
        co_return;
    }
    emitState(state().loadingMsgState(S::current().processing()));
    try {
        QCoro::Task<QList<FolderData>> loading = m_resourceRepository->getUserTemList(user->userId);
        QList<FolderData> folders = co_await loading;
        emitState(state().folderDataListState(std::move(folders)));
    } catch (...) {
        // When ErrorExt yields no message, only the loading text is taken down, so the progress
        // overlay does not stay open with nothing to show.
        if (const auto text = ErrorExt::dispatchExceptionMsg(std::current_exception())) {
            emitState(state().errorMsgState(*text));
        } else {
            emitState(state().copyWith({.loadMsg = zuno::Optional<QString>()}));
        }
    }
}

} // namespace tessivane
