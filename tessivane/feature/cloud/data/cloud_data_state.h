/*
 * Holds the cloud data page's state as an immutable value: every change is a copy made by copyWith
 * from a Patch, in which a field left unset keeps its old value. The named helpers below are the
 * usual transitions, and the ones that set one overlay text clear the other. Defaulted equality
 * lets two states be compared field by field.
 */
#pragma once

#include "model/bean/cloud_data.h"
#include "model/bean/folder_data.h"
#include "model/bean/qi_niu_data.h"
#include "model/entity/client_entity.h"
#include "widget/sort_dialog.h"

#include <zuno_optional/optional.h>

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tessivane::cloud_data {

/// What the cloud data page shows: the user's data folders and the chosen one (or the results of
/// a search, `selectIndex` −1), the chosen folder's files, the file whose menu was opened last,
/// the texts of the naming dialogs, the sort order, the last upload grant and the overlay texts.
struct CloudDataState
{
    // Null when no user is known; a Patch can set it back to null.
    std::shared_ptr<const ClientEntity> clientEntity;
    QString keyword;
    std::optional<QString> folderName;
    std::optional<QString> folderRename;
    std::optional<QString> fileRename;
    QList<FolderData> folderList;
    /// −1 while search results are shown.
    int selectIndex = 0;
    std::optional<FolderData> currentFolderData;
    CloudData cloudData;
    // Row of currentFileData in the list shown; only selectFileState sets it.
    int fileSelectIndex = 0;
    std::optional<CloudFileData> currentFileData;
    QList<CloudFileData> searchFileList;
    std::optional<SortModel> sortModel;
    std::optional<QiNiuData> qiNiuData;
    // Overlay texts: each helper that sets one of these clears the other.
    std::optional<QString> loadMsg;
    std::optional<QString> errorMsg;

    // Fields of zuno::OptionalArg type can also be cleared by passing an empty zuno::Optional,
    // while std::optional fields can only be replaced.
    struct Patch
    {
        // Two levels: the outer optional says whether to change the entity at all, and an empty
        // inner value sets it to null.
        std::optional<zuno::Optional<std::shared_ptr<const ClientEntity>>> clientEntity;
        std::optional<QString> keyword;
        std::optional<QString> folderName;
        std::optional<QString> folderRename;
        std::optional<QString> fileRename;
        std::optional<QList<FolderData>> folderList;
        std::optional<int> selectIndex;
        zuno::OptionalArg<FolderData> currentFolderData;
        std::optional<CloudData> cloudData;
        std::optional<int> fileSelectIndex;
        zuno::OptionalArg<CloudFileData> currentFileData;
        std::optional<QList<CloudFileData>> searchFileList;
        std::optional<SortModel> sortModel;
        zuno::OptionalArg<QiNiuData> qiNiuData;
        zuno::OptionalArg<QString> loadMsg;
        zuno::OptionalArg<QString> errorMsg;
    };

    CloudDataState copyWith(const Patch &p) const
    {
        using zuno::applyOptional;
        using zuno::applyValue;
        // Starts from a full copy so every field the patch leaves unset stays as it was.
        CloudDataState n = *this;
        if (p.clientEntity) {
            n.clientEntity = p.clientEntity->value.value_or(nullptr);
        }
        n.keyword = applyValue(keyword, p.keyword);
        // Plain assignment of a set optional: folderName, folderRename, fileRename and sortModel
        // can take a new value but cannot go back to empty through copyWith.
        if (p.folderName) {
            n.folderName = p.folderName;
        }
        if (p.folderRename) {
            n.folderRename = p.folderRename;
        }
        if (p.fileRename) {
            n.fileRename = p.fileRename;
        }
        n.folderList = applyValue(folderList, p.folderList);
        n.selectIndex = applyValue(selectIndex, p.selectIndex);
        n.currentFolderData = applyOptional(currentFolderData, p.currentFolderData);
        n.cloudData = applyValue(cloudData, p.cloudData);
        n.fileSelectIndex = applyValue(fileSelectIndex, p.fileSelectIndex);
        n.currentFileData = applyOptional(currentFileData, p.currentFileData);
        n.searchFileList = applyValue(searchFileList, p.searchFileList);
        if (p.sortModel) {
            n.sortModel = p.sortModel;
        }
        n.qiNiuData = applyOptional(qiNiuData, p.qiNiuData);
        n.loadMsg = applyOptional(loadMsg, p.loadMsg);
        n.errorMsg = applyOptional(errorMsg, p.errorMsg);
        return n;
    }

    // An empty value that clears a clearable field when given to it.
    static zuno::Optional<QString> none() { return zuno::Optional<QString>(); }

    // Shows a loading text and drops any error text, so the two overlays do not show at once.
    CloudDataState loadingMsgState(const QString &text) const
    {
        return copyWith({.loadMsg = zuno::Optional(text), .errorMsg = none()});
    }
    CloudDataState errorMsgState(const QString &text) const
    {
        return copyWith({.loadMsg = none(), .errorMsg = zuno::Optional(text)});
    }
    CloudDataState folderListState(const QList<FolderData> &list) const
    {
        return copyWith({.folderList = list, .loadMsg = none(), .errorMsg = none()});
    }
    // Leaves the overlay texts as they are, unlike the loading helpers.
    CloudDataState selectFolderState(int index, const FolderData &folder) const
    {
        return copyWith({.selectIndex = index, .currentFolderData = zuno::Optional(folder)});
    }
    // New folder contents also empty the search results and end both overlays; selectIndex is left
    // as it is.
    CloudDataState cloudDataState(const CloudData &data) const
    {
        return copyWith({.cloudData = data,
                         .searchFileList = QList<CloudFileData>(),
                         .loadMsg = none(),
                         .errorMsg = none()});
    }
    CloudDataState selectFileState(int index, const CloudFileData &file) const
    {
        return copyWith({.fileSelectIndex = index, .currentFileData = zuno::Optional(file)});
    }
    // Entering search: selectIndex −1 makes searching() true, and the chosen folder and file are
    // cleared along with both overlays.
    CloudDataState searchFileListState(const QList<CloudFileData> &list) const
    {
        return copyWith({.selectIndex = -1,
                         .currentFolderData = zuno::Optional<FolderData>(),
                         .currentFileData = zuno::Optional<CloudFileData>(),
                         .searchFileList = list,
                         .loadMsg = none(),
                         .errorMsg = none()});
    }
    // After a folder deletion: back to index 0 with no folder or file chosen; folderList and
    // cloudData are left unchanged.
    CloudDataState delClassState() const
    {
        return copyWith({.selectIndex = 0,
                         .currentFolderData = zuno::Optional<FolderData>(),
                         .currentFileData = zuno::Optional<CloudFileData>(),
                         .loadMsg = none(),
                         .errorMsg = none()});
    }
    // Keeps the upload grant and ends both overlays.
    CloudDataState qiNiuDataState(const QiNiuData &grant) const
    {
        return copyWith({.qiNiuData = zuno::Optional(grant), .loadMsg = none(), .errorMsg = none()});
    }

    /// Whether search results are shown instead of a folder's files.
    bool searching() const { return selectIndex == -1; }

    // Compares every field in order, so each field type must supply ==.
    friend bool operator==(const CloudDataState &, const CloudDataState &) = default;
};

} // namespace tessivane::cloud_data
