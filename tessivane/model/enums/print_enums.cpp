/*
 * Gives the printer enumerations declared in print_enums.h their text forms and their rotation
 * angle. Each toString is a switch over every enumerator that returns "TypeName.valueName". A
 * value outside the enumerators, such as one cast from an unchecked stored integer, falls through
 * to an empty QString instead. degrees is the only function here that depends on declaration
 * order, and the settings store relies on it to write a direction as an angle.
 */
#include "model/enums/print_enums.h"

namespace tessivane {

int degrees(PrintDirectionType direction)
{
    // Relies on the enumerators staying in quarter-turn order from 0: Rotate0 is 0 and gives 0,
    // Rotate90 is 1 and gives 90, Rotate270 is 3 and gives 270. Reordering the enumerators or
    // inserting a value would change every stored direction angle.
    return static_cast<int>(direction) * 90;
}

QString toString(ConnectType type)
{
    switch (type) {
    case ConnectType::Usb:
        return QStringLiteral("ConnectType.usb");
    case ConnectType::Ble:
        return QStringLiteral("ConnectType.ble");
    case ConnectType::Socket:
        return QStringLiteral("ConnectType.socket");
    }
    // Reached only for a value that is not one of the enumerators; every switch in this file ends
    // the same way.
    return {};
}

QString toString(PaperType type)
{
    switch (type) {
    case PaperType::ContinuousType:
        return QStringLiteral("PaperType.continuousType");
    case PaperType::LabelType:
        return QStringLiteral("PaperType.labelType");
    case PaperType::BlackType:
        return QStringLiteral("PaperType.blackType");
    }
    return {};
}

QString toString(DensityType type)
{
    switch (type) {
    case DensityType::DefaultValue:
        return QStringLiteral("DensityType.defaultValue");
    case DensityType::Low:
        return QStringLiteral("DensityType.low");
    case DensityType::Medium:
        return QStringLiteral("DensityType.medium");
    case DensityType::Normal:
        return QStringLiteral("DensityType.normal");
    case DensityType::High:
        return QStringLiteral("DensityType.high");
    }
    return {};
}

QString toString(PrintDirectionType type)
{
    switch (type) {
    case PrintDirectionType::Rotate0:
        return QStringLiteral("PrintDirectionType.rotate0");
    case PrintDirectionType::Rotate90:
        return QStringLiteral("PrintDirectionType.rotate90");
    case PrintDirectionType::Rotate180:
        return QStringLiteral("PrintDirectionType.rotate180");
    case PrintDirectionType::Rotate270:
        return QStringLiteral("PrintDirectionType.rotate270");
    }
    return {};
}

QString toString(PrinterConnectStatus status)
{
    switch (status) {
    case PrinterConnectStatus::Connecting:
        return QStringLiteral("PrinterConnectStatus.connecting");
    case PrinterConnectStatus::Connected:
        return QStringLiteral("PrinterConnectStatus.connected");
    case PrinterConnectStatus::Disconnected:
        return QStringLiteral("PrinterConnectStatus.disconnected");
    }
    return {};
}

QString toString(PrinterCmdType type)
{
    switch (type) {
    case PrinterCmdType::Cpcl:
        return QStringLiteral("PrinterCmdType.cpcl");
    case PrinterCmdType::Tspl:
        return QStringLiteral("PrinterCmdType.tspl");
    case PrinterCmdType::Zpl:
        return QStringLiteral("PrinterCmdType.zpl");
    case PrinterCmdType::Esc:
        return QStringLiteral("PrinterCmdType.esc");
    // The switch names each enumerator, so the explicit codes that start at 1 do not affect the
    // text; a 0 cast to PrinterCmdType gives an empty text.
    case PrinterCmdType::Poli:
        return QStringLiteral("PrinterCmdType.poli");
    }
    return {};
}

QString toString(ImageProcess process)
{
    switch (process) {
    case ImageProcess::Binary:
        return QStringLiteral("ImageProcess.binary");
    case ImageProcess::ErrorDiffusion:
        return QStringLiteral("ImageProcess.errorDiffusion");
    }
    return {};
}

} // namespace tessivane
