#pragma once

#include <zuno_optional/optional.h>

#include <QString>

#include <memory>
#include <optional>

namespace tessivane {

struct ClientEntity;

namespace splash {

/// What start-up preparation found: the user whose sign-in is restored, or none.
struct PrepareData
{
    std::shared_ptr<const ClientEntity> user;
};

struct SplashState
{
    /// The preparation's result; a new object each time it completes.
    std::shared_ptr<const PrepareData> prepareData;
    std::optional<QString> errorMsg;

    struct Patch
    {
        zuno::OptionalArg<QString> errorMsg;
        std::optional<zuno::Optional<std::shared_ptr<const PrepareData>>> prepareData;
    };
    SplashState copyWith(const Patch &patch) const
    {
        SplashState next = *this;
        next.errorMsg = zuno::applyOptional(errorMsg, patch.errorMsg);
        if (patch.prepareData) {
            next.prepareData = patch.prepareData->value.value_or(nullptr);
        }
        return next;
    }

    /// No result and no error: preparing.
    SplashState errorState() const
    {
        return copyWith({.errorMsg = zuno::Optional<QString>(),
                         .prepareData = zuno::Optional<std::shared_ptr<const PrepareData>>()});
    }
    SplashState intiSuccessState(std::shared_ptr<const PrepareData> data) const
    {
        return copyWith({.errorMsg = zuno::Optional<QString>(), .prepareData = zuno::Optional(data)});
    }
    /// Preparation failed with `message`.
    SplashState failedState(const QString &message) const
    {
        return copyWith({.errorMsg = zuno::Optional(message)});
    }
};

} // namespace splash
} // namespace tessivane
