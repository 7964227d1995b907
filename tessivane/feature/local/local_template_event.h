#pragma once

#include "common/base_bloc_event.h"
#include "model/entity/template_data.h"

#include <QString>

#include <memory>
#include <variant>

namespace tessivane {

class LocalTemplateBloc;
struct ClientEntity;

namespace local {

/// Load the current page of records, or of search results while the search text is not empty.
struct GetLocalTemplateEvent
{};
/// The pager chose a page (from 1).
struct PageChangeEvent
{
    int page = 1;
};
/// The search field's text changed; nothing is loaded yet.
struct SearchKeywordChangeEvent
{
    QString keyword;
};
/// Search with the text typed: page 1 of the results.
struct SearchLocalTemplateEvent
{};
struct DeleteLocalTemplateEvent
{
    TemplateData templateData;
};
struct RenameLocalTemplateEvent
{
    TemplateData templateData;
    QString name;
};
/// Copy a record under a new name; a name taken asks first.
struct CopyLocalTemplateEvent
{
    TemplateData templateData;
    QString name;
};
/// The overwrite question of a local copy was answered yes.
struct CoverLocalTemplate
{};
/// Load the cloud template folders of `clientEntity`.
struct GetMyFolderListEvent
{
    std::shared_ptr<const ClientEntity> clientEntity;
};
/// Upload a record's preview and template file and make a cloud template of them.
struct UploadLocalTemplateEvent
{
    TemplateData templateData;
};
// The steps of an upload, each started by the one before.
struct GetQiNiuTokenEvent
{};
struct UploadQiNiuImageEvent
{};
struct UploadQiNiuTemplateEvent
{};
struct UploadSaveEvent
{};
/// The overwrite question of an upload was answered yes.
struct UploadTemplateCoverEvent
{};
/// The overwrite question was answered (either way).
struct TemplateCoverDialogEvent
{
    bool show = false;
};

/// The events of the local templates state machine, made through the factories below and sent
/// with `send` from a view of the main window.
struct LocalTemplateEvent : std::variant<GetLocalTemplateEvent,
                                         PageChangeEvent,
                                         SearchKeywordChangeEvent,
                                         SearchLocalTemplateEvent,
                                         DeleteLocalTemplateEvent,
                                         RenameLocalTemplateEvent,
                                         CopyLocalTemplateEvent,
                                         CoverLocalTemplate,
                                         GetMyFolderListEvent,
                                         UploadLocalTemplateEvent,
                                         GetQiNiuTokenEvent,
                                         UploadQiNiuImageEvent,
                                         UploadQiNiuTemplateEvent,
                                         UploadSaveEvent,
                                         UploadTemplateCoverEvent,
                                         TemplateCoverDialogEvent>,
                            BaseBlocEvent<LocalTemplateBloc, LocalTemplateEvent>
{
    using variant::variant;

    static LocalTemplateEvent getLocalTemplate() { return GetLocalTemplateEvent{}; }
    static LocalTemplateEvent pageChange(int page) { return PageChangeEvent{page}; }
    static LocalTemplateEvent searchKeywordChange(QString keyword)
    {
        return SearchKeywordChangeEvent{std::move(keyword)};
    }
    static LocalTemplateEvent searchLocalTemplate() { return SearchLocalTemplateEvent{}; }
    static LocalTemplateEvent deleteLocalTemplate(TemplateData templateData)
    {
        return DeleteLocalTemplateEvent{std::move(templateData)};
    }
    static LocalTemplateEvent renameLocalTemplate(TemplateData templateData, QString name)
    {
        return RenameLocalTemplateEvent{std::move(templateData), std::move(name)};
    }
    static LocalTemplateEvent copyLocalTemplate(TemplateData templateData, QString name)
    {
        return CopyLocalTemplateEvent{std::move(templateData), std::move(name)};
    }
    static LocalTemplateEvent coverLocalTemplate() { return CoverLocalTemplate{}; }
    static LocalTemplateEvent getMyFolderList(std::shared_ptr<const ClientEntity> user)
    {
        return GetMyFolderListEvent{std::move(user)};
    }
    static LocalTemplateEvent uploadLocalTemplate(TemplateData templateData)
    {
        return UploadLocalTemplateEvent{std::move(templateData)};
    }
    static LocalTemplateEvent uploadSave() { return UploadSaveEvent{}; }
    static LocalTemplateEvent uploadTemplateCover() { return UploadTemplateCoverEvent{}; }
    static LocalTemplateEvent templateCoverDialog(bool show)
    {
        return TemplateCoverDialogEvent{show};
    }
};

} // namespace local
} // namespace tessivane
