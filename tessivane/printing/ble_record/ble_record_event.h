#pragma once

#include "common/base_bloc_event.h"
#include "model/entity/printer_record_entity.h"

#include <variant>

namespace tessivane {
class BleRecordBloc;
}

namespace tessivane::print {

namespace record {

/// Read the stored printers (when the dialog opens and after a removal).
struct Init
{};
/// A row's connect button.
struct BleConnectEvent
{
    PrinterRecordEntity record;
};
/// A row's remove button.
struct DeletePrinterEvent
{
    PrinterRecordEntity record;
};

} // namespace record

/// The events of the records dialog's state machine.
struct BleRecordEvent
    : std::variant<record::Init, record::BleConnectEvent, record::DeletePrinterEvent>
    , BaseBlocEvent<BleRecordBloc, BleRecordEvent>
{
    using variant::variant;

    static BleRecordEvent deletePrinter(PrinterRecordEntity record)
    {
        return record::DeletePrinterEvent{std::move(record)};
    }
};

} // namespace tessivane::print
