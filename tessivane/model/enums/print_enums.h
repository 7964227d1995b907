#pragma once

#include "tessivane_export.h"

#include <QString>

/// Printer-side choices that the settings store and the printer records keep by code, and the
/// states and command sets of a Bluetooth printer. Each value prints as its type and value name,
/// as in "ConnectType.usb".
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

/// Where a Bluetooth printer's connection stands.
enum class PrinterConnectStatus {
    Connecting,
    Connected,
    Disconnected
};

/// A command set a printer model accepts; the code is the one the model catalogue lists.
enum class PrinterCmdType {
    Cpcl = 1,
    Tspl = 2,
    Zpl = 3,
    Esc = 4,
    Poli = 5
};

/// How a page image is reduced to black and white: a threshold at red 128, or error diffusion.
enum class ImageProcess {
    Binary,
    ErrorDiffusion
};

/// 0, 90, 180 or 270.
TESSIVANE_EXPORT int degrees(PrintDirectionType direction);

TESSIVANE_EXPORT QString toString(ConnectType type);
TESSIVANE_EXPORT QString toString(PaperType type);
TESSIVANE_EXPORT QString toString(DensityType type);
TESSIVANE_EXPORT QString toString(PrintDirectionType type);
TESSIVANE_EXPORT QString toString(PrinterConnectStatus status);
TESSIVANE_EXPORT QString toString(PrinterCmdType type);
TESSIVANE_EXPORT QString toString(ImageProcess process);

} // namespace tessivane
