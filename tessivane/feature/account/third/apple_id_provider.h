#pragma once

#include "tessivane_export.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tessivane {

/// Sign in with Apple: asks the platform for an Apple ID credential (scopes e-mail and full
/// name) and gives its user identifier.
class TESSIVANE_EXPORT AppleIdProvider
{
public:
    virtual ~AppleIdProvider();
    /// Whether this platform can ask for an Apple ID at all.
    virtual bool isAvailable() const = 0;
    /// The credential's user identifier; none when the user cancelled or it failed.
    virtual QCoro::Task<std::optional<QString>> requestUserIdentifier() = 0;
};

/// What this application has: Apple's desktop sign-in needs the platform's own framework or a
/// web flow through a page of the maker's site, and neither is there, so the Apple entry is
/// shown disabled and a request ends without an identifier.
class TESSIVANE_EXPORT UnavailableAppleIdProvider final : public AppleIdProvider
{
public:
    bool isAvailable() const override { return false; }
    QCoro::Task<std::optional<QString>> requestUserIdentifier() override;
};

} // namespace tessivane
