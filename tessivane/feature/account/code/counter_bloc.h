#pragma once

#include "common/base_bloc_event.h"
#include "common/bloc.h"
#include "tessivane_export.h"

#include <QPointer>
#include <QWidget>

#include <variant>

namespace tessivane {

class CounterBloc;

namespace account {

/// The count-down now shows `seconds` (0: a code may be asked for).
struct CountdownEvent : BaseBlocEvent<CounterBloc, CountdownEvent>
{
    int seconds = 0;
};

struct CounterEvent : std::variant<CountdownEvent>
{
    using variant::variant;
    static CounterEvent updateCountdown(int seconds) { return CountdownEvent{{}, seconds}; }
};

} // namespace account

/// The seconds left before the next verification code may be asked for, shared by every code
/// field shown over one route. Its state is the number of seconds, 0 at first.
class TESSIVANE_EXPORT CounterBloc final : public Bloc<CounterBloc, account::CounterEvent, int>
{
public:
    CounterBloc();

    QCoro::Task<> on(const account::CountdownEvent &event);
};

/// Sends each tick of a count-down to the `CounterBloc` above `context`, for as long as that
/// view is open; afterwards the ticks go nowhere (the count-down still runs out by itself).
TESSIVANE_EXPORT std::function<void(int)> countdownTo(QPointer<QWidget> context);

} // namespace tessivane
