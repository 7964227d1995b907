#pragma once

#include "common/base_bloc_event.h"

#include <memory>
#include <variant>

namespace tessivane {

class CopyBloc;
struct ClientEntity;

namespace copy_dialog {

/// The dialog opened for this user (none: nobody is signed in).
struct ClientEntityChange
{
    std::shared_ptr<const ClientEntity> clientEntity;
};
/// Load the user's cloud template folders.
struct GetFolderListEvent
{};

/// The events of the copy dialog's state machine.
struct CopyEvent : std::variant<ClientEntityChange, GetFolderListEvent>,
                   BaseBlocEvent<CopyBloc, CopyEvent>
{
    using variant::variant;

    static CopyEvent clientEntityChange(std::shared_ptr<const ClientEntity> user)
    {
        return ClientEntityChange{std::move(user)};
    }
    static CopyEvent getFolderList() { return GetFolderListEvent{}; }
};

} // namespace copy_dialog
} // namespace tessivane
