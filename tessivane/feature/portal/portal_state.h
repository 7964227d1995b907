#pragma once

#include "feature/portal/portal_type.h"
#include "model/bean/upgrade_app_data.h"
#include "model/bean/user_info_data.h"
#include "model/entity/client_entity.h"

#include <zuno_optional/optional.h>

#include <QString>

#include <memory>
#include <optional>

namespace tessivane::portal {

/// The main window's state: the page it shows, who is signed in and their profile, the result of
/// the last update check (until its download starts) and the transient loading and error texts.
struct PortalState
{
    std::shared_ptr<const ClientEntity> clientEntity;
    PortalType portalType = PortalType::Home;
    std::optional<UserInfoData> userInfoData;
    /// A new object for every successful check, so a repeated check is a change.
    std::shared_ptr<const UpgradeAppData> upgradeAppData;
    /// Whether the check that produced `upgradeAppData` was asked for by the user.
    bool isUserAction = false;
    std::optional<QString> loadMsg;
    std::optional<QString> errorMsg;

    struct Patch
    {
        std::optional<std::shared_ptr<const ClientEntity>> clientEntity;
        std::optional<PortalType> portalType;
        zuno::OptionalArg<UserInfoData> userInfoData;
        std::optional<zuno::Optional<std::shared_ptr<const UpgradeAppData>>> upgradeAppData;
        std::optional<bool> isUserAction;
        zuno::OptionalArg<QString> loadMsg;
        zuno::OptionalArg<QString> errorMsg;
    };
    PortalState copyWith(const Patch &patch) const
    {
        PortalState next = *this;
        next.clientEntity = zuno::applyValue(clientEntity, patch.clientEntity);
        next.portalType = zuno::applyValue(portalType, patch.portalType);
        next.userInfoData = zuno::applyOptional(userInfoData, patch.userInfoData);
        if (patch.upgradeAppData) {
            next.upgradeAppData = patch.upgradeAppData->value.value_or(nullptr);
        }
        next.isUserAction = zuno::applyValue(isUserAction, patch.isUserAction);
        next.loadMsg = zuno::applyOptional(loadMsg, patch.loadMsg);
        next.errorMsg = zuno::applyOptional(errorMsg, patch.errorMsg);
        return next;
    }

    PortalState loadingMsgState(const std::optional<QString> &text) const
    {
        zuno::Optional<QString> load;
        load.value = text;
        return copyWith({.loadMsg = load, .errorMsg = zuno::Optional<QString>()});
    }
    PortalState errorMsgState(const QString &text) const
    {
        return copyWith({.loadMsg = zuno::Optional<QString>(), .errorMsg = zuno::Optional(text)});
    }

    friend bool operator==(const PortalState &, const PortalState &) = default;
};

} // namespace tessivane::portal
