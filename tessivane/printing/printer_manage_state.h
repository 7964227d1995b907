#pragma once

#include "model/enums/print_enums.h"
#include "printing/printer_manage/ble_printer.h"
#include "printing/printer_manage/system_printer.h"

#include <zuno_optional/optional.h>
#include <zuno_protocol_handler/model/print_input.h>

#include <QList>
#include <QString>

#include <optional>

namespace tessivane::print {

/// The app-wide printer state: how the user prints (system printer or Bluetooth printer), the
/// current Bluetooth printer with its status, the system printers and the chosen one, the print
/// settings of the printer panel, and the progress, error and completion of the last job.
struct PrinterManageState
{
    ConnectType connectType = ConnectType::Usb;
    /// Once set, only ever replaced.
    std::optional<BlePrinter> blePrinter;
    std::optional<QList<SystemPrinter>> usbPrinterList;
    std::optional<SystemPrinter> usbPrinter;
    /// While set, screens show a progress overlay with it.
    std::optional<QString> loadMsg;
    /// When set, screens show it in a tip dialog.
    std::optional<QString> errorMsg;
    bool printComplete = false;
    /// The printer panel is showing inside the label print preview.
    bool isLabelPreview = false;
    PaperType paperType = PaperType::LabelType;
    /// Read from the settings only.
    DensityType density = DensityType::DefaultValue;
    PrintDirectionType direction = PrintDirectionType::Rotate0;
    zuno::protocol::PrintAlign position = zuno::protocol::PrintAlign::Center;
    /// System printing goes through the system print dialog rather than straight to the printer.
    bool useSystemPrint = false;
    /// Copies of each page; back to 1 whenever the printer panel opens.
    int copies = 1;

    struct Patch
    {
        std::optional<ConnectType> connectType;
        zuno::OptionalArg<BlePrinter> blePrinter;
        std::optional<QList<SystemPrinter>> usbPrinterList;
        std::optional<SystemPrinter> usbPrinter;
        zuno::OptionalArg<QString> loadMsg;
        zuno::OptionalArg<QString> errorMsg;
        std::optional<bool> printComplete;
        std::optional<bool> isLabelPreview;
        std::optional<PaperType> paperType;
        std::optional<DensityType> density;
        std::optional<PrintDirectionType> direction;
        std::optional<zuno::protocol::PrintAlign> position;
        std::optional<bool> useSystemPrint;
        std::optional<int> copies;
    };

    PrinterManageState copyWith(const Patch &patch) const
    {
        PrinterManageState next = *this;
        next.connectType = zuno::applyValue(connectType, patch.connectType);
        next.blePrinter = zuno::applyOptional(blePrinter, patch.blePrinter);
        if (patch.usbPrinterList) {
            next.usbPrinterList = patch.usbPrinterList;
        }
        if (patch.usbPrinter) {
            next.usbPrinter = patch.usbPrinter;
        }
        next.loadMsg = zuno::applyOptional(loadMsg, patch.loadMsg);
        next.errorMsg = zuno::applyOptional(errorMsg, patch.errorMsg);
        next.printComplete = zuno::applyValue(printComplete, patch.printComplete);
        next.isLabelPreview = zuno::applyValue(isLabelPreview, patch.isLabelPreview);
        next.paperType = zuno::applyValue(paperType, patch.paperType);
        next.density = zuno::applyValue(density, patch.density);
        next.direction = zuno::applyValue(direction, patch.direction);
        next.position = zuno::applyValue(position, patch.position);
        next.useSystemPrint = zuno::applyValue(useSystemPrint, patch.useSystemPrint);
        next.copies = zuno::applyValue(copies, patch.copies);
        return next;
    }

    PrinterManageState changePrinter(const BlePrinter &printer) const
    {
        return copyWith({.blePrinter = zuno::Optional(printer)});
    }
    /// `text` none takes the progress overlay away.
    PrinterManageState loadingMsgState(const std::optional<QString> &text) const
    {
        zuno::Optional<QString> load;
        load.value = text;
        return copyWith({.loadMsg = load, .errorMsg = zuno::Optional<QString>()});
    }
    PrinterManageState errorMsgState(const QString &text) const
    {
        return copyWith({.loadMsg = zuno::Optional<QString>(), .errorMsg = zuno::Optional(text)});
    }

    friend bool operator==(const PrinterManageState &, const PrinterManageState &) = default;
};

} // namespace tessivane::print
