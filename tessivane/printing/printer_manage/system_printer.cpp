#include "printing/printer_manage/system_printer.h"

#include <QPrinterInfo>

namespace tessivane {

QCoro::Task<QList<SystemPrinter>> availableSystemPrinters()
{
    QList<SystemPrinter> printers;
    const QList<QPrinterInfo> found = QPrinterInfo::availablePrinters();
    for (const QPrinterInfo &info : found) {
        printers.append({info.printerName(), info.description(), info.location(), info.isDefault()});
    }
    co_return printers;
}

} // namespace tessivane
