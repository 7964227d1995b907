#pragma once

#include "tessivane_export.h"

/// Printer-side choices that the settings store and the printer records keep by code.
namespace tessivane {

/// How the current printer is reached; codes 0, 1, 2 in declaration order.
enum class ConnectType {
    Usb,
    Ble,
    Socket
};

/// Paper kind; codes 0, 1, 2 in declaration order.
enum class PaperType {
    ContinuousType,
    LabelType,
    BlackType
};

/// Print density; `DefaultValue` leaves the printer's own setting.
enum class DensityType {
    DefaultValue,
    Low,
    Medium,
    Normal,
    High
};

/// Rotation of the printed page; each value carries its angle in degrees.
enum class PrintDirectionType {
    Rotate0,
    Rotate90,
    Rotate180,
    Rotate270
};

/// 0, 90, 180 or 270.
TESSIVANE_EXPORT int degrees(PrintDirectionType direction);

} // namespace tessivane
