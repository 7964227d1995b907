#include "printing/cups_queue.h"

#include <log_util/log_util.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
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

/// What a CUPS tool printed, or why it could not run.
struct ToolRun
{
    bool finished = false;
    int exitCode = -1;
    QString output;
    QString errors;

    bool succeeded() const { return finished && exitCode == 0; }
};

QCoro::Task<ToolRun> runTool(QString program, QStringList arguments, std::chrono::milliseconds timeout)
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
    auto finishing = qCoro(process).waitForFinished(timeout);
    const bool finished = co_await finishing;
    run.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (!finished) {
        process.kill();
        process.waitForFinished(1000);
        co_return run;
    }
    run.finished = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    co_return run;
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

/// The entry of `jobId` in a long `lpstat` job listing, none when it is not there.
std::optional<ListedJob> findListedJob(const QString &listing, const QString &jobId)
{
    const QStringList lines = listing.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).section(u' ', 0, 0, QString::SectionSkipEmpty) != jobId) {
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

/// The state of `printer`; none when it cannot be asked.
QCoro::Task<std::optional<QueueState>> queueState(QString printer)
{
    auto asking = runTool(QStringLiteral("lpstat"), {QStringLiteral("-p"), printer}, std::chrono::seconds(10));
    const ToolRun answer = co_await asking;
    const QStringList lines = answer.output.split(u'\n', Qt::SkipEmptyParts);
    if (!answer.succeeded() || lines.isEmpty()) {
        co_return std::nullopt;
    }
    co_return QueueState{.stopped = lines.first().contains(QStringLiteral(" disabled ")),
                         .message = indentedLines(lines)};
}

/// Follows the job `lp` handed to CUPS until it is done, stopped, held or aborted, or until
/// `jobFollowTime` has passed with the job still waiting or printing: then it counts as handed
/// over, unless the job or its queue still tells of a problem with the printer (one that cannot
/// be reached retries for good, and the job waits for it). Read from `lpstat`, which comes with
/// `lp`; a job CUPS no longer lists has ended.
QCoro::Task<PrintOutcome> followJob(QString printer, QString jobId)
{
    PrintOutcome outcome{.status = PrintOutcome::Status::HandedOver, .destination = printer, .jobId = jobId};
    QElapsedTimer clock;
    clock.start();
    const auto listing = [printer](QString which) {
        return runTool(QStringLiteral("lpstat"),
                       {QStringLiteral("-l"), QStringLiteral("-W"), which, QStringLiteral("-o"), printer},
                       std::chrono::seconds(10));
    };
    for (;;) {
        auto asking = listing(QStringLiteral("not-completed"));
        const ToolRun waiting = co_await asking;
        if (!waiting.succeeded()) {
            LogUtil::d(lcApp(), QStringLiteral("print -> lpstat: ") + waiting.errors);
            co_return outcome;
        }
        if (const std::optional<ListedJob> job = findListedJob(waiting.output, jobId)) {
            if (anyReason(job->reasons, {QLatin1String("hold"), QLatin1String("held"), QLatin1String("password-wait")})) {
                outcome.status = PrintOutcome::Status::Held;
                outcome.reason = reasonOf(*job);
                co_return outcome;
            }
            const bool jobStopped = anyReason(job->reasons, {QLatin1String("completed-with-errors"),
                                                             QLatin1String("stopped"), QLatin1String("aborted"),
                                                             QLatin1String("missing-filter")});
            auto checking = queueState(printer);
            const std::optional<QueueState> queue = co_await checking;
            const bool queueStopped = queue && queue->stopped;
            if (jobStopped || queueStopped) {
                outcome.status = PrintOutcome::Status::Stopped;
                outcome.reason = !job->message.isEmpty() ? job->message
                                 : queueStopped          ? queue->message
                                                         : reasonOf(*job);
                co_return outcome;
            }
            // The last word of the job, else of its queue, while it waits.
            const QString said = isPrinterProblem(job->message) ? job->message
                                 : queue && isPrinterProblem(queue->message) ? queue->message
                                                                             : QString();
            outcome.status = said.isEmpty() ? PrintOutcome::Status::HandedOver : PrintOutcome::Status::Troubled;
            outcome.reason = said;
        } else {
            auto reading = listing(QStringLiteral("completed"));
            const ToolRun done = co_await reading;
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
        auto pausing = QCoro::sleepFor(std::chrono::milliseconds(300));
        co_await pausing;
    }
}

/// Why `printer` rejects jobs, as its owner gave it to `cupsreject -r` (`lpstat -a` lists it
/// under the queue); none while it accepts them or when it cannot be asked.
QCoro::Task<std::optional<QString>> rejectionReason(QString printer)
{
    auto asking = runTool(QStringLiteral("lpstat"), {QStringLiteral("-a"), printer}, std::chrono::seconds(10));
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

QCoro::Task<bool> printServiceRuns()
{
    auto asking = runTool(QStringLiteral("lpstat"), {QStringLiteral("-r")}, std::chrono::seconds(10));
    const ToolRun answer = co_await asking;
    co_return answer.succeeded() && answer.output.trimmed() == QStringLiteral("scheduler is running");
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
    QStringList arguments{QStringLiteral("-d"), printer, QStringLiteral("-t"), jobTitle(job.title)};
    if (job.widthMm > 0 && job.heightMm > 0) {
        arguments << QStringLiteral("-o") << customMedia(job.widthMm, job.heightMm);
    }
    arguments << job.queueOptions;
    // "--": a file name never reads as an option.
    arguments << QStringLiteral("--") << job.path();
    auto sending = runTool(QStringLiteral("lp"), arguments, std::chrono::seconds(60));
    const ToolRun lp = co_await sending;
    LogUtil::d(lcApp(), QStringLiteral("print -> lp: ") + lp.output.trimmed() + u' ' + lp.errors);
    if (!lp.succeeded()) {
        // `lp` says "The printer or class does not exist" when it cannot reach the service at
        // all: the queue may well exist, the service is what is missing.
        auto askingService = printServiceRuns();
        const bool serviceRuns = co_await askingService;
        if (!serviceRuns) {
            co_return PrintOutcome{.status = PrintOutcome::Status::NoService, .destination = printer};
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
        // Taken, under an id we cannot read: nothing to follow.
        co_return PrintOutcome{.status = PrintOutcome::Status::HandedOver, .destination = printer};
    }
    auto following = followJob(printer, match.captured(1));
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

QCoro::Task<std::optional<double>> queueResolution(QString printer)
{
    if (printer.isEmpty()) {
        co_return std::nullopt;
    }
    auto asking = runTool(QStringLiteral("lpoptions"), {QStringLiteral("-p"), printer, QStringLiteral("-l")},
                          std::chrono::seconds(10));
    const ToolRun answer = co_await asking;
    if (!answer.succeeded()) {
        co_return std::nullopt;
    }
    co_return resolutionOfOptions(answer.output);
}

} // namespace tessivane::PrintingUtil
