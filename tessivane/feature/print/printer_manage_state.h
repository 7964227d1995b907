#pragma once

#include "feature/print/print_enums.h"

#include <zuno_protocol_handler/model/print_input.h>

#include <QJsonArray>

namespace tessivane::print {

/// The app-wide print settings and printer: connection kind, paper, density, direction,
/// position, system printing, copies, and the printer models the application knows.
struct PrinterManageState
{
    ConnectType connectType = ConnectType::Usb;
    PaperType paperType = PaperType::LabelType;
    DensityType density = DensityType::DefaultValue;
    PrintDirectionType direction = PrintDirectionType::Rotate0;
    zuno::protocol::PrintAlign position = zuno::protocol::PrintAlign::Center;
    bool useSystemPrint = false;
    int copies = 1;
    bool printComplete = false;
    /// The printer model details (the catalogue's JSON objects).
    QJsonArray printerModels;
};

} // namespace tessivane::print
