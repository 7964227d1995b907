#pragma once

#include "model/enums/account_enums.h"
#include "tessivane_export.h"

#include <QMetaType>
#include <QString>

class QDebug;

namespace tessivane {

/// Who an external sign-in service says the user is. Today the account service takes the
/// provider's user identifier alone (`openid`); the result is kept in this one type so that a
/// proof the service can check (a signed token) joins it here once the service takes one. The
/// identifier lets anybody who has it sign in, so it is never logged.
struct TESSIVANE_EXPORT ExternalIdentity
{
    ThirdPartyLoginType type = ThirdPartyLoginType::Wechat;
    QString openid;

    friend bool operator==(const ExternalIdentity &, const ExternalIdentity &) = default;
};

/// "ExternalIdentity(third type 2, openid: <12 characters>)": the identifier itself
/// is left out.
TESSIVANE_EXPORT QDebug operator<<(QDebug debug, const ExternalIdentity &identity);

} // namespace tessivane

Q_DECLARE_METATYPE(tessivane::ExternalIdentity)
