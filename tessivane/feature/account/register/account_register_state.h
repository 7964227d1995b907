#pragma once

#include "model/enums/account_enums.h"
#include "model/entity/client_entity.h"
#include "tessivane_export.h"

#include <zuno_optional/optional.h>

#include <QString>

#include <memory>
#include <optional>

class QDebug;

namespace tessivane::account {

/// What the registration dialog shows and what a registration sends.
struct TESSIVANE_EXPORT AccountRegisterState
{
    /// The new user, set once registration and saving succeeded.
    std::shared_ptr<const ClientEntity> loginClient;
    AccountType accountType = AccountType::Phone;
    QString username;
    QString account;
    QString code;
    QString password;
    QString confirmPassword;
    bool agreePolicy = false;
    std::optional<QString> loadingMsg;
    std::optional<QString> errorMsg;
    /// A code request is on its way.
    bool sendingCode = false;

    struct Patch
    {
        std::optional<zuno::Optional<std::shared_ptr<const ClientEntity>>> loginClient;
        std::optional<AccountType> accountType;
        std::optional<QString> username;
        std::optional<QString> account;
        std::optional<QString> code;
        std::optional<QString> password;
        std::optional<QString> confirmPassword;
        std::optional<bool> agreePolicy;
        zuno::OptionalArg<QString> loadingMsg;
        zuno::OptionalArg<QString> errorMsg;
        std::optional<bool> sendingCode;
    };
    AccountRegisterState copyWith(const Patch &patch) const;

    AccountRegisterState loadingMsgState(const QString &text) const;
    AccountRegisterState errorMsgState(const std::optional<QString> &text) const;
    AccountRegisterState loginSuccessState(std::shared_ptr<const ClientEntity> user) const;

    friend bool operator==(const AccountRegisterState &, const AccountRegisterState &) = default;
};

/// The state for the log, without the passwords and the code.
TESSIVANE_EXPORT QDebug operator<<(QDebug debug, const AccountRegisterState &state);

} // namespace tessivane::account
