#include "printing/cups_queue.h"

#include <log_util/log_util.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorotimer.h>

namespace tessivane::PrintingUtil {

namespace {

/// The page size as CUPS names a custom medium: "Custom.<w>x<h>mm".
QString customMedia(double widthMm, double heightMm)
{
    return QStringLiteral("media=Custom.%1x%2mm")
        .arg(QString::number(widthMm, 'f', 2), QString::number(heightMm, 'f', 2));
}

std::chrono::milliseconds &answerTime()
{
    static std::chrono::milliseconds time{10000};
    return time;
}

/// What a CUPS tool printed, or why it could not run.
struct ToolRun
{
    bool finished = false;
    /// It did not end in its time, or the service it waits on stopped answering: stopped.
    bool unanswered = false;
    /// The person cancelled while it ran: stopped.
    bool cancelled = false;
    int exitCode = -1;
    QString output;
    QString errors;

    bool succeeded() const { return finished && exitCode == 0; }
};

/// How long a CUPS tool may run, and what ends it sooner.
struct ToolLimits
{
    std::chrono::milliseconds timeout;
    /// Asked every tenth of a second while it runs: true stops it.
    CancelCheck cancelled;
    /// For a tool that may rightly take long (`lp` sending a large job): asked each time it has
    /// run another `serviceAnswerTime()`, whether the service still answers; one that does not
    /// stops it.
    std::function<QCoro::Task<bool>()> stillAnswers;
    /// For a tool whose work must not be cut short (`lp` handing a job over, which the service
    /// may hold already): asked like `cancelled`, but true does not stop it; `stillAnswers` is
    /// asked at once instead, so that a service that no longer answers ends it within one
    /// `serviceAnswerTime()` of the person's Cancel.
    CancelCheck hurried;
};

QCoro::Task<ToolRun> runTool(QString program, QStringList arguments, ToolLimits limits)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.setProgram(program);
    process.setArguments(arguments);
    ToolRun run;
    auto starting = qCoro(process).start(QIODevice::ReadOnly, std::chrono::seconds(10));
    const bool started = co_await starting;
    if (!started) {
        run.errors = process.errorString();
        co_return run;
    }
    const auto stop = [&process] {
        process.kill();
        process.waitForFinished(1000);
    };
    QElapsedTimer clock;
    clock.start();
    qint64 nextAsked = answerTime().count();
    bool hurried = false;
    while (process.state() != QProcess::NotRunning) {
        if (!hurried && limits.hurried && limits.hurried()) {
            hurried = true;
            nextAsked = std::min(nextAsked, clock.elapsed());
        }
        if (limits.cancelled && limits.cancelled()) {
            stop();
            // A tool that had ended by itself before it was stopped has given its answer: what
            // it said is read, and the caller meets the cancel next.
            if (process.state() != QProcess::NotRunning || process.exitStatus() != QProcess::NormalExit) {
                run.cancelled = true;
                co_return run;
            }
            break;
        }
        const qint64 left = limits.timeout.count() - clock.elapsed();
        if (left <= 0) {
            stop();
            run.unanswered = true;
            co_return run;
        }
        if (limits.stillAnswers && clock.elapsed() >= nextAsked) {
            auto asking = limits.stillAnswers();
            const bool answers = co_await asking;
            nextAsked = clock.elapsed() + answerTime().count();
            const bool cancelled = limits.cancelled && limits.cancelled();
            if (!answers && !cancelled && process.state() != QProcess::NotRunning) {
                stop();
                run.unanswered = true;
                co_return run;
            }
            continue;
        }
        auto waiting = qCoro(process).waitForFinished(std::chrono::milliseconds(std::min<qint64>(left, 100)));
        co_await waiting;
    }
    run.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    run.finished = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    co_return run;
}

/// A question to the service: given `timeout` (`serviceAnswerTime()` when none), and given up
/// when the person cancels.
QCoro::Task<ToolRun> ask(QString program,
                         QStringList arguments,
                         CancelCheck cancelled = {},
                         std::optional<std::chrono::milliseconds> timeout = std::nullopt)
{
    auto asking = runTool(std::move(program), std::move(arguments),
                          ToolLimits{.timeout = timeout.value_or(answerTime()), .cancelled = std::move(cancelled)});
    ToolRun answer = co_await asking;
    co_return answer;
}

/// The indented lines under the first line of an `lpstat` entry, joined: the queue's message.
QString indentedLines(const QStringList &lines)
{
    QString text;
    for (qsizetype i = 1; i < lines.size() && lines.at(i).startsWith(u'\t'); ++i) {
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + lines.at(i).trimmed();
    }
    return text;
}

/// One job as `lpstat -l -o` lists it: its message ("Status:") and state reasons ("Alerts:").
struct ListedJob
{
    QString message;
    QStringList reasons;
};

/// Whether `listed`, a job as `lpstat` names it, is the job `lp` named `jobId`. `lpstat` names a
/// job after its queue's address, where every letter outside ASCII (and a "%") is percent-encoded
/// ("%E6%A0%87...-3" for "标...-3"), and in the case the queue was made with; `lp` names it as it
/// was asked. Job numbers are the server's own: the number and the queue decoded are compared.
bool sameJob(const QString &listed, const QString &jobId)
{
    const QString decoded = QUrl::fromPercentEncoding(listed.toUtf8());
    const qsizetype dash = decoded.lastIndexOf(u'-');
    const qsizetype idDash = jobId.lastIndexOf(u'-');
    return dash > 0 && idDash > 0 && QStringView(decoded).mid(dash) == QStringView(jobId).mid(idDash)
           && QStringView(decoded).left(dash).compare(QStringView(jobId).left(idDash), Qt::CaseInsensitive) == 0;
}

/// The entry of `jobId` in a long `lpstat` job listing, none when it is not there.
std::optional<ListedJob> findListedJob(const QString &listing, const QString &jobId)
{
    const QStringList lines = listing.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(u'\t') || !sameJob(lines.at(i).section(u' ', 0, 0, QString::SectionSkipEmpty), jobId)) {
            continue;
        }
        ListedJob job;
        for (qsizetype j = i + 1; j < lines.size() && lines.at(j).startsWith(u'\t'); ++j) {
            const QString line = lines.at(j).trimmed();
            if (line.startsWith(QStringLiteral("Status:"))) {
                job.message = line.mid(7).trimmed();
            } else if (line.startsWith(QStringLiteral("Alerts:"))) {
                static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
                job.reasons = line.mid(7).split(separators, Qt::SkipEmptyParts);
                job.reasons.removeAll(QStringLiteral("none"));
            }
        }
        return job;
    }
    return std::nullopt;
}

bool anyReason(const QStringList &reasons, std::initializer_list<QLatin1String> parts)
{
    for (const QString &reason : reasons) {
        for (const QLatin1String part : parts) {
            if (reason.contains(part)) {
                return true;
            }
        }
    }
    return false;
}

/// What CUPS says of the job: its message, else its reasons.
QString reasonOf(const ListedJob &job)
{
    return job.message.isEmpty() ? job.reasons.join(u' ') : job.message;
}

/// A queue as `lpstat -p` shows it: whether it is stopped (disabled), and its message (the
/// reason it was stopped for, or what its printer last said).
struct QueueState
{
    bool stopped = false;
    QString message;
};

/// The state of a queue in what `lpstat -p` answered; none when it did not answer.
std::optional<QueueState> queueStateOf(const ToolRun &answer)
{
    const QStringList lines = answer.output.split(u'\n', Qt::SkipEmptyParts);
    if (!answer.succeeded() || lines.isEmpty()) {
        return std::nullopt;
    }
    return QueueState{.stopped = lines.first().contains(QStringLiteral(" disabled ")), .message = indentedLines(lines)};
}

/// Withdraws the job `jobId` from its queue; false when CUPS did not within
/// `serviceAnswerTime()` (the job has ended, or the service does not answer).
QCoro::Task<bool> withdrawJob(QString jobId)
{
    // The job's number alone names it to `cancel`: digits never read as an option, whatever the
    // queue is called.
    const QString number = jobId.section(u'-', -1);
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(number).hasMatch()) {
        co_return false;
    }
    auto asking = ask(QStringLiteral("cancel"), {number});
    const ToolRun answer = co_await asking;
    co_return answer.succeeded();
}

/// Follows the job `lp` handed to CUPS until it is done, stopped, held or aborted, or until
/// `jobFollowTime` has passed with the job still waiting or printing: then it counts as handed
/// over. A problem with the printer that the job or its queue tells of (one that cannot be
/// reached retries for good, and the job waits for it) is said as soon as CUPS tells it. Read from
/// `lpstat`, which comes with `lp`; a job CUPS no longer lists has ended. A service that stops
/// answering ends the follow one `serviceAnswerTime()` after its last answer, however many
/// questions were under way. When the person cancels, the job is withdrawn: `Cancelled` once CUPS
/// has withdrawn it, else `NotWithdrawn`.
QCoro::Task<PrintOutcome> followJob(QString printer, QString jobId, CancelCheck cancelled)
{
    PrintOutcome outcome{.status = PrintOutcome::Status::HandedOver, .destination = printer, .jobId = jobId};
    QElapsedTimer clock;
    clock.start();
    // Since the service last answered: each question gets what is left of one answer time.
    QElapsedTimer quiet;
    quiet.start();
    const auto question = [&quiet, cancelled](QStringList arguments) {
        const auto left = std::max<qint64>(1, answerTime().count() - quiet.elapsed());
        return ask(QStringLiteral("lpstat"), std::move(arguments), cancelled, std::chrono::milliseconds(left));
    };
    // Every job, not only the queue's: `lpstat -o QUEUE` compares the name given with the
    // percent-encoded one of the queue's address, and lists nothing for a queue named in Chinese.
    const auto listing = [&question](QString which) {
        return question({QStringLiteral("-l"), QStringLiteral("-W"), which, QStringLiteral("-o")});
    };
    const auto isCancelled = [&cancelled] { return cancelled && cancelled(); };
    const auto silent = [&outcome] {
        outcome.status = PrintOutcome::Status::TakenThenSilent;
        outcome.reason.clear();
        return outcome;
    };
    for (;;) {
        if (isCancelled()) {
            auto withdrawing = withdrawJob(jobId);
            const bool withdrawn = co_await withdrawing;
            outcome.status = withdrawn ? PrintOutcome::Status::Cancelled : PrintOutcome::Status::NotWithdrawn;
            outcome.reason.clear();
            co_return outcome;
        }
        auto asking = listing(QStringLiteral("not-completed"));
        const ToolRun waiting = co_await asking;
        if (waiting.cancelled) {
            continue;
        }
        if (waiting.unanswered) {
            co_return silent();
        }
        if (!waiting.succeeded()) {
            LogUtil::d(lcApp(), QStringLiteral("print -> lpstat: ") + waiting.errors);
            co_return outcome;
        }
        quiet.restart();
        if (const std::optional<ListedJob> job = findListedJob(waiting.output, jobId)) {
            if (anyReason(job->reasons, {QLatin1String("hold"), QLatin1String("held"), QLatin1String("password-wait")})) {
                outcome.status = PrintOutcome::Status::Held;
                outcome.reason = reasonOf(*job);
                co_return outcome;
            }
            const bool jobStopped = anyReason(job->reasons, {QLatin1String("completed-with-errors"),
                                                             QLatin1String("stopped"), QLatin1String("aborted"),
                                                             QLatin1String("missing-filter")});
            auto checking = question({QStringLiteral("-p"), printer});
            const ToolRun queueAnswer = co_await checking;
            if (queueAnswer.cancelled) {
                continue;
            }
            if (queueAnswer.unanswered) {
                co_return silent();
            }
            if (queueAnswer.finished) {
                quiet.restart();
            }
            const std::optional<QueueState> queue = queueStateOf(queueAnswer);
            const bool queueStopped = queue && queue->stopped;
            if (jobStopped || queueStopped) {
                outcome.status = PrintOutcome::Status::Stopped;
                outcome.reason = !job->message.isEmpty() ? job->message
                                 : queueStopped          ? queue->message
                                                         : reasonOf(*job);
                co_return outcome;
            }
            // The word of the job, else of its queue, while it waits: a printer that cannot be
            // reached is said now, not once the follow is over. Said when it is read a second
            // time in a row. A job whose filter failed is about to be stopped by CUPS (how soon
            // depends on how busy the machine is): it is followed on to be said as stopped, and
            // stays a printer problem only if the follow ends first.
            const QString said = isPrinterProblem(job->message) ? job->message
                                 : queue && isPrinterProblem(queue->message) ? queue->message
                                                                             : QString();
            const bool toldBefore = outcome.status == PrintOutcome::Status::Troubled;
            outcome.status = said.isEmpty() ? PrintOutcome::Status::HandedOver : PrintOutcome::Status::Troubled;
            outcome.reason = said;
            const bool stopping = said.contains(QLatin1String("filter failed"), Qt::CaseInsensitive);
            if (toldBefore && !said.isEmpty() && !stopping) {
                co_return outcome;
            }
        } else {
            auto reading = listing(QStringLiteral("completed"));
            const ToolRun done = co_await reading;
            if (done.cancelled) {
                // Ended a moment ago: a Cancel now is too late, and is said so.
                continue;
            }
            const std::optional<ListedJob> ended = done.finished ? findListedJob(done.output, jobId) : std::nullopt;
            outcome.status = PrintOutcome::Status::HandedOver;
            outcome.reason.clear();
            if (ended && anyReason(ended->reasons, {QLatin1String("aborted"), QLatin1String("canceled"),
                                                    QLatin1String("completed-with-errors")})) {
                outcome.status = PrintOutcome::Status::Aborted;
                outcome.reason = reasonOf(*ended);
            }
            co_return outcome;
        }
        if (clock.elapsed() >= jobFollowTime.count()) {
            co_return outcome;
        }
        // A pause a person's Cancel ends.
        for (int i = 0; i < 3 && !isCancelled(); ++i) {
            auto pausing = QCoro::sleepFor(std::chrono::milliseconds(100));
            co_await pausing;
        }
    }
}

/// Why `printer` rejects jobs, as its owner gave it to `cupsreject -r` (`lpstat -a` lists it
/// under the queue); none while it accepts them or when it cannot be asked.
QCoro::Task<std::optional<QString>> rejectionReason(QString printer)
{
    auto asking = ask(QStringLiteral("lpstat"), {QStringLiteral("-a"), printer});
    const ToolRun answer = co_await asking;
    const QStringList lines = answer.output.split(u'\n', Qt::SkipEmptyParts);
    if (!answer.succeeded() || lines.isEmpty() || !lines.first().contains(QStringLiteral(" not accepting "))) {
        co_return std::nullopt;
    }
    co_return indentedLines(lines);
}

} // namespace

QString jobTitle(const QString &title)
{
    QString line = title.simplified();
    if (line.isEmpty()) {
        line = QStringLiteral("Tessivane");
    }
    return line.left(200);
}

bool isPrinterProblem(const QString &message)
{
    // CUPS's backends word a device they cannot reach or that does not answer so ("The printer
    // may not exist or is unavailable at this time.", "The printer is not responding.", "Unable
    // to connect to printer; will retry in 30 seconds."); its progress messages ("Spooling job,
    // 0% done.", "Sending data to printer.") say none of these.
    static const QRegularExpression problem(
        QStringLiteral("unavailable|unreachable|not responding|not exist|not found|unable to|cannot|can't|"
                       "error|fail|offline|not connected|no route|refused"),
        QRegularExpression::CaseInsensitiveOption);
    return problem.match(message).hasMatch();
}

QString lpRefusal(const QString &errors)
{
    static const QRegularExpression program(QStringLiteral("^(?:\\S*/)?lp:\\s*"));
    static const QRegularExpression error(QStringLiteral("^error\\s*-\\s*"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList lines;
    for (QString line : errors.split(u'\n', Qt::SkipEmptyParts)) {
        line.remove(program);
        line.remove(error);
        if (!line.trimmed().isEmpty()) {
            lines.append(line.trimmed());
        }
    }
    return lines.join(u' ');
}

std::chrono::milliseconds serviceAnswerTime()
{
    return answerTime();
}

std::chrono::milliseconds setServiceAnswerTime(std::chrono::milliseconds time)
{
    return std::exchange(answerTime(), time);
}

QCoro::Task<ServiceAnswer> askPrintService(CancelCheck cancelled)
{
    // "-r" says whether anything takes connections; "-d" asks for the default queue, which only
    // a service that answers gives (a frozen one takes the question and never replies).
    auto asking = ask(QStringLiteral("lpstat"), {QStringLiteral("-r"), QStringLiteral("-d")}, std::move(cancelled));
    const ToolRun answer = co_await asking;
    if (!answer.finished) {
        co_return answer.unanswered || answer.cancelled ? ServiceAnswer::Silent : ServiceAnswer::NotRunning;
    }
    const bool running = answer.output.section(u'\n', 0, 0).trimmed() == QStringLiteral("scheduler is running");
    co_return answer.exitCode == 0 && running ? ServiceAnswer::Answers : ServiceAnswer::NotRunning;
}

PrintOutcome unanswered(ServiceAnswer answer, QString destination)
{
    return PrintOutcome{.status = answer == ServiceAnswer::Silent ? PrintOutcome::Status::NoAnswer
                                                                  : PrintOutcome::Status::NoService,
                        .destination = std::move(destination)};
}

QCoro::Task<PrintOutcome> sendToQueue(PdfJob job, QString printer)
{
    if (printer.isEmpty()) {
        co_return PrintOutcome::notSent(printer);
    }
    if (!job.file) {
        LogUtil::d(lcApp(), QStringLiteral("print -> no file for lp"));
        co_return PrintOutcome::notSent(printer);
    }
    const CancelCheck cancelled = job.cancelled;
    if (cancelled && cancelled()) {
        // Nothing is with the service yet.
        co_return PrintOutcome{.status = PrintOutcome::Status::Cancelled, .destination = printer};
    }
    QStringList arguments{QStringLiteral("-d"), printer, QStringLiteral("-t"), jobTitle(job.title)};
    if (job.widthMm > 0 && job.heightMm > 0) {
        arguments << QStringLiteral("-o") << customMedia(job.widthMm, job.heightMm);
    }
    arguments << job.queueOptions;
    // "--": a file name never reads as an option.
    arguments << QStringLiteral("--") << job.path();
    // A long job may take a while to send; a service that stops answering meanwhile does not
    // hold it for the whole minute. A Cancel does not stop `lp`: the service may have the job
    // already (it takes it before its document, and keeps it when `lp` goes before its answer),
    // and only the id `lp` ends with lets it be withdrawn. `lp` is stopped only once the service
    // no longer answers, and then the job may be there.
    auto sending = runTool(QStringLiteral("lp"), arguments,
                           ToolLimits{.timeout = std::chrono::seconds(60),
                                      .stillAnswers = []() -> QCoro::Task<bool> {
                                          auto asking = askPrintService();
                                          co_return co_await asking != ServiceAnswer::Silent;
                                      },
                                      .hurried = cancelled});
    const ToolRun lp = co_await sending;
    LogUtil::d(lcApp(), QStringLiteral("print -> lp: ") + lp.output.trimmed() + u' ' + lp.errors);
    if (lp.unanswered) {
        // The service stopped answering while `lp` waited on it, or never took the whole job.
        // Cancelled meanwhile, the job it may hold cannot be withdrawn from it now.
        if (cancelled && cancelled()) {
            co_return PrintOutcome{.status = PrintOutcome::Status::NotWithdrawn, .destination = printer};
        }
        co_return unanswered(ServiceAnswer::Silent, printer);
    }
    if (!lp.succeeded()) {
        // `lp` says "The printer or class does not exist" when it cannot reach the service at
        // all: the queue may well exist, the service is what is missing.
        auto askingService = askPrintService(cancelled);
        const ServiceAnswer service = co_await askingService;
        if (cancelled && cancelled()) {
            co_return PrintOutcome{.status = PrintOutcome::Status::Cancelled, .destination = printer};
        }
        if (service != ServiceAnswer::Answers) {
            co_return unanswered(service, printer);
        }
        QString reason = lpRefusal(lp.errors);
        auto asking = rejectionReason(printer);
        if (const std::optional<QString> why = co_await asking; why && !why->isEmpty()) {
            if (reason.endsWith(u'.')) {
                reason.chop(1);
            }
            reason = reason.isEmpty() ? *why : reason + QStringLiteral(" (") + *why + QStringLiteral(").");
        }
        co_return PrintOutcome::notSent(printer, reason);
    }
    static const QRegularExpression requestId(QStringLiteral("request id is (\\S+)"));
    const QRegularExpressionMatch match = requestId.match(lp.output);
    if (!match.hasMatch()) {
        // Taken, under an id we cannot read: nothing to follow, nor to withdraw.
        const bool late = cancelled && cancelled();
        co_return PrintOutcome{.status = late ? PrintOutcome::Status::NotWithdrawn : PrintOutcome::Status::HandedOver,
                               .destination = printer};
    }
    auto following = followJob(printer, match.captured(1), cancelled);
    PrintOutcome outcome = co_await following;
    co_return outcome;
}

std::optional<double> resolutionOfOptions(const QString &listing)
{
    static const QRegularExpression chosen(QStringLiteral("^Resolution/[^:]*:.*\\*(\\d+(?:\\.\\d+)?)(?:x\\d+)?dpi\\b"),
                                           QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = chosen.match(listing);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const double dpi = match.captured(1).toDouble();
    return dpi > 0 ? std::optional(dpi) : std::nullopt;
}

QCoro::Task<QueueResolution> queueResolution(QString printer, CancelCheck cancelled)
{
    if (printer.isEmpty()) {
        co_return QueueResolution{};
    }
    auto asking = ask(QStringLiteral("lpoptions"), {QStringLiteral("-p"), printer, QStringLiteral("-l")},
                      std::move(cancelled));
    const ToolRun answer = co_await asking;
    if (!answer.succeeded()) {
        co_return QueueResolution{.silent = answer.unanswered};
    }
    co_return QueueResolution{.dpi = resolutionOfOptions(answer.output)};
}

} // namespace tessivane::PrintingUtil
