/*
 * Holds the copy dialog's state and the patch-based way to change it. copyWith copies the state
 * and overwrites only the fields the Patch sets. Three helpers build the usual transitions
 * (loading, folders loaded, error), each setting both texts so that at most one of them shows.
 */
#pragma once

#include "model/bean/folder_data.h"
#include "model/entity/client_entity.h"

#include <zuno_optional/optional.h>

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tessivane::copy_dialog {

/// The copy dialog's state: the signed-in user, their cloud template folders and the transient
/// loading and error texts.
struct CopyState
{
    std::shared_ptr<const ClientEntity> clientEntity;
    QList<FolderData> folderDataList;
    std::optional<QString> loadMsg;
    std::optional<QString> errorMsg;

    struct Patch
    {
        // The outer optional says whether to touch the user at all; an inner value that is empty
        // stores nullptr.
        std::optional<zuno::Optional<std::shared_ptr<const ClientEntity>>> clientEntity;
        std::optional<QList<FolderData>> folderDataList;
        zuno::OptionalArg<QString> loadMsg;
        zuno::OptionalArg<QString> errorMsg;
    };

    CopyState copyWith(const Patch &patch) const
    {
        CopyState next = *this;
        if (patch.clientEntity) {
            next.clientEntity = patch.clientEntity->value.value_or(nullptr);
        }
        next.folderDataList = zuno::applyValue(folderDataList, patch.folderDataList);
        next.loadMsg = zuno::applyOptional(loadMsg, patch.loadMsg);
        next.errorMsg = zuno::applyOptional(errorMsg, patch.errorMsg);
        return next;
    }

    CopyState loadingMsgState(const QString &text) const
    {
        return copyWith({.loadMsg = zuno::Optional(text), .errorMsg = zuno::Optional<QString>()});
    }
    // Taking the list by value lets a caller move it in; both texts are cleared with it.
    CopyState folderDataListState(QList<FolderData> list) const
    {
        return copyWith({.folderDataList = std::move(list),
                         .loadMsg = zuno::Optional<QString>(),
                         .errorMsg = zuno::Optional<QString>()});
    }
    CopyState errorMsgState(const QString &text) const
    {
        return copyWith({.loadMsg = zuno::Optional<QString>(), .errorMsg = zuno::Optional(text)});
    }

    // Equality compares clientEntity by pointer, so the same user in a new object counts as a
    // change.
    friend bool operator==(const CopyState &, const CopyState &) = default;
};

} // namespace tessivane::copy_dialog
