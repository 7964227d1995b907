#include "printing/printer_manage/system_printer.h"

#include "printing/cups_queue.h"

#include <QPrinterInfo>

namespace tessivane {

QCoro::Task<QList<SystemPrinter>> availableSystemPrinters()
{
    // Qt asks the service on this thread, and would wait on a frozen one for good with the
    // window stuck: it is asked first, from a tool that is given a bounded time.
    auto asking = PrintingUtil::askPrintService();
    if (co_await asking == PrintingUtil::ServiceAnswer::Silent) {
        co_return {};
    }
    QList<SystemPrinter> printers;
    const QList<QPrinterInfo> found = QPrinterInfo::availablePrinters();
    for (const QPrinterInfo &info : found) {
        printers.append({info.printerName(), info.description(), info.location(), info.isDefault()});
    }
    co_return printers;
}

} // namespace tessivane
