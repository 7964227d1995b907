/*
 * Defines the events the cloud template manager's bloc handles, one plain struct for each user
 * action or load step, gathered into the CloudTemplateMainEvent variant. Views build an event with
 * the static factory functions and deliver it with send from a widget, or pass it to the bloc with
 * add, and the bloc runs the on overload that matches the active alternative. Each struct holds
 * its folder, template and text data as value members, so an event keeps what it needs after the
 * widgets that built it are gone. Events without fields only name a step whose inputs the bloc
 * already holds in its state.
 */
#pragma once

#include "common/base_bloc_event.h"
#include "model/bean/folder_data.h"
#include "model/entity/template_data.h"
#include "widget/sort_dialog.h"

#include <QString>

#include <memory>
#include <variant>

namespace tessivane {

// Only declared here because CloudTemplateMainEvent names the bloc as a BaseBlocEvent template
// argument, and the bloc's own header includes this file.
class CloudTemplateMainBloc;
// A forward declaration is enough, since the event only holds the user through a shared_ptr.
struct ClientEntity;

namespace cloud_template {

/// The signed-in user (none clears it); nothing is loaded.
struct ClientEntityChangeEvent
{
    // The event shares the user record through a pointer to const, so the bloc can read it but
    // cannot change it.
    std::shared_ptr<const ClientEntity> clientEntity;
};
/// Load the folders, keep the selection when it is still there, then its page.
struct GetFolderListEvent
{};
struct CreateFolderSaveEvent
{
    // The name typed into the create-folder dialog.
    QString name;
};
struct FolderRenameSaveEvent
{
    // The id of the folder to rename, with the new name typed for it on the next line.
    QString folderId;
    QString name;
};
struct FolderDeleteEvent
{
    QString folderId;
};
struct SelectFolderEvent
{
    // The whole folder as the chip showed it, not only its id.
    FolderData folder;
};
struct SelectSortModelEvent
{
    // The choice the sort dialog returned.
    SortModel sortModel;
};
/// The search field's text changed; nothing is loaded.
struct SearchChangeEvent
{
    // The current text of the search field, sent on each change.
    QString keyword;
};
/// Search with the text typed, or back to the first folder for an empty text.
struct SearchClickEvent
{};
/// Load the current page of the selected folder.
struct GetUserTemplateListEvent
{};
/// The pager chose a page (from 1).
struct PageChangeEvent
{
    // The pager itself counts from 0, so page 3 here matches the pager's index 2.
    int page = 1;
};
struct TemplateRenameSaveEvent
{
    // The new name; the template is the one the card menu was opened on.
    QString name;
    TemplateData templateData;
};
struct TemplateMoveEvent
{
    // The destination folder picked in the move dialog.
    FolderData folder;
    TemplateData templateData;
};
struct TemplateCopyEvent
{
    // The copy's name and its destination folder both come from the copy dialog.
    QString name;
    TemplateData templateData;
    FolderData folder;
};
struct TemplateDeleteEvent
{
    // The template the delete confirmation was given for.
    TemplateData templateData;
};
/// Save the template's file where the user chooses.
struct TemplateDownloadEvent
{
    TemplateData templateData;
};

// The upload of a template file from disk, each step started by the one before.
struct TemplateUploadEvent
{};
struct GetQiNiuTokenEvent
{};
struct UploadImageQiNiuEvent
{};
struct UploadTemplateQiNiuEvent
{};
struct UploadTemplateSaveEvent
{
    // Both keys are passed on to the save step unchanged.
    QString templateKey;
    QString imageKey;
};
/// Shows (true) or hides the overwrite question.
struct TemplateCoverDialogEvent
{
    // The page sends false after either answer to the question, which clears the flag so a later
    // upload can show it again.
    bool show = false;
};
/// The overwrite question was answered yes.
struct UploadTemplateCoverEvent
{};

/// The events of the cloud template manager, sent with `send` from a view under its route.
struct CloudTemplateMainEvent : std::variant<ClientEntityChangeEvent,
                                             GetFolderListEvent,
                                             CreateFolderSaveEvent,
                                             FolderRenameSaveEvent,
                                             FolderDeleteEvent,
                                             SelectFolderEvent,
                                             SelectSortModelEvent,
                                             SearchChangeEvent,
                                             SearchClickEvent,
                                             GetUserTemplateListEvent,
                                             PageChangeEvent,
                                             TemplateRenameSaveEvent,
                                             TemplateMoveEvent,
                                             TemplateCopyEvent,
                                             TemplateDeleteEvent,
                                             TemplateDownloadEvent,
                                             TemplateUploadEvent,
                                             GetQiNiuTokenEvent,
                                             UploadImageQiNiuEvent,
                                             UploadTemplateQiNiuEvent,
                                             UploadTemplateSaveEvent,
                                             TemplateCoverDialogEvent,
                                             UploadTemplateCoverEvent>,
                                BaseBlocEvent<CloudTemplateMainBloc, CloudTemplateMainEvent>
{
    using variant::variant;

    static CloudTemplateMainEvent clientEntityChange(std::shared_ptr<const ClientEntity> user)
    {
        // The factories move their arguments into the struct, and the return converts it to the
        // variant through the constructors inherited with using variant::variant.
        return ClientEntityChangeEvent{std::move(user)};
    }
    static CloudTemplateMainEvent getFolderList() { return GetFolderListEvent{}; }
    static CloudTemplateMainEvent selectFolderChange(FolderData folder)
    {
        return SelectFolderEvent{std::move(folder)};
    }
    static CloudTemplateMainEvent selectSortType(SortModel sortModel)
    {
        return SelectSortModelEvent{std::move(sortModel)};
    }
    static CloudTemplateMainEvent searchChange(QString keyword)
    {
        return SearchChangeEvent{std::move(keyword)};
    }
    static CloudTemplateMainEvent searchClick() { return SearchClickEvent{}; }
    static CloudTemplateMainEvent getUserTemplateList() { return GetUserTemplateListEvent{}; }
    static CloudTemplateMainEvent pageChange(int page) { return PageChangeEvent{page}; }
    static CloudTemplateMainEvent createFolderSave(QString name)
    {
        return CreateFolderSaveEvent{std::move(name)};
    }
    static CloudTemplateMainEvent folderRenameSave(QString folderId, QString name)
    {
        return FolderRenameSaveEvent{std::move(folderId), std::move(name)};
    }
    static CloudTemplateMainEvent folderDelete(QString folderId)
    {
        return FolderDeleteEvent{std::move(folderId)};
    }
    static CloudTemplateMainEvent templateRenameSave(QString name, TemplateData templateData)
    {
        return TemplateRenameSaveEvent{std::move(name), std::move(templateData)};
    }
    static CloudTemplateMainEvent templateMove(FolderData folder, TemplateData templateData)
    {
        return TemplateMoveEvent{std::move(folder), std::move(templateData)};
    }
    static CloudTemplateMainEvent templateCopy(QString name,
                                               TemplateData templateData,
                                               FolderData folder)
    {
        return TemplateCopyEvent{std::move(name), std::move(templateData), std::move(folder)};
    }
    static CloudTemplateMainEvent templateDelete(TemplateData templateData)
    {
        return TemplateDeleteEvent{std::move(templateData)};
    }
    static CloudTemplateMainEvent templateDownload(TemplateData templateData)
    {
        return TemplateDownloadEvent{std::move(templateData)};
    }
    static CloudTemplateMainEvent templateUpload() { return TemplateUploadEvent{}; }
    static CloudTemplateMainEvent getQiNiuToken() { return GetQiNiuTokenEvent{}; }
    static CloudTemplateMainEvent uploadTemplateSave(QString templateKey, QString imageKey)
    {
        return UploadTemplateSaveEvent{std::move(templateKey), std::move(imageKey)};
    }
    static CloudTemplateMainEvent templateCoverDialog(bool show)
    {
        // True asks the page to show the question; false only lowers the flag.
        return TemplateCoverDialogEvent{show};
    }
    static CloudTemplateMainEvent uploadTemplateCover() { return UploadTemplateCoverEvent{}; }
};

} // namespace cloud_template
} // namespace tessivane
