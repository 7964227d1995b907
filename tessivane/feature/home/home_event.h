#pragma once

#include "common/base_bloc_event.h"
#include "model/bean/folder_data.h"
#include "model/entity/template_data.h"

#include <QString>

#include <memory>
#include <variant>

namespace tessivane {

class HomeBloc;
struct ClientEntity;

namespace home {

/// The signed-in user changed (none: nobody is signed in).
struct HomeClientEntityChange
{
    std::shared_ptr<const ClientEntity> clientEntity;
};
/// A card was pressed.
struct ItemClickEvent
{
    TemplateData templateData;
};
/// The rename dialog's text.
struct ItemRenameChangeEvent
{
    QString text;
};
/// The copy dialog's save: copy the template into `folder` as `fileName`.
struct TemplateCopySaveEvent
{
    QString fileName;
    TemplateData templateData;
    FolderData folder;
};
/// Load the recently used templates.
struct GetUserRecentTem
{};
/// Rename the card pressed last to the rename text.
struct ItemRenameSaveEvent
{};
/// Take the card pressed last off the recent list.
struct ItemDeleteEvent
{};
/// Load the home-page banner slot.
struct GetAppAdEvent
{};

/// The events of the home page's state machine, made through the factories below and sent with
/// `send` from a view of the main window.
struct HomeEvent
    : std::variant<HomeClientEntityChange,
                   ItemClickEvent,
                   ItemRenameChangeEvent,
                   TemplateCopySaveEvent,
                   GetUserRecentTem,
                   ItemRenameSaveEvent,
                   ItemDeleteEvent,
                   GetAppAdEvent>
    , BaseBlocEvent<HomeBloc, HomeEvent>
{
    using variant::variant;

    static HomeEvent clientEntityChange(std::shared_ptr<const ClientEntity> user)
    {
        return HomeClientEntityChange{std::move(user)};
    }
    static HomeEvent itemClickEvent(TemplateData templateData)
    {
        return ItemClickEvent{std::move(templateData)};
    }
    static HomeEvent itemRenameChangeEvent(QString text)
    {
        return ItemRenameChangeEvent{std::move(text)};
    }
    static HomeEvent templateCopySaveEvent(QString fileName, TemplateData templateData, FolderData folder)
    {
        return TemplateCopySaveEvent{std::move(fileName), std::move(templateData), std::move(folder)};
    }
    static HomeEvent getUserRecentTem() { return GetUserRecentTem{}; }
    static HomeEvent itemRenameSaveEvent() { return ItemRenameSaveEvent{}; }
    static HomeEvent itemDeleteEvent() { return ItemDeleteEvent{}; }
};

} // namespace home
} // namespace tessivane
