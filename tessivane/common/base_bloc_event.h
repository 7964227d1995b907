#pragma once

#include "common/provider.h"

namespace tessivane {

/// The base of screen events. `send` delivers the event to the state machine `B` found above the
/// sending view (the route's, or the root's); it throws `ProviderNotFoundException` when there is
/// none, and the event is not delivered. `Derived` is the event type itself:
///
///     struct GetPrepareDataEvent : BaseBlocEvent<SplashBloc, GetPrepareDataEvent> {};
///     GetPrepareDataEvent{}.send(this);
template<typename B, typename Derived>
struct BaseBlocEvent
{
    void send(const QWidget *context) const
    {
        read<B>(context).add(static_cast<const Derived &>(*this));
    }
};

} // namespace tessivane
