/*
 * Holds the home page's state as a value that is never changed in place. Each change makes a new
 * HomeState through copyWith and a Patch whose set members name what changes. The three helpers
 * build the usual patches for a loading text, an error text and a freshly loaded recent list.
 * Equality compares every member, so a listener can tell whether a new state differs from the
 * previous one.
 */
#pragma once

#include "model/bean/ad_list_data.h"
#include "model/entity/client_entity.h"
#include "model/entity/template_data.h"

#include <zuno_optional/optional.h>

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tessivane::home {

/// The home page's state: the signed-in user, their recently used templates, the card pressed
/// last, the rename text being typed, the home-page banner slot and the transient loading and
/// error texts.
struct HomeState
{
    std::shared_ptr<const ClientEntity> clientEntity;
    /// In the service's order.
    QList<TemplateData> userRecentTemList;
    std::optional<TemplateData> currentTemplateData;
    QString labelRename;
    std::optional<AdListData> adListData;
    std::optional<QString> loadMsg;
    std::optional<QString> errorMsg;

    // For clientEntity, currentTemplateData and adListData an unset member keeps the old value.
    // clientEntity is wrapped twice so that a set patch whose inner value is empty clears the user
    // to nullptr.
    struct Patch
    {
        std::optional<zuno::Optional<std::shared_ptr<const ClientEntity>>> clientEntity;
        std::optional<QList<TemplateData>> userRecentTemList;
        std::optional<TemplateData> currentTemplateData;
        std::optional<QString> labelRename;
        std::optional<AdListData> adListData;
        zuno::OptionalArg<QString> loadMsg;
        zuno::OptionalArg<QString> errorMsg;
    };
    HomeState copyWith(const Patch &patch) const
    {
        HomeState next = *this;
        if (patch.clientEntity) {
            // value_or(nullptr) turns a set patch with no inner value into a signed-out state
            // rather than leaving the previous user.
            next.clientEntity = patch.clientEntity->value.value_or(nullptr);
        }
        next.userRecentTemList = zuno::applyValue(userRecentTemList, patch.userRecentTemList);
        // currentTemplateData and adListData can be replaced but never cleared through a patch,
        // because an empty optional here means no change.
        if (patch.currentTemplateData) {
            next.currentTemplateData = patch.currentTemplateData;
        }
        next.labelRename = zuno::applyValue(labelRename, patch.labelRename);
        if (patch.adListData) {
            next.adListData = patch.adListData;
        }
        next.loadMsg = zuno::applyOptional(loadMsg, patch.loadMsg);
        next.errorMsg = zuno::applyOptional(errorMsg, patch.errorMsg);
        return next;
    }

    HomeState loadingMsgState(const std::optional<QString> &text) const
    {
        zuno::Optional<QString> load;
        load.value = text;
        // The loading text may itself be absent; an empty error wrapper is passed with it.
        return copyWith({.loadMsg = load, .errorMsg = zuno::Optional<QString>()});
    }
    HomeState errorMsgState(const QString &text) const
    {
        return copyWith({.loadMsg = zuno::Optional<QString>(), .errorMsg = zuno::Optional(text)});
    }
    HomeState userRecentTemListState(QList<TemplateData> list) const
    {
        return copyWith({.userRecentTemList = std::move(list),
                         .loadMsg = zuno::Optional<QString>(),
                         .errorMsg = zuno::Optional<QString>()});
    }

    // Defaulted, so clientEntity compares by pointer: two states holding equal but separate
    // ClientEntity objects are unequal.
    friend bool operator==(const HomeState &, const HomeState &) = default;
};

} // namespace tessivane::home
