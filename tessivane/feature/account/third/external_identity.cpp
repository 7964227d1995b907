/*
 * Prints an identity for debug output as its sign-in type's value and the openid's length, never
 * the identifier itself.
 */
#include "feature/account/third/external_identity.h"

#include <QDebug>

namespace tessivane {

QDebug operator<<(QDebug debug, const ExternalIdentity &identity)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "ExternalIdentity(" << "third type " << thirdTypeValue(identity.type)
                    << ", openid: <" << identity.openid.size() << " characters>)";
    return debug;
}

} // namespace tessivane
