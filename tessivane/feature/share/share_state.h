#pragma once

#include "model/bean/cloud_data.h"
#include "model/bean/template_class_data.h"
#include "model/entity/client_entity.h"
#include "model/entity/template_data.h"
#include "widget/sort_dialog.h"

#include <zuno_optional/optional.h>

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tessivane::share {

/// The shared template library's state: its classes, the class browsed (none on the class grid
/// and during a search), the loaded page of that class or of the search, the order, the search
/// text, and the transient loading and error texts.
struct ShareState
{
    std::shared_ptr<const ClientEntity> clientEntity;
    QList<TemplateClassData> templateClassList;
    std::optional<TemplateClassData> currentClassData;
    QList<TemplateData> templateList;
    qint64 totalCount = 0;
    /// None: the server's default order.
    std::optional<SortModel> sortModel;
    /// The search field's text as typed.
    QString keyword;
    /// Counted from 1.
    int page = 1;
    std::optional<QString> loadMsg;
    std::optional<QString> errorMsg;

    struct Patch
    {
        std::optional<zuno::Optional<std::shared_ptr<const ClientEntity>>> clientEntity;
        std::optional<QList<TemplateClassData>> templateClassList;
        zuno::OptionalArg<TemplateClassData> currentClassData;
        std::optional<QList<TemplateData>> templateList;
        std::optional<qint64> totalCount;
        zuno::OptionalArg<SortModel> sortModel;
        std::optional<QString> keyword;
        std::optional<int> page;
        zuno::OptionalArg<QString> loadMsg;
        zuno::OptionalArg<QString> errorMsg;
    };

    ShareState copyWith(const Patch &patch) const
    {
        ShareState next = *this;
        if (patch.clientEntity) {
            next.clientEntity = patch.clientEntity->value.value_or(nullptr);
        }
        next.templateClassList = zuno::applyValue(templateClassList, patch.templateClassList);
        next.currentClassData = zuno::applyOptional(currentClassData, patch.currentClassData);
        next.templateList = zuno::applyValue(templateList, patch.templateList);
        next.totalCount = zuno::applyValue(totalCount, patch.totalCount);
        next.sortModel = zuno::applyOptional(sortModel, patch.sortModel);
        next.keyword = zuno::applyValue(keyword, patch.keyword);
        next.page = zuno::applyValue(page, patch.page);
        next.loadMsg = zuno::applyOptional(loadMsg, patch.loadMsg);
        next.errorMsg = zuno::applyOptional(errorMsg, patch.errorMsg);
        return next;
    }

    ShareState progress(const std::optional<QString> &text) const
    {
        zuno::Optional<QString> load;
        load.value = text;
        return copyWith({.loadMsg = load, .errorMsg = zuno::Optional<QString>()});
    }
    ShareState error(const std::optional<QString> &text) const
    {
        zuno::Optional<QString> shown;
        shown.value = text;
        return copyWith({.loadMsg = zuno::Optional<QString>(), .errorMsg = shown});
    }
    /// Whether the class grid shows: no class, nothing loaded, no search text.
    bool showsClassGrid() const
    {
        return !currentClassData && templateList.isEmpty() && keyword.isEmpty();
    }

    friend bool operator==(const ShareState &, const ShareState &) = default;
};

} // namespace tessivane::share
