#pragma once

#include "model/bean/cloud_data.h"
#include "model/bean/folder_data.h"
#include "model/entity/client_entity.h"
#include "model/entity/template_data.h"
#include "widget/sort_dialog.h"

#include <zuno_optional/optional.h>

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tessivane::cloud_template {

/// A cloud upload the web service refused because the folder holds a template of that name,
/// kept for the overwrite: the objects are stored already.
struct UploadTemplateModel
{
    QString name;
    QString templateKey;
    QString imageKey;
    QString width;
    QString height;

    friend bool operator==(const UploadTemplateModel &, const UploadTemplateModel &) = default;
};

/// The cloud template manager's state: the user's folders and the selected one, the page of its
/// templates in the chosen order, the search, the upload from disk under way, and the transient
/// loading and error texts.
struct CloudTemplateMainState
{
    std::shared_ptr<const ClientEntity> clientEntity;
    QList<FolderData> folderList;
    /// None while a search is shown or when there are no folders.
    std::optional<QString> selectFolderId;
    CloudTemplateData cloudTemplateData;
    /// The search field's text as typed.
    QString keyword;
    /// The last search result; none before a search ran (and after the search was cleared).
    std::optional<QList<TemplateData>> searchTemplateList;
    /// None: the server's default order.
    std::optional<SortModel> sortModel;

    // The upload from disk.
    QString qiNiuToken;
    /// The preview rendered for the upload.
    QString imageFile;
    /// The picked file, uploaded as it is.
    QString templateFile;
    /// The plain template: the picked file, or its deciphered copy.
    QString decodeFile;
    QString uploadImageFileName;
    QString uploadTemplateFileName;
    bool isShowCoverDialog = false;
    std::optional<UploadTemplateModel> uploadTemplateModel;

    /// Counted from 1.
    int page = 1;
    /// Counts the page loads: the grid is drawn again after each, also when it came out equal.
    int pageLoadCount = 0;
    std::optional<QString> loadMsg;
    std::optional<QString> errorMsg;

    struct Patch
    {
        std::optional<zuno::Optional<std::shared_ptr<const ClientEntity>>> clientEntity;
        std::optional<QList<FolderData>> folderList;
        zuno::OptionalArg<QString> selectFolderId;
        std::optional<CloudTemplateData> cloudTemplateData;
        std::optional<QString> keyword;
        zuno::OptionalArg<QList<TemplateData>> searchTemplateList;
        zuno::OptionalArg<SortModel> sortModel;
        std::optional<QString> qiNiuToken;
        std::optional<QString> imageFile;
        std::optional<QString> templateFile;
        std::optional<QString> decodeFile;
        std::optional<QString> uploadImageFileName;
        std::optional<QString> uploadTemplateFileName;
        std::optional<bool> isShowCoverDialog;
        zuno::OptionalArg<UploadTemplateModel> uploadTemplateModel;
        std::optional<int> page;
        std::optional<int> pageLoadCount;
        zuno::OptionalArg<QString> loadMsg;
        zuno::OptionalArg<QString> errorMsg;
    };

    CloudTemplateMainState copyWith(const Patch &patch) const
    {
        CloudTemplateMainState next = *this;
        if (patch.clientEntity) {
            next.clientEntity = patch.clientEntity->value.value_or(nullptr);
        }
        next.folderList = zuno::applyValue(folderList, patch.folderList);
        next.selectFolderId = zuno::applyOptional(selectFolderId, patch.selectFolderId);
        next.cloudTemplateData = zuno::applyValue(cloudTemplateData, patch.cloudTemplateData);
        next.keyword = zuno::applyValue(keyword, patch.keyword);
        next.searchTemplateList = zuno::applyOptional(searchTemplateList, patch.searchTemplateList);
        next.sortModel = zuno::applyOptional(sortModel, patch.sortModel);
        next.qiNiuToken = zuno::applyValue(qiNiuToken, patch.qiNiuToken);
        next.imageFile = zuno::applyValue(imageFile, patch.imageFile);
        next.templateFile = zuno::applyValue(templateFile, patch.templateFile);
        next.decodeFile = zuno::applyValue(decodeFile, patch.decodeFile);
        next.uploadImageFileName = zuno::applyValue(uploadImageFileName, patch.uploadImageFileName);
        next.uploadTemplateFileName = zuno::applyValue(uploadTemplateFileName,
                                                       patch.uploadTemplateFileName);
        next.isShowCoverDialog = zuno::applyValue(isShowCoverDialog, patch.isShowCoverDialog);
        next.uploadTemplateModel = zuno::applyOptional(uploadTemplateModel,
                                                       patch.uploadTemplateModel);
        next.page = zuno::applyValue(page, patch.page);
        next.pageLoadCount = zuno::applyValue(pageLoadCount, patch.pageLoadCount);
        next.loadMsg = zuno::applyOptional(loadMsg, patch.loadMsg);
        next.errorMsg = zuno::applyOptional(errorMsg, patch.errorMsg);
        return next;
    }

    /// Shows `text` as the loading text (none closes it) and clears the error text.
    CloudTemplateMainState progress(const std::optional<QString> &text) const
    {
        zuno::Optional<QString> load;
        load.value = text;
        return copyWith({.loadMsg = load, .errorMsg = zuno::Optional<QString>()});
    }
    /// Shows `text` as the error text (none clears both texts) and clears the loading text.
    CloudTemplateMainState error(const std::optional<QString> &text) const
    {
        zuno::Optional<QString> shown;
        shown.value = text;
        return copyWith({.loadMsg = zuno::Optional<QString>(), .errorMsg = shown});
    }

    /// Whether the grid shows search results: a search ran and its text is still in the field.
    bool showsSearch() const { return !keyword.isEmpty() && searchTemplateList.has_value(); }

    friend bool operator==(const CloudTemplateMainState &, const CloudTemplateMainState &) = default;
};

} // namespace tessivane::cloud_template
