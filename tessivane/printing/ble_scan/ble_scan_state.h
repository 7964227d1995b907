#pragma once

#include "printing/printer_manage/ble_printer.h"

#include <zuno_optional/optional.h>
#include <zuno_protocol_communicator_ble/central/ble_central.h>

#include <QList>
#include <QString>

#include <optional>

namespace tessivane::print {

/// One device the scan dialog lists: what the central found and the picture of its model ("" when
/// the catalogue has none for its name).
struct BleScanResult
{
    QString previewImageUrl;
    zuno::ble::BleScanResult scanResult;

    friend bool operator==(const BleScanResult &, const BleScanResult &) = default;
};

/// The scan dialog's state: the devices found, in the order they were first seen (none is ever
/// taken off), whether the central scans, whether there is no usable Bluetooth adapter (none on
/// the computer, or it is off: nothing can be found then), the progress and error texts, and the
/// printer connected here, which closes the dialog.
struct BleScanState
{
    QList<BleScanResult> bleScanResults;
    bool scanning = false;
    bool noAdapter = false;
    std::optional<QString> loadMsg;
    std::optional<QString> errorMsg;
    std::optional<BlePrinter> printer;

    struct Patch
    {
        std::optional<QList<BleScanResult>> bleScanResults;
        std::optional<bool> scanning;
        std::optional<bool> noAdapter;
        zuno::OptionalArg<QString> loadMsg;
        zuno::OptionalArg<QString> errorMsg;
        zuno::OptionalArg<BlePrinter> printer;
    };

    BleScanState copyWith(const Patch &patch) const
    {
        BleScanState next = *this;
        next.bleScanResults = zuno::applyValue(bleScanResults, patch.bleScanResults);
        next.scanning = zuno::applyValue(scanning, patch.scanning);
        next.noAdapter = zuno::applyValue(noAdapter, patch.noAdapter);
        next.loadMsg = zuno::applyOptional(loadMsg, patch.loadMsg);
        next.errorMsg = zuno::applyOptional(errorMsg, patch.errorMsg);
        next.printer = zuno::applyOptional(printer, patch.printer);
        return next;
    }

    BleScanState loadingMsgState(const QString &text) const
    {
        return copyWith({.loadMsg = zuno::Optional(text), .errorMsg = zuno::Optional<QString>()});
    }
    BleScanState errorMsgState(const QString &text) const
    {
        return copyWith({.loadMsg = zuno::Optional<QString>(), .errorMsg = zuno::Optional(text)});
    }
    BleScanState connectSuccessState(const BlePrinter &connected) const
    {
        return copyWith({.loadMsg = zuno::Optional<QString>(),
                         .errorMsg = zuno::Optional<QString>(),
                         .printer = zuno::Optional(connected)});
    }

    friend bool operator==(const BleScanState &, const BleScanState &) = default;
};

} // namespace tessivane::print
