/*
 * Holds the records dialog's state as a value and builds each next state from the current one.
 * copyWith applies a Patch: fields left out of it keep their current value. Each of the three
 * message helpers leaves at most one of the loading and error texts set. The defaulted equality
 * lets listeners compare the previous and current states field by field.
 */
#pragma once

#include "printing/printer_manage/ble_printer.h"
#include "model/entity/printer_record_entity.h"

#include <zuno_optional/optional.h>

#include <QList>
#include <QString>

#include <optional>

namespace tessivane::print {

/// The records dialog's state: the stored printers in store order (with their pictures filled in
/// for showing), the progress and error texts, and the printer connected here, which closes the
/// dialog.
struct BleRecordState
{
    QList<PrinterRecordEntity> records;
    std::optional<QString> loadMsg;
    std::optional<QString> errorMsg;
    std::optional<BlePrinter> printer;

    struct Patch
    {
        std::optional<QList<PrinterRecordEntity>> records;
        // From how the helpers use these fields, passing zuno::Optional<QString>() sets the field
        // to none, while leaving it out of the Patch keeps the current value.
        zuno::OptionalArg<QString> loadMsg;
        zuno::OptionalArg<QString> errorMsg;
        zuno::OptionalArg<BlePrinter> printer;
    };

    // records can only be replaced, never set to none, while the three optional fields can also be
    // cleared through the patch.
    BleRecordState copyWith(const Patch &patch) const
    {
        BleRecordState next = *this;
        next.records = zuno::applyValue(records, patch.records);
        next.loadMsg = zuno::applyOptional(loadMsg, patch.loadMsg);
        next.errorMsg = zuno::applyOptional(errorMsg, patch.errorMsg);
        next.printer = zuno::applyOptional(printer, patch.printer);
        return next;
    }

    BleRecordState loadingMsgState(const QString &text) const
    {
        return copyWith({.loadMsg = zuno::Optional(text), .errorMsg = zuno::Optional<QString>()});
    }
    BleRecordState errorMsgState(const QString &text) const
    {
        return copyWith({.loadMsg = zuno::Optional<QString>(), .errorMsg = zuno::Optional(text)});
    }
    BleRecordState connectSuccessState(const BlePrinter &connected) const
    {
        return copyWith({.loadMsg = zuno::Optional<QString>(),
                         .errorMsg = zuno::Optional<QString>(),
                         .printer = zuno::Optional(connected)});
    }

    friend bool operator==(const BleRecordState &, const BleRecordState &) = default;
};

} // namespace tessivane::print
