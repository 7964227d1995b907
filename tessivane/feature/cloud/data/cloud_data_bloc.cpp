/*
 * Runs the cloud data page against the resource repository: each handler reads the current state,
 * calls the service, and emits patched states carrying a busy note, an error text or new lists.
 * Handlers chain by adding further events. For example, a saved folder reloads the folder list,
 * which picks the selected folder and then loads its files. m_listLoad numbers each load of the
 * shown list, so only the latest file-list or search answer is shown. An upload takes three steps:
 * get a token, put the file into object storage through the hooks, then register the stored key in
 * a folder.
 */
#include "feature/cloud/data/cloud_data_bloc.h"

#include "ext/error_ext.h"
#include "model/remote/object_upload.h"
#include "generated/l10n.h"
#include "model/repository/resource_repository.h"
#include "util/file_utils.h"
#include "widget/toast_holder.h"

#include <QDateTime>
#include <QFileInfo>

namespace tessivane {

using cloud_data::CloudDataState;

CloudDataHooks CloudDataHooks::standard()
{
    return CloudDataHooks{
        .putObject = applicationPutObject(),
        .success = [](const QString &text) { ToastHolder::success(text); },
    };
}

CloudDataBloc::CloudDataBloc(std::shared_ptr<ResourceRepository> resourceRepository, CloudDataHooks hooks)
    : Bloc(CloudDataState{})
    , m_resourceRepository(std::move(resourceRepository))
    , m_hooks(std::move(hooks))
{}

QString CloudDataBloc::objectKey(const QString &fileName, qint64 milliseconds)
{
    // For "report.v2.pdf" and 1700, the head is "report" and the tail is "pdf", giving
    // "report_1700.pdf". For "readme", head and tail are both "readme", giving
    // "readme_1700.readme".
    const QString head = fileName.section(u'.', 0, 0);
    const qsizetype lastDot = fileName.lastIndexOf(u'.');
    const QString tail = lastDot < 0 ? fileName : fileName.mid(lastDot + 1);
    return head + u'_' + QString::number(milliseconds) + u'.' + tail;
}

QString CloudDataBloc::missingFolderText()
{
    return QStringLiteral("userId or folderId is null");
}

std::optional<QString> CloudDataBloc::userId() const
{
    if (!state().clientEntity) {
        return std::nullopt;
    }
    return state().clientEntity->userId;
}

void CloudDataBloc::failed()
{
    // This must be called from inside a catch block, where std::current_exception gives the error
    // being handled.
    if (const auto text = ErrorExt::dispatchExceptionMsg(std::current_exception())) {
        emitState(state().errorMsgState(*text));
    } else {
        emitState(state().copyWith({.loadMsg = CloudDataState::none()}));
    }
}

QCoro::Task<bool> CloudDataBloc::settled(std::function<QCoro::Task<>()> call)
{
    // The busy note is shown before the call, so it covers the whole wait.
    emitState(state().loadingMsgState(S::current().processing()));
    try {
        // The catch covers both an exception thrown while starting the call and one thrown while
        // awaiting it.
        QCoro::Task<> pending = call();
        co_await pending;
    } catch (...) {
        failed();
        co_return false;
    }
    co_return true;
}

void CloudDataBloc::reload()
{
    if (state().searching()) {
        add(cloud_data::events::SearchClickEvent{});
    } else {
        add(cloud_data::events::GetCloudFileListEvent{});
    }
}

QCoro::Task<> CloudDataBloc::on(const cloud_data::events::ClientEntityChangeEvent &event)
{
    emitState(state().copyWith({.clientEntity = zuno::Optional(event.user)}));
    // Only a signed-in user loads folders; signing out just clears the user.
    if (event.user) {
        add(cloud_data::events::CloudGetCloudClassListEvent{});
    }
    co_return;
}

QCoro::Task<> CloudDataBloc::on(const cloud_data::events::CloudGetCloudClassListEvent &)
{
    const auto user = userId();
    if (!user) {
        co_return;
    }
    try {
        auto loading = m_resourceRepository->getCloudClassList(*user);
        const QList<FolderData> folders = co_await loading;
        emitState(state().folderListState(folders));
        // The selected index, read after the new list is in place, picks the current folder. If it
        // is out of range while folders exist, the current folder and its files stay as they were.
        const int index = state().selectIndex;
        if (index >= 0 && index < folders.size()) {
            emitState(state().copyWith({.currentFolderData = zuno::Optional(folders.at(index))}));
            add(cloud_data::events::GetCloudFileListEvent{});
        } else if (folders.isEmpty() && !state().searching()) {
            // The last folder went: its files are no longer anywhere to be shown.
            ++m_listLoad;
            // Because m_listLoad was bumped just before, a file list still loading is dropped when
            // it arrives.
            emitState(state().copyWith({.currentFolderData = zuno::Optional<FolderData>()}).cloudDataState(CloudData{}));
        }
    } catch (...) {
        failed();
    }
}

QCoro::Task<> CloudDataBloc::on(const cloud_data::events::SelectFolderChangeEvent &event)
{
    emitState(state().selectFolderState(event.index, event.folder));
    add(cloud_data::events::GetCloudFileListEvent{});
    co_return;
}

QCoro::Task<> CloudDataBloc::on(const cloud_data::events::GetCloudFileListEvent &)
{
    const auto user = userId();
    const std::optional<FolderData> folder = state().currentFolderData;
    if (!user || !folder) {
        co_return;
    }
    // Each load takes a new number, which is compared after the await. Without a sort model the
    // order is empty.
    const quint64 load = ++m_listLoad;
    const QString order = state().sortModel ? text(state().sortModel->sortType) : QString();
    emitState(state().loadingMsgState(S::current().processing()));
    try {
        auto loading = m_resourceRepository->getCloudList(folder->folderId, order, QStringLiteral("0"), *user);
        const CloudData data = co_await loading;
        if (load != m_listLoad) {
            // Another folder (or a search) was asked for meanwhile; its answer is the one shown.
            co_return;
        }
        emitState(state().cloudDataState(data));
    } catch (...) {
        // A failure from an outdated load is dropped too, so it cannot replace the newer list with
        // an error.
        if (load == m_listLoad) {
            failed();
        }
    }
}

QCoro::Task<> CloudDataBloc::on(const cloud_data::events::CreateFolderChangeEvent &event)
{
    emitState(state().copyWith({.folderName = event.text}));
    co_return;
}

QCoro::Task<> CloudDataBloc::on(const cloud_data::events::CreateFolderSaveEvent &)
{
    const QString name = state().folderName.value_or(QString());
    // An empty or never-typed name shows the input hint and the service is not called.
    if (name.isEmpty()) {
        emitState(state().errorMsgState(S::current().folder_input_hint()));
        co_return;
    }
    const auto user = userId();
    if (!user) {
        co_return;
    }
    try {
        auto adding = m_resourceRepository->addCloudClass(name, *user);
        co_await adding;
        // On success the folder list is reloaded, which selects a folder by index and loads its
        // files.
        add(cloud_data::events::CloudGetCloudClassListEvent{});
    } catch (...) {
        failed();
    }
}

QCoro::Task<> CloudDataBloc::on(const cloud_data::events::RenameFolderChangeEvent &event)
{
    emitState(state().copyWith({.folderRename = event.text}));
    co_return;
}

QCoro::Task<> CloudDataBloc::on(const cloud_data::events::RenameFolderSaveEvent &)
{
    const QString name = state().folderRename.value_or(QString());
    if (name.isEmpty()) {
        emitState(state().errorMsgState(S::current().folder_input_hint()));
        co_return;
    }
    const auto user = userId();
    const std::optional<FolderData> folder = state().currentFolderData;
    if (!user || !folder) {
        co_return;
    }
    QCoro::Task<bool> renaming = settled(
        [&] { return m_resourceRepository->editCloudClass(folder->folderId, name, *user); });
    if (!co_await renaming) {
        co_return;
    }
    add(cloud_data::events::CloudGetCloudClassListEvent{});
}

QCoro::Task<> CloudDataBloc::on(const cloud_data::events::DeleteFolderEvent &)
{
    const auto user = userId();
    const std::optional<FolderData> folder = state().currentFolderData;
    if (!user || !folder) {
        co_return;
    }
    QCoro::Task<bool> deleting = settled(
        [&] { return m_resourceRepository->delCloudClass(folder->folderId, *user); });
    if (!co_await deleting) {
        co_return;
    }
    emitState(state().delClassState());
    add(cloud_data::events::CloudGetCloudClassListEvent{});
}

QCoro::Task<> CloudDataBloc::on(const cloud_data::events::SelectCloudFileListEvent &event)
{
    emitState(state().selectFileState(event.index, event.file));
    co_return;
}

QCoro::Task<> CloudDataBloc::on(const cloud_data::events::RenameFileChangeEvent &event)
{
    emitState(state().copyWith({.fileRename = event.text}));
    co_return;
}

QCoro::Task<> CloudDataBloc::on(const cloud_data::events::RenameFileSaveEvent &)
{
    const QString name = state().fileRename.value_or(QString());
    if (name.isEmpty()) {
        emitState(state().errorMsgState(S::current().file_input_hint()));
        co_return;
    }
    const auto user = userId();
    const std::optional<CloudFileData> file = state().currentFileData;
    if (!user || !file) {
        co_return;
    }
    QCoro::Task<bool> renaming = settled([&] {
        // The service takes the numeric file id as text.
        return m_resourceRepository->editCloudFile(QString::number(file->id), name, *user);
    });
    if (!co_await renaming) {
        co_return;
    }
    reload();
}

QCoro::Task<> CloudDataBloc::on(const cloud_data::events::MoveFileEvent &event)
{
    const auto user = userId();
    if (!user) {
        co_return;
    }
    QCoro::Task<bool> moving = settled([&] {
        // The file and the target folder come from the event, not from the current selection.
        return m_resourceRepository->moveCloudFile(QString::number(event.file.id),
                                                   event.folder.folderId,
                                                   *user);
    });
    if (!co_await moving) {
        co_return;
    }
    reload();
}

QCoro::Task<> CloudDataBloc::on(const cloud_data::events::DeleteFileEvent &)
{
    const auto user = userId();
    const std::optional<CloudFileData> file = state().currentFileData;
    if (!user || !file) {
        co_return;
    }
    QCoro::Task<bool> deleting = settled(
        [&] { return m_resourceRepository->delCloudFile(QString::number(file->id), *user); });
    if (!co_await deleting) {
        co_return;
    }
    reload();
}

QCoro::Task<> CloudDataBloc::on(const cloud_data::events::SearchKeywordChangeEvent &event)
{
    emitState(state().copyWith({.keyword = event.text}));
    co_return;
}

QCoro::Task<> CloudDataBloc::on(const cloud_data::events::SearchClickEvent &)
{
    const QString keyword = state().keyword;
    if (keyword.isEmpty()) {
        // An empty keyword leaves search mode by selecting the first folder and loading its files;
        // with no folders, nothing happens.
        if (!state().folderList.isEmpty()) {
            emitState(state().copyWith({.selectIndex = 0,
                                        .currentFolderData = zuno::Optional(state().folderList.first())}));
            add(cloud_data::events::GetCloudFileListEvent{});
        }
        co_return;
    }
    const auto user = userId();
    if (!user) {
        co_return;
    }
    const quint64 load = ++m_listLoad;
    // The folder selection is cleared so the results are not shown under a folder. The load number
    // taken above drops any file list still loading.
    emitState(state().copyWith({.selectIndex = -1, .currentFolderData = zuno::Optional<FolderData>()}));
    emitState(state().loadingMsgState(S::current().processing()));
    try {
        auto searching = m_resourceRepository->getCloudSearchList(keyword, *user);
        const QList<CloudFileData> found = co_await searching;
        if (load != m_listLoad) {
            co_return;
        }
        emitState(state().searchFileListState(found));
    } catch (...) {
        if (load == m_listLoad) {
            failed();
        }
    }
}

QCoro::Task<> CloudDataBloc::on(const cloud_data::events::SelectSortEvent &event)
{
    emitState(state().copyWith({.sortModel = event.sortModel}));
    // A new sort reloads the chosen folder's files; with no folder chosen, that load does nothing.
    add(cloud_data::events::GetCloudFileListEvent{});
    co_return;
}

QCoro::Task<> CloudDataBloc::on(const cloud_data::events::CloudUploadFileEvent &)
{
    // Nowhere to register the file: say so before a file is even asked for.
    if (!userId() || (!state().currentFolderData && state().folderList.isEmpty())) {
        emitState(state().errorMsgState(missingFolderText()));
        co_return;
    }
    // If no path comes back, the upload ends without a message.
    const std::optional<QString> file = FileUtils::openData(nullptr);
    if (!file) {
        co_return;
    }
    add(cloud_data::events::GetQiNiuTokenEvent{*file});
}

QCoro::Task<> CloudDataBloc::on(const cloud_data::events::GetQiNiuTokenEvent &event)
{
    emitState(state().loadingMsgState(S::current().upload()));
    try {
        auto granting = m_resourceRepository->getQiNiuToken();
        const QiNiuData grant = co_await granting;
        emitState(state().qiNiuDataState(grant));
        // The grant's data field is passed on as the token for the put.
        add(cloud_data::events::UploadQiNiuEvent{event.file, grant.data});
    } catch (...) {
        failed();
    }
}

QCoro::Task<> CloudDataBloc::on(const cloud_data::events::UploadQiNiuEvent &event)
{
    emitState(state().loadingMsgState(S::current().upload()));
    // The key uses the file name without its directory, plus the current time in milliseconds.
    const QString key = objectKey(QFileInfo(event.file).fileName(), QDateTime::currentMSecsSinceEpoch());
    try {
        if (!m_hooks.putObject) {
            // Missing hooks fail the same way as a failed put.
            throw std::runtime_error("no object storage");
        }
        auto putting = m_hooks.putObject(event.file, key, event.token);
        const QString stored = co_await putting;
        emitState(state().copyWith({.loadMsg = CloudDataState::none()}));
        // The stored key is registered as both the file's name and its address.
        add(cloud_data::events::UploadFileServerEvent{stored, stored});
    } catch (...) {
        // Every put failure shows the same upload-failure text, not the error's own text.
        emitState(state().errorMsgState(S::current().upload_fail()));
    }
}

QCoro::Task<> CloudDataBloc::on(const cloud_data::events::UploadFileServerEvent &event)
{
    const auto user = userId();
    std::optional<FolderData> folder = state().currentFolderData;
    // With no folder chosen, the file goes into the first folder.
    if (!folder && !state().folderList.isEmpty()) {
        folder = state().folderList.first();
    }
    if (!user || !folder) {
        emitState(state().errorMsgState(missingFolderText()));
        co_return;
    }
    emitState(state().loadingMsgState(S::current().upload()));
    try {
        auto registering = m_resourceRepository->addCloudFile(event.name, event.url, folder->folderId, *user);
        co_await registering;
        emitState(state().copyWith({.loadMsg = CloudDataState::none()}));
        // The success notice is optional in the hooks.
        if (m_hooks.success) {
            m_hooks.success(S::current().upload_success());
        }
        // The search or the folder's files are reloaded so the new file shows.
        reload();
    } catch (...) {
        failed();
    }
}

} // namespace tessivane
