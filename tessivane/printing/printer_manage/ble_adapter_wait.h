#pragma once

#include <qcoro/qcorotask.h>

#include <memory>

namespace zuno::ble {
class BleCentral;
}

namespace tessivane {

class BlocBase;

/// Waits, without a time-out, until the Bluetooth adapter of `central` is on: true then. False
/// as soon as `bloc` closes (its screen or the application is gone), at once when it is closed
/// already, and without a central (no Bluetooth on this computer) once `bloc` closes.
QCoro::Task<bool> waitForAdapterOn(std::shared_ptr<BlocBase> bloc,
                                   std::shared_ptr<zuno::ble::BleCentral> central);

} // namespace tessivane
