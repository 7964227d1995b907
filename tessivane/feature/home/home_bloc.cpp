/*
 * Handles the home page's events. Each coroutine reads the current state, calls the resource
 * repository, and emits the resulting state. A user change stores the user and, after `loadDelay`,
 * queues the banner and recent-list loads. Rename, delete and copy work on `currentTemplateData`,
 * set by a card press; rename also needs `labelRename`, set by the rename text events. Each shows
 * a progress text, awaits the service and reports failure through `failed`. On success it shows a
 * notice and reloads the recent list.
 */
#include "feature/home/home_bloc.h"

#include "ext/error_ext.h"
#include "generated/l10n.h"
#include "model/repository/resource_repository.h"

#include <qcoro/qcorotimer.h>

namespace tessivane {

HomeBloc::HomeBloc(std::shared_ptr<ResourceRepository> resourceRepository, HomeNotices notices)
    : Bloc(home::HomeState{})
    , m_resourceRepository(std::move(resourceRepository))
    , m_notices(std::move(notices))
{}

void HomeBloc::failed()
{
    // Reads the exception now being handled, so it may only be called from inside a `catch` block.
    if (const auto text = ErrorExt::dispatchExceptionMsg(std::current_exception())) {
        emitState(state().errorMsgState(*text));
    } else {
        // With no text to show, the progress text is still cleared so no loading dialog is left
        // open.
        emitState(state().loadingMsgState(std::nullopt));
    }
}

QCoro::Task<> HomeBloc::on(const home::HomeClientEntityChange &event)
{
    // Stored before waiting, so the loads queued below read this user, or a later one, from the
    // state.
    emitState(state().copyWith({.clientEntity = zuno::Optional(event.clientEntity)}));
    // No user means nothing to load; whatever lists the state already holds stay as they are.
    if (!event.clientEntity) {
        co_return;
    }
    // Both loads are queued only after the delay, and each checks the user in the state again when
    // it runs.
    co_await QCoro::sleepFor(loadDelay);
    add(home::GetAppAdEvent{});
    add(home::GetUserRecentTem{});
}

QCoro::Task<> HomeBloc::on(const home::GetUserRecentTem &)
{
    // The user is captured before awaiting, so the reply can be matched to it afterwards.
    const std::shared_ptr<const ClientEntity> user = state().clientEntity;
    if (!user) {
        co_return;
    }
    try {
        QCoro::Task<QList<TemplateData>> loading = m_resourceRepository->getUserRecentTem(user->userId);
        QList<TemplateData> list = co_await loading;
        // A reply for somebody who is no longer signed in is not shown.
        if (state().clientEntity == user) {
            emitState(state().userRecentTemListState(std::move(list)));
        }
    } catch (...) {
        failed();
    }
}

QCoro::Task<> HomeBloc::on(const home::GetAppAdEvent &)
{
    const std::shared_ptr<const ClientEntity> user = state().clientEntity;
    if (!user) {
        co_return;
    }
    try {
        QCoro::Task<AdListData> loading = m_resourceRepository->getAdsList(user->userId,
                                                                            BannerLocationType::HomePage);
        // The slot replaces the banner data, and the progress text is cleared after it.
        AdListData slot = co_await loading;
        emitState(state().copyWith({.adListData = std::move(slot)}));
        emitState(state().loadingMsgState(std::nullopt));
    } catch (...) {
        // The header keeps what it shows.
    }
}

QCoro::Task<> HomeBloc::on(const home::ItemClickEvent &event)
{
    emitState(state().copyWith({.currentTemplateData = event.templateData}));
    co_return;
}

QCoro::Task<> HomeBloc::on(const home::ItemRenameChangeEvent &event)
{
    emitState(state().copyWith({.labelRename = event.text}));
    co_return;
}

QCoro::Task<> HomeBloc::on(const home::ItemRenameSaveEvent &)
{
    // The name comes from the state, so the rename text events must have arrived first; an empty
    // name only warns and sends nothing.
    const QString name = state().labelRename;
    if (name.isEmpty()) {
        if (m_notices.warn) {
            m_notices.warn(S::current().label_input_hint());
        }
        co_return;
    }
    const std::shared_ptr<const ClientEntity> user = state().clientEntity;
    const std::optional<TemplateData> target = state().currentTemplateData;
    if (!user || !target) {
        co_return;
    }
    // Shows the saving text before the request; a failure replaces it through `failed`.
    emitState(state().loadingMsgState(S::current().saving()));
    try {
        QCoro::Task<> renaming = m_resourceRepository->editUserTemplateName(
            QString::number(target->templateId), name, user->userId);
        co_await renaming;
    } catch (...) {
        failed();
        co_return;
    }
    if (m_notices.success) {
        m_notices.success(S::current().modify_success());
    }
    // After a successful rename the list is reloaded to show the new name; a failure skips both
    // the notice and the reload.
    add(home::GetUserRecentTem{});
}

QCoro::Task<> HomeBloc::on(const home::ItemDeleteEvent &)
{
    const std::shared_ptr<const ClientEntity> user = state().clientEntity;
    const std::optional<TemplateData> target = state().currentTemplateData;
    if (!user || !target) {
        co_return;
    }
    // Like rename, this removes the card pressed last, which `ItemClickEvent` stored.
    emitState(state().loadingMsgState(S::current().delete_()));
    try {
        QCoro::Task<> deleting = m_resourceRepository->deleteUserTemplate(
            QString::number(target->templateId), user->userId);
        co_await deleting;
    } catch (...) {
        failed();
        co_return;
    }
    if (m_notices.success) {
        m_notices.success(S::current().delete_success());
    }
    add(home::GetUserRecentTem{});
}

QCoro::Task<> HomeBloc::on(const home::TemplateCopySaveEvent &event)
{
    // Only the user is needed; the copied template and folder come with the event, not from the
    // state.
    const std::shared_ptr<const ClientEntity> user = state().clientEntity;
    if (!user) {
        co_return;
    }
    emitState(state().loadingMsgState(S::current().saving()));
    try {
        QCoro::Task<> copying = m_resourceRepository->copyUserTemplate(
            event.folder.folderId, QString::number(event.templateData.templateId), event.fileName,
            user->userId);
        co_await copying;
    } catch (...) {
        failed();
        co_return;
    }
    // Unlike rename and delete, a successful copy clears both the progress and the error text
    // itself before reloading.
    emitState(state().copyWith({.loadMsg = zuno::Optional<QString>(),
                                .errorMsg = zuno::Optional<QString>()}));
    if (m_notices.success) {
        m_notices.success(S::current().copy_success());
    }
    add(home::GetUserRecentTem{});
}

} // namespace tessivane
