#include "feature/account/code/counter_bloc.h"

namespace tessivane {

CounterBloc::CounterBloc()
    : Bloc(0)
{}

QCoro::Task<> CounterBloc::on(const account::CountdownEvent &event)
{
    emitState(event.seconds);
    co_return;
}

std::function<void(int)> countdownTo(QPointer<QWidget> context)
{
    return [context](int seconds) {
        if (!context) {
            return;
        }
        try {
            read<CounterBloc>(context).add(account::CounterEvent::updateCountdown(seconds));
        } catch (const ProviderNotFoundException &) {
            // The view left its route: nobody shows this count-down any more.
        }
    };
}

} // namespace tessivane
