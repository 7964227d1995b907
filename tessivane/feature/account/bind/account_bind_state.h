#pragma once

#include "model/entity/client_entity.h"
#include "tessivane_export.h"

#include <zuno_optional/optional.h>

#include <QString>

#include <memory>
#include <optional>

class QDebug;

namespace tessivane::account {

/// What the binding page shows: the account and code typed, and whether the external account
/// is bound (with the user record the service returned).
struct TESSIVANE_EXPORT AccountBindState
{
    QString account;
    QString code;
    /// The service bound the account and the record is saved.
    bool bindState = false;
    std::shared_ptr<const ClientEntity> client;
    std::optional<QString> loadMsg;
    std::optional<QString> errorMsg;
    /// A code request is on its way.
    bool sendingCode = false;

    struct Patch
    {
        std::optional<QString> account;
        std::optional<QString> code;
        std::optional<bool> bindState;
        std::optional<std::shared_ptr<const ClientEntity>> client;
        zuno::OptionalArg<QString> loadMsg;
        zuno::OptionalArg<QString> errorMsg;
        std::optional<bool> sendingCode;
    };
    AccountBindState copyWith(const Patch &patch) const;

    /// The tip dialog with `text` (none: no tip dialog); no progress overlay.
    AccountBindState errorMsgState(const std::optional<QString> &text) const;

    friend bool operator==(const AccountBindState &, const AccountBindState &) = default;
};

/// The state for the log, without the code.
TESSIVANE_EXPORT QDebug operator<<(QDebug debug, const AccountBindState &state);

} // namespace tessivane::account
