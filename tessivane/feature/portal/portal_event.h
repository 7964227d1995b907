#pragma once

#include "common/base_bloc_event.h"
#include "feature/portal/portal_type.h"

#include <memory>
#include <variant>

namespace tessivane {

class PortalBloc;
struct ClientEntity;

namespace portal {

/// Show another page in the content area.
struct ChangePortalType
{
    PortalType portalType;
};
/// The signed-in user, as the app state has it.
struct ClientEntityChange
{
    std::shared_ptr<const ClientEntity> clientEntity;
};
/// Ask the web service for a newer version; `isUserAction` when the user asked.
struct CheckUpdateEvent
{
    bool isUserAction = false;
};
/// Fetch the signed-in user's profile.
struct GetUserInfoEvent
{};
/// Fetch the downloadable fonts into the app-wide font list.
struct GetFontListEvent
{};
/// Open the maker's download page in the browser.
struct DownloadCenterEvent
{};
/// Open the maker's help page in the browser.
struct HelpCenterEvent
{};
/// Forget the saved sign-in.
struct LogoutEvent
{};
/// Download, check and open the update package of the last check.
struct DownloadUpdateEvent
{};
/// Open the online shop in the browser.
struct OpenStoreEvent
{};

/// The events of the main window's state machine, made through the factories below and sent
/// with `send` from a view of the main window.
struct PortalEvent
    : std::variant<ChangePortalType,
                   ClientEntityChange,
                   CheckUpdateEvent,
                   GetUserInfoEvent,
                   GetFontListEvent,
                   DownloadCenterEvent,
                   HelpCenterEvent,
                   LogoutEvent,
                   DownloadUpdateEvent,
                   OpenStoreEvent>
    , BaseBlocEvent<PortalBloc, PortalEvent>
{
    using variant::variant;

    static PortalEvent changePortalType(PortalType type) { return ChangePortalType{type}; }
    static PortalEvent clientEntityChange(std::shared_ptr<const ClientEntity> user)
    {
        return ClientEntityChange{std::move(user)};
    }
    static PortalEvent checkUpdate(bool isUserAction) { return CheckUpdateEvent{isUserAction}; }
    static PortalEvent getUserInfo() { return GetUserInfoEvent{}; }
    static PortalEvent getFontList() { return GetFontListEvent{}; }
    static PortalEvent downloadCenter() { return DownloadCenterEvent{}; }
    static PortalEvent helpCenter() { return HelpCenterEvent{}; }
    static PortalEvent logout() { return LogoutEvent{}; }
    static PortalEvent downloadUpdate() { return DownloadUpdateEvent{}; }
    static PortalEvent openStore() { return OpenStoreEvent{}; }
};

} // namespace portal
} // namespace tessivane
