#pragma once

#include "common/base_bloc_event.h"
#include "model/enums/print_enums.h"
#include "model/data/print_set_model.h"
#include "printing/printer_manage/ble_printer.h"
#include "printing/printer_manage/print_task_group.h"
#include "printing/printer_manage/system_printer.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace tessivane {

class PrinterManageBloc;

namespace print::manage {

/// Loads the model catalogue, refreshes it from the web service, waits for the Bluetooth
/// adapter and reconnects the printer adopted last. Sent once by the application root.
struct Init
{};
/// Connects the current printer again (its row's connect button).
struct Connect
{};
/// Disconnects the current printer, which stays current (its row's button, a lost link).
struct Disconnect
{};
/// A connected printer from the scan or records dialog becomes the current printer.
struct AddConnectedPrinter
{
    BlePrinter printer;
};
/// The printer panel's tab: system printer or Bluetooth printer.
struct ChangeConnectType
{
    ConnectType type;
};
/// Lists the system printers and picks the one chosen last.
struct GetUsbPrinterEvent
{};
/// The user chose a system printer.
struct UsbPrinterChangeEvent
{
    SystemPrinter printer;
};
/// Loads the stored print settings, with one copy.
struct GetPrintSettingEvent
{};
/// The printer panel opened, inside the label print preview or not.
struct PrintManageEnterEvent
{
    bool isLabelPreview = false;
};
/// Flips printing through the system print dialog.
struct SystemPrintChangeEvent
{};
/// The copies field changed (not stored: the panel starts at one copy).
struct PrintCopiesChangeEvent
{
    int copies = 1;
};
/// The paper position the user chose; stored.
struct PaperLocationTypeEvent
{
    PaperLocationTypeModel option;
};
/// The print direction the user chose; stored.
struct PrintDirectionTypeChangedEvent
{
    PrintDirectionTypeModel option;
};
/// The paper type the user chose; stored.
struct PrintPaperTypeChangedEvent
{
    PrintPaperTypeModel option;
};
/// How printing through the operating system went.
struct PrintResultChangeEvent
{
    bool success = false;
};
/// A job for the current Bluetooth printer. Jobs run one after the other.
struct Print
{
    PrintTaskGroup group;
    /// Called when the job has ended: with the failure text, or none when every page went out.
    std::function<void(const std::optional<QString> &failure)> done;
};

} // namespace print::manage

/// The events of the app-wide print dispatcher, sent with `send` from any view below the
/// application root.
struct PrinterManageEvent : std::variant<print::manage::Init,
                                         print::manage::Connect,
                                         print::manage::Disconnect,
                                         print::manage::AddConnectedPrinter,
                                         print::manage::ChangeConnectType,
                                         print::manage::GetUsbPrinterEvent,
                                         print::manage::UsbPrinterChangeEvent,
                                         print::manage::GetPrintSettingEvent,
                                         print::manage::PrintManageEnterEvent,
                                         print::manage::SystemPrintChangeEvent,
                                         print::manage::PrintCopiesChangeEvent,
                                         print::manage::PaperLocationTypeEvent,
                                         print::manage::PrintDirectionTypeChangedEvent,
                                         print::manage::PrintPaperTypeChangedEvent,
                                         print::manage::PrintResultChangeEvent,
                                         print::manage::Print>,
                            BaseBlocEvent<PrinterManageBloc, PrinterManageEvent>
{
    using variant::variant;

    static PrinterManageEvent printCopiesChange(int copies)
    {
        return print::manage::PrintCopiesChangeEvent{copies};
    }
    static PrinterManageEvent printManageEnter(bool isLabelPreview)
    {
        return print::manage::PrintManageEnterEvent{isLabelPreview};
    }
    static PrinterManageEvent paperLocationTypeChanged(PaperLocationTypeModel option)
    {
        return print::manage::PaperLocationTypeEvent{std::move(option)};
    }
    static PrinterManageEvent printDirectionTypeChanged(PrintDirectionTypeModel option)
    {
        return print::manage::PrintDirectionTypeChangedEvent{std::move(option)};
    }
    static PrinterManageEvent printPaperTypeChanged(PrintPaperTypeModel option)
    {
        return print::manage::PrintPaperTypeChangedEvent{std::move(option)};
    }
    static PrinterManageEvent printResultChange(bool success)
    {
        return print::manage::PrintResultChangeEvent{success};
    }
};

} // namespace tessivane
