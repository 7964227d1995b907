#pragma once

#include "tessivane_export.h"

#include <QString>

namespace tessivane {

/// The kind of an account name; its number goes to the account calls.
enum class AccountType {
    Phone,
    Email
};

/// What a verification code is for; its number goes to the account calls as `smsType` or `event`.
enum class CodeType {
    Register,
    Reset,
    Login,
    Cancellation,
    Bind
};

/// An external sign-in; its number goes to the account calls as `third_type`.
enum class ThirdPartyLoginType {
    Wechat,
    Qq,
    Google,
    Apple
};

/// phone 1, email 2.
TESSIVANE_EXPORT int accountTypeValue(AccountType type);
/// register 1, reset 2, login 3, cancellation 4, bind 5.
TESSIVANE_EXPORT int codeTypeValue(CodeType type);
/// wechat 1, qq 2, google 3, apple 5.
TESSIVANE_EXPORT int thirdTypeValue(ThirdPartyLoginType type);

} // namespace tessivane
