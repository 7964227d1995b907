#pragma once

#include "common/base_bloc_event.h"
#include "model/bean/cloud_data.h"
#include "model/bean/folder_data.h"
#include "model/entity/client_entity.h"
#include "widget/sort_dialog.h"

#include <QString>

#include <memory>
#include <variant>

namespace tessivane {

class CloudDataBloc;

/// The events of the cloud data page's state machine, in a namespace of their own.
namespace cloud_data::events {

/// The signed-in user, or none.
struct ClientEntityChangeEvent
{
    std::shared_ptr<const ClientEntity> user;
};
struct CloudGetCloudClassListEvent
{};
struct SelectFolderChangeEvent
{
    int index = 0;
    FolderData folder;
};
/// The text of the new-folder dialog.
struct CreateFolderChangeEvent
{
    QString text;
};
struct CreateFolderSaveEvent
{};
struct RenameFolderChangeEvent
{
    QString text;
};
struct RenameFolderSaveEvent
{};
/// Delete the chosen folder (the page has asked first).
struct DeleteFolderEvent
{};
/// Load the files of the chosen folder in the chosen order.
struct GetCloudFileListEvent
{};
/// The file whose menu is about to open.
struct SelectCloudFileListEvent
{
    int index = 0;
    CloudFileData file;
};
struct RenameFileChangeEvent
{
    QString text;
};
struct RenameFileSaveEvent
{};
struct MoveFileEvent
{
    FolderData folder;
    CloudFileData file;
};
/// Delete the file whose menu was opened last (the page has asked first).
struct DeleteFileEvent
{};
struct SearchKeywordChangeEvent
{
    QString text;
};
struct SearchClickEvent
{};
struct SelectSortEvent
{
    SortModel sortModel;
};
/// Pick a file on this computer and upload it into the chosen folder.
struct CloudUploadFileEvent
{};
struct GetQiNiuTokenEvent
{
    QString file;
};
struct UploadQiNiuEvent
{
    QString file;
    QString token;
};
/// Register the uploaded object with the web service.
struct UploadFileServerEvent
{
    QString name;
    QString url;
};

} // namespace cloud_data::events

/// One event of `CloudDataBloc`, sent with `send` from a view under "/portal".
struct CloudDataEvent
    : std::variant<cloud_data::events::ClientEntityChangeEvent,
                   cloud_data::events::CloudGetCloudClassListEvent,
                   cloud_data::events::SelectFolderChangeEvent,
                   cloud_data::events::CreateFolderChangeEvent,
                   cloud_data::events::CreateFolderSaveEvent,
                   cloud_data::events::RenameFolderChangeEvent,
                   cloud_data::events::RenameFolderSaveEvent,
                   cloud_data::events::DeleteFolderEvent,
                   cloud_data::events::GetCloudFileListEvent,
                   cloud_data::events::SelectCloudFileListEvent,
                   cloud_data::events::RenameFileChangeEvent,
                   cloud_data::events::RenameFileSaveEvent,
                   cloud_data::events::MoveFileEvent,
                   cloud_data::events::DeleteFileEvent,
                   cloud_data::events::SearchKeywordChangeEvent,
                   cloud_data::events::SearchClickEvent,
                   cloud_data::events::SelectSortEvent,
                   cloud_data::events::CloudUploadFileEvent,
                   cloud_data::events::GetQiNiuTokenEvent,
                   cloud_data::events::UploadQiNiuEvent,
                   cloud_data::events::UploadFileServerEvent>
    , BaseBlocEvent<CloudDataBloc, CloudDataEvent>
{
    using variant::variant;
};

} // namespace tessivane
