/*
 * Maps the account enums to the numbers the account calls send. Each of the two switches covers
 * every enumerator, and its last case breaks to a shared return of 5.
 */
#include "model/enums/account_enums.h"

namespace tessivane {

int accountTypeValue(AccountType type)
{
    // Any value other than Phone, including an out-of-range cast, gives 2.
    return type == AccountType::Phone ? 1 : 2;
}

int codeTypeValue(CodeType type)
{
    switch (type) {
    case CodeType::Register:
        return 1;
    case CodeType::Reset:
        return 2;
    case CodeType::Login:
        return 3;
    case CodeType::Cancellation:
        return 4;
    case CodeType::Bind:
        // An out-of-range value also falls through to 5.
        break;
    }
    return 5;
}

int thirdTypeValue(ThirdPartyLoginType type)
{
    switch (type) {
    case ThirdPartyLoginType::Wechat:
        return 1;
    case ThirdPartyLoginType::Qq:
        return 2;
    case ThirdPartyLoginType::Google:
        return 3;
    case ThirdPartyLoginType::Apple:
        break;
    }
    return 5;
}

} // namespace tessivane
