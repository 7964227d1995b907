#pragma once

#include "common/base_bloc_event.h"
#include "printing/ble_scan/ble_scan_state.h"

#include <zuno_protocol_communicator_ble/central/ble_central.h>

#include <QList>

#include <variant>

namespace tessivane {
class BleScanBloc;
}

namespace tessivane::print {

namespace scan {

/// The dialog opened: scan as soon as the adapter is on.
struct Init
{};
/// The refresh icon: scan again.
struct StartScan
{};
/// The central's findings since its scan began.
struct Discover
{
    QList<zuno::ble::BleScanResult> results;
};
/// The central started or stopped scanning.
struct ScanStateChange
{
    bool scanning = false;
};
/// The Bluetooth adapter became usable (`on`) or stopped being so.
struct AdapterStateChange
{
    bool on = false;
};
/// A row's connect button.
struct BleConnectEvent
{
    BleScanResult result;
};

} // namespace scan

/// The events of the scan dialog's state machine.
struct BleScanEvent
    : std::variant<scan::Init,
                   scan::StartScan,
                   scan::Discover,
                   scan::ScanStateChange,
                   scan::AdapterStateChange,
                   scan::BleConnectEvent>
    , BaseBlocEvent<BleScanBloc, BleScanEvent>
{
    using variant::variant;
};

} // namespace tessivane::print
