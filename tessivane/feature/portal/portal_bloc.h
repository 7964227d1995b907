#pragma once

#include "common/bloc.h"
#include "feature/portal/portal_event.h"
#include "feature/portal/portal_state.h"

#include <functional>
#include <optional>

namespace tessivane {

class ClientRepository;
class ResourceRepository;

/// What the main window's state machine makes happen outside its state: the overlay's short
/// notice and loading indicator, and the installer step. The screens use `standard()`; tests
/// record them instead.
struct PortalEffects
{
    /// The overlay's plain short notice (the answer to a version check the user asked for).
    std::function<void(const QString &text)> toast;
    /// The overlay's loading indicator with a text, on screen until the program ends; none
    /// takes it away.
    std::function<void(const std::optional<QString> &text)> showLoading;
    /// Hands the verified update package to the system and ends the program a moment later;
    /// throws, leaving the program running, when the package cannot be opened.
    std::function<QCoro::Task<>(QString packagePath)> installApp;

    static PortalEffects standard();
};

/// The main window's state machine: which page it shows, the signed-in user and their profile,
/// the update check with its download, check and installer step, the font list of the editor,
/// the maker's help, download and shop pages, and forgetting the saved sign-in.
class PortalBloc final : public Bloc<PortalBloc, portal::PortalEvent, portal::PortalState>
{
public:
    PortalBloc(std::shared_ptr<ClientRepository> clientRepository,
               std::shared_ptr<ResourceRepository> resourceRepository,
               PortalEffects effects = PortalEffects::standard());

    QCoro::Task<> on(const portal::ChangePortalType &event);
    QCoro::Task<> on(const portal::ClientEntityChange &event);
    QCoro::Task<> on(const portal::GetUserInfoEvent &event);
    QCoro::Task<> on(const portal::GetFontListEvent &event);
    QCoro::Task<> on(const portal::DownloadCenterEvent &event);
    QCoro::Task<> on(const portal::HelpCenterEvent &event);
    QCoro::Task<> on(const portal::LogoutEvent &event);
    QCoro::Task<> on(const portal::CheckUpdateEvent &event);
    QCoro::Task<> on(const portal::DownloadUpdateEvent &event);
    QCoro::Task<> on(const portal::OpenStoreEvent &event);

    /// Where the update package is stored: the package folder followed by "Tessivane" and the
    /// package kind of this platform (".dmg" on macOS, ".deb" elsewhere).
    static QString packagePath();
    /// The shop's sign-in key of `user`: Base64 of the compact JSON object with "account" (the
    /// phone, or the e-mail when the phone is empty), "auth_token", "user_id" and "appid", in
    /// that order.
    static QString shopKey(const ClientEntity &user, const QString &appId);

private:
    std::shared_ptr<ClientRepository> m_clientRepository;
    std::shared_ptr<ResourceRepository> m_resourceRepository;
    PortalEffects m_effects;
};

} // namespace tessivane
