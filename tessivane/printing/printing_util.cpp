/*
 * Runs system printing: it asks the print service whether it answers, draws the pages into a PDF
 * job, then either submits the job to a queue or copies it to a file. It also turns the outcome
 * into the text shown to the user. The submit, dialog and service-asking functions come from one
 * replaceable `PrintService` kept by `current()`. Both batch paths ask the service before any PDF
 * is written. `driveBatchPrint` also asks before opening the dialog, and asks once more after it
 * closes when the destination is a queue.
 */
#include "printing/printing_util.h"

#include "generated/l10n.h"

#include "printing/pdf_page_writer.h"

namespace tessivane::PrintingUtil {

namespace {

/// Copies the job's PDF into `path`, in place of what is there only once the whole of it is
/// written (a failure leaves the file as it was); false with the reason when it cannot be.
bool copyJobFile(const PdfJob &job, const QString &path, QString *reason)
{
    return PdfPageWriter::saveCopy(job.path(), path, reason);
}

// Function-local static, made on first use with the default functions. `setPrintService` swaps it
// wholesale and returns the old one, so a caller can put that one back later.
PrintService &current()
{
    static PrintService service{.submit = sendToQueue, .dialog = askPrintDialog, .askService = askPrintService};
    return service;
}

/// Whether the print service in place answers; one that cannot be asked is taken as answering.
QCoro::Task<ServiceAnswer> serviceAnswer(CancelCheck cancelled)
{
    // The function is copied, so replacing the service while the answer is awaited leaves this
    // call on the function it started with.
    const std::function<QCoro::Task<ServiceAnswer>(CancelCheck)> asking = current().askService;
    if (!asking) {
        co_return ServiceAnswer::Answers;
    }
    auto answer = asking(std::move(cancelled));
    const ServiceAnswer said = co_await answer;
    co_return said;
}

} // namespace

QCoro::Task<std::optional<PrintOutcome>> stoppedByService(CancelCheck cancelled, QString destination, bool withoutService)
{
    auto asking = serviceAnswer(cancelled);
    const ServiceAnswer service = co_await asking;
    // Cancellation is checked after the answer arrives, so a cancel during a slow answer gives
    // Cancelled even when the service did answer.
    if (cancelled && cancelled()) {
        co_return PrintOutcome{.status = PrintOutcome::Status::Cancelled, .destination = destination};
    }
    // None means carry on. A service that is not running stops the job unless `withoutService`
    // accepts that case, as the dialog path does for printing to a file.
    if (service == ServiceAnswer::Answers || (service == ServiceAnswer::NotRunning && withoutService)) {
        co_return std::nullopt;
    }
    co_return unanswered(service, destination);
}

PrintService setPrintService(PrintService service)
{
    return std::exchange(current(), std::move(service));
}

const PrintService &printService()
{
    return current();
}

QCoro::Task<PrintOutcome> directBatchPrint(PageStream pages,
                                           SystemPrinter printer,
                                           double widthMm,
                                           double heightMm,
                                           QString title)
{
    // Asked first: a print service that is gone makes no job worth drawing.
    auto asking = stoppedByService(pages.cancelled, printer.name);
    if (std::optional<PrintOutcome> stopped = co_await asking) {
        co_return *stopped;
    }
    // Taken before `pages` is moved into `writePdfJob`, because the job still needs the check once
    // the PDF is written.
    const CancelCheck cancelled = pages.cancelled;
    auto writing = writePdfJob(std::move(pages), widthMm, heightMm, std::move(title));
    PdfWriting written = co_await writing;
    if (written.cancelled) {
        co_return PrintOutcome{.status = PrintOutcome::Status::Cancelled, .destination = printer.name};
    }
    if (!written.job) {
        co_return PrintOutcome::notSent(printer.name, written.reason);
    }
    written.job->cancelled = cancelled;
    auto sending = current().submit(std::move(*written.job), printer.name);
    PrintOutcome outcome = co_await sending;
    co_return outcome;
}

QCoro::Task<PrintOutcome> driveBatchPrint(PageStream pages, double widthMm, double heightMm, QString title)
{
    // Read before the dialog, which needs the page count to offer ranges.
    const qsizetype pageCount = pages.total();
    // Qt's dialog asks the service for its printers on the window's thread, and would wait on a
    // frozen one for good: the service is asked first. One that is not there leaves the dialog
    // its files to print to.
    auto checking = stoppedByService(pages.cancelled, QString(), true);
    if (std::optional<PrintOutcome> stopped = co_await checking) {
        co_return *stopped;
    }
    auto asking = current().dialog(DialogJob{.pageCount = pageCount, .widthMm = widthMm, .heightMm = heightMm,
                                             .title = title});
    const std::optional<DialogAnswer> answer = co_await asking;
    // A dialog closed without an answer is a cancel with no destination.
    if (!answer) {
        co_return PrintOutcome{.status = PrintOutcome::Status::Cancelled};
    }
    const bool toFile = answer->toFile();
    const QString destination = toFile ? answer->file : answer->printer;
    // Copies go into the PDF: whether a queue makes copies that are not collated depends on its
    // driver, and a file has no queue to make them.
    const QList<qsizetype> chosen = pagesWithCopies(answer->choices, pageCount);
    if (chosen.isEmpty()) {
        co_return PrintOutcome{.status = PrintOutcome::Status::NotSent, .destination = destination,
                               .toFile = toFile, .reason = S::current().print_range_empty()};
    }
    // The pages are known now: their count can be shown, and the print cancelled.
    if (pages.progress) {
        pages.progress(0, int(chosen.size()));
    }
    // A file destination skips this second question, since writing a file needs no service. A
    // queue is asked again because time has passed while the dialog was open.
    if (!toFile) {
        auto checkingAgain = stoppedByService(pages.cancelled, destination);
        if (std::optional<PrintOutcome> stopped = co_await checkingAgain) {
            co_return *stopped;
        }
    }
    // Only the chosen pages are drawn, with the grey choice applied, so the job holds exactly what
    // the dialog asked for.
    auto writing = writePdfJob(pages.chosen(chosen, answer->choices.grey), widthMm, heightMm, std::move(title));
    PdfWriting written = co_await writing;
    if (written.cancelled) {
        co_return PrintOutcome{.status = PrintOutcome::Status::Cancelled, .destination = destination,
                               .toFile = toFile};
    }
    if (!written.job) {
        co_return PrintOutcome{.status = PrintOutcome::Status::NotSent, .destination = destination, .toFile = toFile,
                               .reason = written.reason};
    }
    if (toFile) {
        QString reason;
        // An empty file name fails here with an empty reason, which `outcomeText` shows as
        // `printer_print_fail` rather than a not-sent text.
        if (destination.isEmpty() || !copyJobFile(*written.job, destination, &reason)) {
            co_return PrintOutcome{.status = PrintOutcome::Status::NotSent, .destination = destination, .toFile = true,
                                   .reason = reason};
        }
        co_return PrintOutcome{.status = PrintOutcome::Status::HandedOver, .destination = destination, .toFile = true};
    }
    // Queue options are set only on this queue path; a file copy carries none.
    written.job->queueOptions = queueOptions(answer->choices);
    written.job->cancelled = pages.cancelled;
    auto sending = current().submit(std::move(*written.job), destination);
    PrintOutcome outcome = co_await sending;
    co_return outcome;
}

PrintOutcome cancelledOutcome(PrintOutcome outcome)
{
    // Maps the outcome of a job the user cancelled. Cancelled, NotSent, NoService, NoAnswer and
    // Aborted all become Cancelled, which `outcomeText` shows as nothing. Every other status
    // becomes NotWithdrawn. For example, Held on queue "A" becomes NotWithdrawn and is shown as
    // `print_not_withdrawn("A")`.
    switch (outcome.status) {
    case PrintOutcome::Status::Cancelled:
    case PrintOutcome::Status::NotSent:
    case PrintOutcome::Status::NoService:
    case PrintOutcome::Status::NoAnswer:
    case PrintOutcome::Status::Aborted:
        outcome.status = PrintOutcome::Status::Cancelled;
        break;
    case PrintOutcome::Status::HandedOver:
    case PrintOutcome::Status::Stopped:
    case PrintOutcome::Status::Held:
    case PrintOutcome::Status::Troubled:
    case PrintOutcome::Status::TakenThenSilent:
    case PrintOutcome::Status::NotWithdrawn:
        outcome.status = PrintOutcome::Status::NotWithdrawn;
        break;
    }
    // The reason is cleared, so no failure text from before the cancel reaches the user.
    outcome.reason.clear();
    return outcome;
}

std::optional<QString> outcomeText(const PrintOutcome &outcome)
{
    const S &s = S::current();
    // A reason that is blank after trimming is replaced by the unknown-reason text, so the texts
    // that take a reason never show an empty one.
    const QString reason = outcome.reason.trimmed().isEmpty() ? s.print_reason_unknown() : outcome.reason.trimmed();
    switch (outcome.status) {
    case PrintOutcome::Status::HandedOver:
        return outcome.toFile ? s.print_saved_to_file(outcome.destination)
                              : s.print_handed_over(outcome.destination);
    case PrintOutcome::Status::Cancelled:
        // None means no message is shown for a cancel.
        return std::nullopt;
    case PrintOutcome::Status::NotSent:
        // This checks the raw reason, not `reason`, so a blank one gives the generic failure text
        // instead of a not-sent text saying the reason is unknown.
        return outcome.reason.trimmed().isEmpty() ? s.printer_print_fail() : s.print_not_sent(reason);
    case PrintOutcome::Status::Stopped:
        return s.print_job_stopped(outcome.destination, reason);
    case PrintOutcome::Status::Held:
        return s.print_job_held(outcome.destination, reason);
    case PrintOutcome::Status::Aborted:
        return s.print_job_aborted(outcome.destination, reason);
    case PrintOutcome::Status::Troubled:
        return s.print_handed_over_printer_says(outcome.destination, reason);
    case PrintOutcome::Status::NoService:
        return s.print_service_unreachable();
    case PrintOutcome::Status::NoAnswer:
        return s.print_service_silent();
    case PrintOutcome::Status::TakenThenSilent:
        return s.print_service_silent_after_taking(outcome.destination);
    case PrintOutcome::Status::NotWithdrawn:
        return s.print_not_withdrawn(outcome.destination);
    }
    // Reached only by a status value that none of the cases name.
    return s.printer_print_fail();
}

QCoro::Task<QList<SystemPrinter>> getPrinterList()
{
    // The list comes from `availableSystemPrinters` directly, not from any lister handed to the
    // dispatcher.
    auto listing = availableSystemPrinters();
    QList<SystemPrinter> printers = co_await listing;
    co_return printers;
}

} // namespace tessivane::PrintingUtil
