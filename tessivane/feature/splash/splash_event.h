#pragma once

#include "common/base_bloc_event.h"

#include <variant>

namespace tessivane {

class SplashBloc;

namespace splash {

/// Restore the saved sign-in and send the start-up usage event.
struct GetPrepareDataEvent : BaseBlocEvent<SplashBloc, GetPrepareDataEvent>
{};

using SplashEvent = std::variant<GetPrepareDataEvent>;

} // namespace splash
} // namespace tessivane
