#pragma once

#include "common/bloc.h"
#include "feature/cloud/data/cloud_data_event.h"
#include "feature/cloud/data/cloud_data_state.h"
#include "tessivane_export.h"

#include <functional>
#include <memory>

namespace tessivane {

class ResourceRepository;

/// What the cloud data state machine reaches besides its repository: the object-storage put
/// (file path, key, token → the key the storage reports; throws when it fails) and the notice
/// shown when an upload is registered. `standard()` uses the application's storage client and
/// the window's toast; tests give their own.
struct TESSIVANE_EXPORT CloudDataHooks
{
    std::function<QCoro::Task<QString>(QString, QString, QString)> putObject;
    std::function<void(const QString &)> success;

    static CloudDataHooks standard();
};

/// The state machine of the cloud data page: the user's data folders and the files of the
/// chosen one; creating, renaming and deleting folders; sorting, searching, renaming, moving and
/// deleting files; uploading a file from this computer into the object storage and registering
/// it. "/portal" provides one for as long as the main window is open.
class TESSIVANE_EXPORT CloudDataBloc final
    : public Bloc<CloudDataBloc, CloudDataEvent, cloud_data::CloudDataState>
{
public:
    explicit CloudDataBloc(std::shared_ptr<ResourceRepository> resourceRepository,
                           CloudDataHooks hooks = CloudDataHooks::standard());

    /// The storage key of an uploaded file: its name up to the first dot, "_", `milliseconds`,
    /// "." and the text after its last dot (a name without a dot repeats itself there).
    static QString objectKey(const QString &fileName, qint64 milliseconds);

    /// Said, without asking for a file, when an upload has no user or no folder to go into.
    static QString missingFolderText();

    QCoro::Task<> on(const cloud_data::events::ClientEntityChangeEvent &event);
    QCoro::Task<> on(const cloud_data::events::CloudGetCloudClassListEvent &event);
    QCoro::Task<> on(const cloud_data::events::SelectFolderChangeEvent &event);
    QCoro::Task<> on(const cloud_data::events::CreateFolderChangeEvent &event);
    QCoro::Task<> on(const cloud_data::events::CreateFolderSaveEvent &event);
    QCoro::Task<> on(const cloud_data::events::RenameFolderChangeEvent &event);
    QCoro::Task<> on(const cloud_data::events::RenameFolderSaveEvent &event);
    QCoro::Task<> on(const cloud_data::events::DeleteFolderEvent &event);
    QCoro::Task<> on(const cloud_data::events::GetCloudFileListEvent &event);
    QCoro::Task<> on(const cloud_data::events::SelectCloudFileListEvent &event);
    QCoro::Task<> on(const cloud_data::events::RenameFileChangeEvent &event);
    QCoro::Task<> on(const cloud_data::events::RenameFileSaveEvent &event);
    QCoro::Task<> on(const cloud_data::events::MoveFileEvent &event);
    QCoro::Task<> on(const cloud_data::events::DeleteFileEvent &event);
    QCoro::Task<> on(const cloud_data::events::SearchKeywordChangeEvent &event);
    QCoro::Task<> on(const cloud_data::events::SearchClickEvent &event);
    QCoro::Task<> on(const cloud_data::events::SelectSortEvent &event);
    QCoro::Task<> on(const cloud_data::events::CloudUploadFileEvent &event);
    QCoro::Task<> on(const cloud_data::events::GetQiNiuTokenEvent &event);
    QCoro::Task<> on(const cloud_data::events::UploadQiNiuEvent &event);
    QCoro::Task<> on(const cloud_data::events::UploadFileServerEvent &event);

private:
    /// The signed-in user's id, or none.
    std::optional<QString> userId() const;
    /// After a file changed: the search again in search mode, else the chosen folder's files.
    void reload();
    /// Emits the error text of the error being handled (none for an expired sign-in: the
    /// loading text is only cleared).
    void failed();
    /// Shows the busy note and runs one call to the service; false once its failure has been shown.
    QCoro::Task<bool> settled(std::function<QCoro::Task<>()> call);

    std::shared_ptr<ResourceRepository> m_resourceRepository;
    CloudDataHooks m_hooks;
    /// Counts the loads of the shown list (a folder's files or a search): only the latest
    /// one's answer is shown, so a slow answer never lands under another folder.
    quint64 m_listLoad = 0;
};

} // namespace tessivane
