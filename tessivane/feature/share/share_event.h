#pragma once

#include "common/base_bloc_event.h"
#include "model/bean/folder_data.h"
#include "model/bean/template_class_data.h"
#include "model/entity/template_data.h"
#include "widget/sort_dialog.h"

#include <QString>

#include <memory>
#include <variant>

namespace tessivane {

class ShareBloc;
struct ClientEntity;

namespace share {

struct ClientEntityChange
{
    std::shared_ptr<const ClientEntity> clientEntity;
};
/// Load the library's classes.
struct ShareGetTemplateClassEvent
{};
/// Browse a class: load its current page.
struct ShareClickTemplateClassEvent
{
    TemplateClassData classData;
};
struct ShareGetTemplateListEvent
{};
/// Back to the class grid.
struct ShareClickTemplateTypeEvent
{};
struct ShareSelectSortEvent
{
    SortModel sortModel;
};
/// The search field's text changed; nothing is loaded.
struct ShareSearchChangeEvent
{
    QString keyword;
};
/// Search with the text typed, or back to the class grid for an empty text.
struct ShareClickSearchEvent
{};
struct ShareGetSearchTemplateEvent
{};
/// The pager chose a page (from 1).
struct PageChangeEvent
{
    int page = 1;
};
/// Copy a library template into one of the user's cloud folders under a new name.
struct TemplateCopySaveEvent
{
    QString name;
    TemplateData templateData;
    FolderData folder;
};

/// The events of the shared template library, sent with `send` from a view of the main window.
struct ShareEvent : std::variant<ClientEntityChange,
                                 ShareGetTemplateClassEvent,
                                 ShareClickTemplateClassEvent,
                                 ShareGetTemplateListEvent,
                                 ShareClickTemplateTypeEvent,
                                 ShareSelectSortEvent,
                                 ShareSearchChangeEvent,
                                 ShareClickSearchEvent,
                                 ShareGetSearchTemplateEvent,
                                 PageChangeEvent,
                                 TemplateCopySaveEvent>,
                    BaseBlocEvent<ShareBloc, ShareEvent>
{
    using variant::variant;

    static ShareEvent clientEntityChange(std::shared_ptr<const ClientEntity> user)
    {
        return ClientEntityChange{std::move(user)};
    }
    static ShareEvent getTemplateClass() { return ShareGetTemplateClassEvent{}; }
    static ShareEvent clickTemplateClass(TemplateClassData classData)
    {
        return ShareClickTemplateClassEvent{std::move(classData)};
    }
    static ShareEvent clickTemplateType() { return ShareClickTemplateTypeEvent{}; }
    static ShareEvent selectSort(SortModel sortModel)
    {
        return ShareSelectSortEvent{std::move(sortModel)};
    }
    static ShareEvent searchChange(QString keyword)
    {
        return ShareSearchChangeEvent{std::move(keyword)};
    }
    static ShareEvent clickSearch() { return ShareClickSearchEvent{}; }
    static ShareEvent pageChange(int page) { return PageChangeEvent{page}; }
    static ShareEvent templateCopySave(QString name, TemplateData templateData, FolderData folder)
    {
        return TemplateCopySaveEvent{std::move(name), std::move(templateData), std::move(folder)};
    }
};

} // namespace share
} // namespace tessivane
