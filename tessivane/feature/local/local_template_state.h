#pragma once

#include "model/enums/enum.h"
#include "model/bean/folder_data.h"
#include "model/entity/client_entity.h"
#include "model/entity/template_data.h"

#include <zuno_optional/optional.h>

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tessivane::local {

/// The local templates page's state: the page of records (or of search results) shown, the
/// search text, the overwrite question of a copy or an upload, the signed-in user's cloud
/// folders, the record being uploaded with its token and keys, and the transient loading and
/// error texts.
struct LocalTemplateState
{
    bool isShowCoverDialog = false;
    CoverTemplateType coverTemplateType = CoverTemplateType::Cloud;
    /// The source of a local copy waiting for the overwrite answer, and the copy's name.
    std::optional<TemplateData> coverLocalTemplate;
    QString coverLocalTemplateName;
    /// The search text as typed; a load searches with it when it is not empty.
    QString keyword;
    /// The current page of all records (empty while a search shows).
    QList<TemplateData> localTemplateList;
    /// The current page of the search results.
    QList<TemplateData> searchTemplateList;
    std::shared_ptr<const ClientEntity> clientEntity;
    QList<FolderData> folderDataList;
    QString qiNiuToken;
    /// The record being uploaded, with the object keys as they become known.
    std::optional<TemplateData> templateData;
    /// Records (or search results) in all pages.
    qint64 totalCount = 0;
    /// Counted from 1.
    int page = 1;
    /// Counts the loads: the list is drawn again after each, also when it came out equal.
    int loadCount = 0;
    std::optional<QString> loadMsg;
    std::optional<QString> errorMsg;

    struct Patch
    {
        std::optional<bool> isShowCoverDialog;
        std::optional<CoverTemplateType> coverTemplateType;
        std::optional<TemplateData> coverLocalTemplate;
        std::optional<QString> coverLocalTemplateName;
        std::optional<QString> keyword;
        std::optional<QList<TemplateData>> localTemplateList;
        std::optional<QList<TemplateData>> searchTemplateList;
        std::optional<zuno::Optional<std::shared_ptr<const ClientEntity>>> clientEntity;
        std::optional<QList<FolderData>> folderDataList;
        zuno::OptionalArg<QString> qiNiuToken;
        std::optional<TemplateData> templateData;
        std::optional<qint64> totalCount;
        std::optional<int> page;
        std::optional<int> loadCount;
        zuno::OptionalArg<QString> loadMsg;
        zuno::OptionalArg<QString> errorMsg;
    };

    LocalTemplateState copyWith(const Patch &patch) const
    {
        LocalTemplateState next = *this;
        next.isShowCoverDialog = zuno::applyValue(isShowCoverDialog, patch.isShowCoverDialog);
        next.coverTemplateType = zuno::applyValue(coverTemplateType, patch.coverTemplateType);
        if (patch.coverLocalTemplate) {
            next.coverLocalTemplate = patch.coverLocalTemplate;
        }
        next.coverLocalTemplateName = zuno::applyValue(coverLocalTemplateName,
                                                       patch.coverLocalTemplateName);
        next.keyword = zuno::applyValue(keyword, patch.keyword);
        next.localTemplateList = zuno::applyValue(localTemplateList, patch.localTemplateList);
        next.searchTemplateList = zuno::applyValue(searchTemplateList, patch.searchTemplateList);
        if (patch.clientEntity) {
            next.clientEntity = patch.clientEntity->value.value_or(nullptr);
        }
        next.folderDataList = zuno::applyValue(folderDataList, patch.folderDataList);
        if (patch.qiNiuToken) {
            next.qiNiuToken = patch.qiNiuToken->value.value_or(QString());
        }
        if (patch.templateData) {
            next.templateData = patch.templateData;
        }
        next.totalCount = zuno::applyValue(totalCount, patch.totalCount);
        next.page = zuno::applyValue(page, patch.page);
        next.loadCount = zuno::applyValue(loadCount, patch.loadCount);
        next.loadMsg = zuno::applyOptional(loadMsg, patch.loadMsg);
        next.errorMsg = zuno::applyOptional(errorMsg, patch.errorMsg);
        return next;
    }

    /// Shows `text` as the loading text (none closes it) and clears the error text.
    LocalTemplateState loadingMsgState(const std::optional<QString> &text) const
    {
        zuno::Optional<QString> load;
        load.value = text;
        return copyWith({.loadMsg = load, .errorMsg = zuno::Optional<QString>()});
    }
    /// Shows `text` as the error text (none clears it) and clears the loading text.
    LocalTemplateState errorMsgState(const std::optional<QString> &text) const
    {
        zuno::Optional<QString> error;
        error.value = text;
        return copyWith({.loadMsg = zuno::Optional<QString>(), .errorMsg = error});
    }

    friend bool operator==(const LocalTemplateState &, const LocalTemplateState &) = default;
};

} // namespace tessivane::local
