#pragma once

#include "tessivane_export.h"

#include <zuno_optional/optional.h>

#include <QString>

#include <optional>

class QDebug;

namespace tessivane::account {

/// What the password reset form shows and what a reset sends.
struct TESSIVANE_EXPORT AccountResetState
{
    QString account;
    QString msgCode;
    QString password;
    QString confirmPassword;
    std::optional<QString> loadingMsg;
    std::optional<QString> errorMsg;
    /// The service took the new password.
    bool resetSuccess = false;
    /// A code request is on its way.
    bool sendingCode = false;

    struct Patch
    {
        std::optional<QString> account;
        std::optional<QString> msgCode;
        std::optional<QString> password;
        std::optional<QString> confirmPassword;
        zuno::OptionalArg<QString> loadingMsg;
        zuno::OptionalArg<QString> errorMsg;
        std::optional<bool> resetSuccess;
        std::optional<bool> sendingCode;
    };
    AccountResetState copyWith(const Patch &patch) const;

    AccountResetState errorMsgState(const std::optional<QString> &text) const;

    friend bool operator==(const AccountResetState &, const AccountResetState &) = default;
};

/// The state for the log, without the passwords and the code.
TESSIVANE_EXPORT QDebug operator<<(QDebug debug, const AccountResetState &state);

} // namespace tessivane::account
