#pragma once

#include "printing/pdf_job.h"
#include "tessivane_export.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

/// The operating system's print service as CUPS's own tools reach it: `lp` hands a job's PDF to a
/// queue, `lpstat` follows the job and tells whether the service runs and answers, `lpoptions`
/// gives a queue's resolution, `cancel` withdraws a job. The tools are run by argument vector in
/// the C locale, and their answers read here. A service that takes connections and never answers
/// (a frozen `cupsd`) holds no tool longer than `serviceAnswerTime()`, and every wait on the
/// service ends as soon as the person cancels.
namespace tessivane::PrintingUtil {

/// How a print through the print service ended.
struct PrintOutcome
{
    enum class Status {
        /// CUPS took the job and had not stopped, held or aborted it, nor reported a problem,
        /// when we stopped following it; or the PDF was written to the file chosen in the dialog.
        HandedOver,
        /// The print dialog or the job was cancelled: nothing was sent.
        Cancelled,
        /// Nothing went out: the PDF could not be made, `lp` refused the job, the file could
        /// not be written.
        NotSent,
        /// CUPS stopped the job, or its queue is stopped.
        Stopped,
        /// CUPS holds the job.
        Held,
        /// CUPS aborted or cancelled the job.
        Aborted,
        /// CUPS keeps the job, but the queue or the job says the printer has a problem (it
        /// cannot be reached, it does not answer): the job waits for it.
        Troubled,
        /// The print service cannot be reached (it does not run): nothing was sent.
        NoService,
        /// The print service takes connections but does not answer: nothing was sent.
        NoAnswer,
        /// CUPS took the job, then stopped answering while it was followed: the job may print
        /// when the service answers again, or never.
        TakenThenSilent,
        /// The person cancelled once CUPS had, or may have had, the job, and CUPS did not
        /// withdraw it (the service did not answer, or the job had gone on): it may still print.
        NotWithdrawn,
    };

    Status status = Status::NotSent;
    /// The printer's name, or the file written.
    QString destination;
    bool toFile = false;
    /// Why it did not print, or what the printer says of the job, as CUPS or `lp` said it (the
    /// job's or the queue's message, else the job's state reasons); empty when nothing is known.
    QString reason;
    /// CUPS's job id ("LabelPDF-12") once `lp` took the job.
    QString jobId;

    bool handedOver() const { return status == Status::HandedOver; }
    explicit operator bool() const { return handedOver(); }

    static PrintOutcome notSent(QString destination, QString reason = {})
    {
        return PrintOutcome{.status = Status::NotSent, .destination = std::move(destination), .reason = std::move(reason)};
    }
};

/// How long a job `lp` took is followed before it counts as handed over while CUPS still has it
/// waiting or printing.
inline constexpr std::chrono::milliseconds jobFollowTime{15000};

/// How long the print service is given to answer one question (whether it runs, a queue's state
/// or resolution, a job's) before it counts as not answering. A working service answers in
/// milliseconds.
TESSIVANE_EXPORT std::chrono::milliseconds serviceAnswerTime();
/// Puts `time` in place of the 10 s the service is given to answer (a test of a frozen service
/// waits less); returns the time that was in place.
TESSIVANE_EXPORT std::chrono::milliseconds setServiceAnswerTime(std::chrono::milliseconds time);

/// Asked while the program waits on the print service: true when the person has cancelled.
using CancelCheck = std::function<bool()>;

/// Whether the print service is there to take a job.
enum class ServiceAnswer {
    /// It runs and answers.
    Answers,
    /// Nothing runs where the service should be.
    NotRunning,
    /// It takes connections but gave no answer within `serviceAnswerTime()`.
    Silent,
};

/// Asks the print service whether it runs ("scheduler is running") and answers a question (its
/// default queue): `lpstat -r` alone only connects, and a frozen service passes it. Ends at once,
/// as `Silent`, when `cancelled` says so.
TESSIVANE_EXPORT QCoro::Task<ServiceAnswer> askPrintService(CancelCheck cancelled = {});

/// How a print ends when the service gives `answer` (not `Answers`): nothing was sent to
/// `destination`.
TESSIVANE_EXPORT PrintOutcome unanswered(ServiceAnswer answer, QString destination);

/// Hands `job` to the CUPS queue `printer` with `lp` (its title, page size and `queueOptions`;
/// the file name never read as an option) and follows the job for up to `jobFollowTime`, or
/// until the job or its queue tells of a problem with the printer. While `lp` runs the service is
/// asked every `serviceAnswerTime()` whether it still answers; one that does not ends the print
/// as `NoAnswer`. Once CUPS has the job, a service that goes quiet ends the follow as
/// `TakenThenSilent` within one `serviceAnswerTime()` of its last answer. The job's `cancelled`
/// ends the wait: before `lp` starts, nothing is sent (`Cancelled`); once it runs, the service may
/// hold the job, so `lp` is let finish and the job it took is withdrawn (`Cancelled` once CUPS has
/// withdrawn it or `lp` was refused, `NotWithdrawn` when CUPS did not withdraw it within
/// `serviceAnswerTime()`, or stopped answering while `lp` handed the job over).
TESSIVANE_EXPORT QCoro::Task<PrintOutcome> sendToQueue(PdfJob job, QString printer);

/// Whether a message CUPS shows for a job or a queue tells of a problem with the printer (one
/// it cannot reach or that does not answer), rather than of the job's progress.
TESSIVANE_EXPORT bool isPrinterProblem(const QString &message);

/// What `lp` said of a job it refused, as CUPS put it: without the program's name or path and
/// the "Error - " before CUPS's text.
TESSIVANE_EXPORT QString lpRefusal(const QString &errors);

/// The job's title as the queue shows it: the name it was given, else the application's; on
/// one line and of a length CUPS keeps.
TESSIVANE_EXPORT QString jobTitle(const QString &title);

/// What the print service said of a queue's resolution.
struct QueueResolution
{
    /// The dots per inch; none when the queue names none or cannot be asked.
    std::optional<double> dpi;
    /// The service took the question and gave no answer within `serviceAnswerTime()`.
    bool silent = false;
};

/// The dots per inch CUPS gives for `printer`: the default of its "Resolution" option (the
/// first number of "300x300dpi"). Ends at once, with none, when `cancelled` says so.
TESSIVANE_EXPORT QCoro::Task<QueueResolution> queueResolution(QString printer, CancelCheck cancelled = {});
/// The default resolution in a listing of `lpoptions -l`; none when it names none.
TESSIVANE_EXPORT std::optional<double> resolutionOfOptions(const QString &listing);

} // namespace tessivane::PrintingUtil
