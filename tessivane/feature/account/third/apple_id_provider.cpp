/*
 * Gives the Apple ID interface its destructor and an implementation whose request always finishes
 * with no identifier.
 */
#include "feature/account/third/apple_id_provider.h"

namespace tessivane {

AppleIdProvider::~AppleIdProvider() = default;

QCoro::Task<std::optional<QString>> UnavailableAppleIdProvider::requestUserIdentifier()
{
    co_return std::nullopt;
}

} // namespace tessivane
