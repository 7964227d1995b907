/*
 * Waits on a one-shot gate that opens either when the central's adapter-state stream reports On or
 * when the bloc emits closed. Once it opens, the closed connection and the stream subscription are
 * both dropped, and the result is true only when the adapter came on and the bloc is still open.
 */
#include "printing/printer_manage/ble_adapter_wait.h"

#include "common/bloc.h"
#include "util/one_shot_gate.h"

#include <zuno_protocol_communicator_ble/central/ble_central.h>

namespace tessivane {

QCoro::Task<bool> waitForAdapterOn(std::shared_ptr<BlocBase> bloc,
                                   std::shared_ptr<zuno::ble::BleCentral> central)
{
    using zuno::ble::BleAdapterState;
    if (bloc->isClosed()) {
        co_return false;
    }
    auto gate = std::make_shared<OneShotGate>();
    // Shared with the listener so the result can tell an adapter that came on from a close that
    // opened the gate.
    auto adapterOn = std::make_shared<bool>(false);
    zuno::protocol::StreamSubscription adapter;
    if (central) {
        adapter = central->listenAdapterState([gate, adapterOn](const BleAdapterState &state) {
            if (state == BleAdapterState::On) {
                *adapterOn = true;
                gate->open();
            }
        });
    }
    const QMetaObject::Connection closing = QObject::connect(bloc.get(),
                                                             &BlocBase::closed,
                                                             bloc.get(),
                                                             [gate] { gate->open(); });
    co_await gate->wait();
    QObject::disconnect(closing);
    adapter.cancel();
    co_return *adapterOn && !bloc->isClosed();
}

} // namespace tessivane
