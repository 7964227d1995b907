#pragma once

#include "printing/cups_queue.h"
#include "printing/dialog_choices.h"
#include "printing/pdf_job.h"
#include "printing/printer_manage/system_printer.h"
#include "tessivane_export.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

/// Printing through the operating system's print service: a stream of page images written into a
/// PDF page by page as the pages are made and handed to a named printer, or to the printer or file
/// the system print dialog chose (the dialog opens first, and only the pages chosen there are
/// made); the list of system printers.
namespace tessivane::PrintingUtil {

/// What the user is told of `outcome`, in the current language: where the print went, or why it
/// did not print with CUPS's reason; none for a cancelled dialog.
TESSIVANE_EXPORT std::optional<QString> outcomeText(const PrintOutcome &outcome);

/// How a print the person cancelled ends, given how its wait ended: `Cancelled` when nothing
/// went out or CUPS gave it up, else `NotWithdrawn` (a job CUPS keeps may still print). A
/// cancelled print is never said as printed.
TESSIVANE_EXPORT PrintOutcome cancelledOutcome(PrintOutcome outcome);

/// Where finished PDFs go. `submit` hands one to the printer of that name, `dialog` asks where a
/// job goes and which of its pages (before any is made), `askService` tells whether the print
/// service answers (asked before a job's pages are made for a printer, and given up when the
/// person cancels; none: it answers). The default sends through CUPS's `lp`, follows the job for
/// a while with `lpstat`, and uses Qt's print dialog; tests put their own in place.
struct PrintService
{
    std::function<QCoro::Task<PrintOutcome>(PdfJob job, QString printer)> submit;
    std::function<QCoro::Task<std::optional<DialogAnswer>>(DialogJob job)> dialog;
    std::function<QCoro::Task<ServiceAnswer>(CancelCheck cancelled)> askService;
};
/// Puts `service` in place; returns the one that was there. User-interface thread only.
TESSIVANE_EXPORT PrintService setPrintService(PrintService service);
/// The service in place.
TESSIVANE_EXPORT const PrintService &printService();

/// How a print to `destination` ends when the print service in place is asked before it goes
/// on: cancelled when the person cancelled meanwhile, not sent when the service is not there to
/// take it (one that does not run lets it go on when `withoutService`, to print to a file); none
/// when it goes on.
TESSIVANE_EXPORT QCoro::Task<std::optional<PrintOutcome>> stoppedByService(CancelCheck cancelled,
                                                                          QString destination,
                                                                          bool withoutService = false);

/// Prints the pages straight to `printer` as a job named `title`, the PDF written as the pages
/// come. A PDF that cannot be built reaches no printer; a cancelled stream gives `Cancelled`, also
/// while the print service is asked, or once the job handed to it is withdrawn (`NotWithdrawn`
/// when the service keeps it); a print service that is not there gives `NoService`, and one that
/// does not answer `NoAnswer`, before any page is made.
TESSIVANE_EXPORT QCoro::Task<PrintOutcome> directBatchPrint(PageStream pages,
                                                            SystemPrinter printer,
                                                            double widthMm,
                                                            double heightMm,
                                                            QString title = {});
/// The same pages through the system print dialog (not opened while the print service does not
/// answer: `NoAnswer`), opened before any page is made with the
/// stream's pages and copies to choose from; then only the pages chosen are made, with the copies
/// chosen written out, and go to the printer or the file chosen. `Cancelled` when the dialog or
/// the stream is cancelled; the stream's progress hears of the pages chosen before the print
/// service is asked.
TESSIVANE_EXPORT QCoro::Task<PrintOutcome> driveBatchPrint(PageStream pages,
                                                           double widthMm,
                                                           double heightMm,
                                                           QString title = {});

/// The printers the print service knows, in its order.
TESSIVANE_EXPORT QCoro::Task<QList<SystemPrinter>> getPrinterList();

} // namespace tessivane::PrintingUtil
