#pragma once

#include "common/bloc.h"
#include "model/enums/account_enums.h"
#include "feature/account/account_hooks.h"
#include "model/bean/sms_code_verify_data.h"
#include "tessivane_export.h"

#include <zuno_optional/optional.h>

#include <memory>
#include <optional>
#include <variant>

namespace tessivane {

class ClientRepository;

namespace account {

/// The image check before a code goes to a phone: the picture and the session it belongs to.
/// `loading` is true while a picture is being fetched.
struct TESSIVANE_EXPORT AccountSmsCodeState
{
    std::optional<SmsCodeVerifyData> verifyData;
    bool loading = false;

    /// Always replaces `verifyData` with the wrapped value.
    AccountSmsCodeState copyWith(zuno::Optional<SmsCodeVerifyData> verifyData) const;

    friend bool operator==(const AccountSmsCodeState &, const AccountSmsCodeState &) = default;
};

/// Fetches a new picture for a code of `codeType`.
struct GetSmsCodeImageVerifyEvent
{
    CodeType codeType;
};

struct AccountSmsCodeEvent : std::variant<GetSmsCodeImageVerifyEvent>
{
    using variant::variant;
    static AccountSmsCodeEvent getSmsCodeImageVerify(CodeType type)
    {
        return GetSmsCodeImageVerifyEvent{type};
    }
};

} // namespace account

/// The state machine of the image check; a route makes one, with the application's
/// `ClientRepository`, and every check dialog over the route shares it: a dialog opened again
/// shows the last picture until the new one arrives, and keeps it when the new one fails.
class TESSIVANE_EXPORT AccountSmsCodeBloc final
    : public Bloc<AccountSmsCodeBloc, account::AccountSmsCodeEvent, account::AccountSmsCodeState>
{
public:
    explicit AccountSmsCodeBloc(std::shared_ptr<ClientRepository> repository,
                                AccountHooks hooks = {});

    QCoro::Task<> on(const account::GetSmsCodeImageVerifyEvent &event);

private:
    std::shared_ptr<ClientRepository> m_repository;
    AccountHooks m_hooks;
};

} // namespace tessivane
