#include "printing/printing_util.h"

#include "printing/pdf_page_writer.h"
#include "util/one_shot_gate.h"
#include "exception/app_exception.h"
#include "generated/l10n.h"
#include "widget/overlay_dialog.h"

#include <log_util/log_util.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUuid>
#include <QtConcurrent>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <climits>

namespace tessivane::PrintingUtil {

namespace {

/// How writing a job's PDF ended: the job, or why there is none.
struct Written
{
    std::optional<PdfJob> job;
    bool cancelled = false;
    /// Why no job was written, as the user is told; empty when there is nothing to say.
    QString reason;
};

/// What the user is told of a job's file that could not be written: a full disk, with the
/// folder whose disk it is (Qt tells a write that found no space as a resource error).
QString writeFailure(const QFileDevice &file)
{
    return file.error() == QFileDevice::ResourceError
               ? S::current().no_space_left(QDir::toNativeSeparators(QDir::tempPath()))
               : QString();
}

/// Why the writer stopped, as the user is told: a full disk as such, else the writer's own words.
QString writeFailure(const PdfPageWriter &writer, const QFileDevice &file)
{
    const QString noSpace = writeFailure(file);
    return noSpace.isEmpty() ? writer.errorString() : noSpace;
}

void logPdfError(const QString &cause)
{
    LogUtil::d(lcApp(), QStringLiteral("PDF 保存出错: ") + cause);
}

/// The page as it goes into the PDF: laid on white and reduced to `ink`. Black and white stays
/// 8 bits deep (0 or 255): a viewer or driver that draws the page at another resolution smooths
/// an 8-bit image, where a 1-bit one loses or doubles whole columns of a symbol.
QImage reduced(const QImage &page, PageInk ink)
{
    if (ink == PageInk::Colour) {
        return page;
    }
    // A page already grey (a document's) is taken as it is, not turned to colour and back.
    QImage grey = (page.hasAlphaChannel() ? PdfPageWriter::onWhite(page, QImage::Format_RGB32) : page)
                      .convertToFormat(QImage::Format_Grayscale8);
    if (ink == PageInk::Mono) {
        const int width = grey.width();
        for (int y = 0; y < grey.height(); ++y) {
            uchar *line = grey.scanLine(y);
            for (int x = 0; x < width; ++x) {
                line[x] = line[x] >= 128 ? 255 : 0;
            }
        }
    }
    return grey;
}

/// The pages `pages` of `stream` (indices into its pages and their copies), each once, in grey
/// when asked of a stream in colour.
PageStream chosenOf(const PageStream &stream, QList<qsizetype> pages, bool grey)
{
    PageStream chosen = stream;
    chosen.count = int(pages.size());
    chosen.copies = 1;
    chosen.page = [page = stream.page, count = std::max(1, stream.count),
                   pages = std::move(pages)](int index) { return page(int(pages.at(index) % count)); };
    if (grey && chosen.ink == PageInk::Colour) {
        chosen.ink = PageInk::Grey;
    }
    return chosen;
}

QCoro::Task<Written> writeStream(PageStream stream, double widthMm, double heightMm, QString title);

/// The stream's job, none when it fails or is cancelled.
QCoro::Task<std::optional<PdfJob>> jobOfStream(PageStream stream, double widthMm, double heightMm, QString title)
{
    auto writing = writeStream(std::move(stream), widthMm, heightMm, std::move(title));
    Written written = co_await writing;
    co_return written.job;
}

/// Writes the stream's pages into a new temporary PDF, one page at a time: each page is made,
/// reduced and drawn into the PDF, whose writer puts it into the file at once, and let go before
/// the next is made. A copy makes its pages again rather than keeping them.
QCoro::Task<Written> writeStream(PageStream stream, double widthMm, double heightMm, QString title)
{
    const double widthPt = widthMm * pointsPerMm;
    const double heightPt = heightMm * pointsPerMm;
    const auto isCancelled = [&stream] { return stream.cancelled && stream.cancelled(); };
    if (!(widthPt > 0) || !(heightPt > 0)) {
        logPdfError(QStringLiteral("the page has no size"));
        co_return Written{};
    }
    auto file = std::make_shared<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/tessivane-print-XXXXXX.pdf"));
    if (!file->open()) {
        logPdfError(file->errorString());
        co_return Written{.reason = writeFailure(*file)};
    }
    {
        // Pages of whole points, as the print service's paper sizes are (40 x 30 mm is 113 x 85
        // pt): a page of a fraction more would be scaled to the paper. The label keeps its own
        // size from the top left corner and overhangs the paper by under half a point at the
        // right and the bottom: shrunk to the paper, it would print a third of a percent small
        // and its dots would slip by half a printer dot somewhere across the page when a driver
        // rasterises it at 203 dpi, turning the bars beyond into grey.
        const QSize paper = QPageSize(QSizeF(widthPt, heightPt), QPageSize::Point, QString(), QPageSize::ExactMatch)
                                .sizePoints();
        PdfPageWriter writer(file.get(), paper, QStringLiteral("Tessivane"), QSizeF(widthPt, heightPt));
        const int copies = std::max(1, stream.copies);
        for (int n = 0; n < stream.count * copies; ++n) {
            const int i = n % stream.count;
            // The window gets a turn before each page: a page drawn on this thread (a label) is
            // made without one, and a long job would freeze the window until its last page, its
            // count of pages prepared unpainted and its Cancel out of reach.
            auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await turn;
            if (isCancelled()) {
                co_return Written{.cancelled = true};
            }
            std::optional<QImage> page;
            try {
                auto making = stream.page(i);
                page = co_await making;
            } catch (const std::exception &e) {
                logPdfError(QString::fromUtf8(e.what()));
                co_return Written{};
            }
            if (!page || page->isNull()) {
                logPdfError(QStringLiteral("page %1 has no image").arg(i + 1));
                co_return Written{};
            }
            const QImage image = reduced(*page, stream.ink);
            page.reset();
            if (!writer.addPage(image)) {
                logPdfError(QStringLiteral("page %1 cannot be added: %2").arg(n + 1).arg(writer.errorString()));
                co_return Written{.reason = writeFailure(writer, *file)};
            }
            if (stream.progress) {
                stream.progress(n + 1, stream.count * copies);
            }
        }
        if (isCancelled()) {
            co_return Written{.cancelled = true};
        }
        if (!writer.finish()) {
            logPdfError(writer.errorString());
            co_return Written{.reason = writeFailure(writer, *file)};
        }
    }
    if (!file->flush() || file->error() != QFileDevice::NoError) {
        logPdfError(file->errorString());
        co_return Written{.reason = writeFailure(*file)};
    }
    file->close();
    const int pageCount = stream.count * std::max(1, stream.copies);
    PdfRewrite rewrite = [stream, widthMm, heightMm, title](QList<qsizetype> pages, bool grey) {
        return jobOfStream(chosenOf(stream, std::move(pages), grey), widthMm, heightMm, title);
    };
    co_return Written{.job = PdfJob{.file = std::move(file), .widthMm = widthMm, .heightMm = heightMm,
                                    .title = std::move(title), .pageCount = pageCount,
                                    .rewrite = std::move(rewrite)}};
}

/// The job's title: the name it was given, else the application's; on one line and of a length
/// CUPS keeps.
QString jobTitle(const QString &title)
{
    QString line = title.simplified();
    if (line.isEmpty()) {
        line = QStringLiteral("Tessivane");
    }
    return line.left(200);
}

/// The page size as CUPS names a custom medium: "Custom.<w>x<h>mm".
QString customMedia(double widthMm, double heightMm)
{
    return QStringLiteral("media=Custom.%1x%2mm")
        .arg(QString::number(widthMm, 'f', 2), QString::number(heightMm, 'f', 2));
}

/// What a CUPS tool printed, or why it could not run. The tools run in the C locale: their
/// answers are read here.
struct ToolRun
{
    bool finished = false;
    int exitCode = -1;
    QString output;
    QString errors;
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

/// When `printer` is stopped (disabled), the reason `lpstat -p` gives for it ("reason unknown"
/// without one); none while it runs or when it cannot be asked.
QCoro::Task<std::optional<QString>> stoppedQueue(QString printer)
{
    auto asking = runTool(QStringLiteral("lpstat"), {QStringLiteral("-p"), printer}, std::chrono::seconds(10));
    const ToolRun answer = co_await asking;
    if (!answer.finished || answer.exitCode != 0) {
        co_return std::nullopt;
    }
    const QStringList lines = answer.output.split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty() || !lines.first().contains(QStringLiteral(" disabled "))) {
        co_return std::nullopt;
    }
    QString reason;
    for (qsizetype i = 1; i < lines.size() && lines.at(i).startsWith(u'\t'); ++i) {
        reason += (reason.isEmpty() ? QString() : QStringLiteral(" ")) + lines.at(i).trimmed();
    }
    co_return reason;
}

/// Follows the job `lp` handed to CUPS until it is done, stopped, held or aborted, or until
/// `jobFollowTime` has passed with the job still waiting or printing (then it counts as handed
/// over: CUPS has not refused it). Read from `lpstat`, which comes with `lp`; a job CUPS no
/// longer lists has ended.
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
        if (!waiting.finished || waiting.exitCode != 0) {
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
            auto checking = stoppedQueue(printer);
            const std::optional<QString> queueStopped = co_await checking;
            if (jobStopped || queueStopped) {
                outcome.status = PrintOutcome::Status::Stopped;
                outcome.reason = !job->message.isEmpty() ? job->message
                                 : queueStopped          ? *queueStopped
                                                         : reasonOf(*job);
                co_return outcome;
            }
        } else {
            auto reading = listing(QStringLiteral("completed"));
            const ToolRun done = co_await reading;
            const std::optional<ListedJob> ended = done.finished ? findListedJob(done.output, jobId) : std::nullopt;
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

/// What `lp` said of a job it refused, as CUPS put it: without the program's name or path
/// ("/usr/bin/lp: ") and the "Error - " before CUPS's text.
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

/// Why `printer` rejects jobs, as its owner gave it to `cupsreject -r` (`lpstat -a` lists it
/// under the queue); none while it accepts them or when it cannot be asked.
QCoro::Task<std::optional<QString>> rejectionReason(QString printer)
{
    auto asking = runTool(QStringLiteral("lpstat"), {QStringLiteral("-a"), printer}, std::chrono::seconds(10));
    const ToolRun answer = co_await asking;
    const QStringList lines = answer.output.split(u'\n', Qt::SkipEmptyParts);
    if (!answer.finished || answer.exitCode != 0 || lines.isEmpty()
        || !lines.first().contains(QStringLiteral(" not accepting "))) {
        co_return std::nullopt;
    }
    QString reason;
    for (qsizetype i = 1; i < lines.size() && lines.at(i).startsWith(u'\t'); ++i) {
        reason += (reason.isEmpty() ? QString() : QStringLiteral(" ")) + lines.at(i).trimmed();
    }
    co_return reason;
}

/// Sends a PDF to a CUPS queue with `lp`, by argument vector (`options` go before the file), and
/// follows the job. The job's file is a private temporary one of a unique name, removed with the
/// job once `lp` has sent it to the server.
QCoro::Task<PrintOutcome> sendWithLp(PdfJob job, QString printer, QStringList options)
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
    arguments << options;
    // "--": a file name never reads as an option.
    arguments << QStringLiteral("--") << job.path();
    auto sending = runTool(QStringLiteral("lp"), arguments, std::chrono::seconds(60));
    const ToolRun lp = co_await sending;
    LogUtil::d(lcApp(), QStringLiteral("print -> lp: ") + lp.output.trimmed() + u' ' + lp.errors);
    if (!lp.finished || lp.exitCode != 0) {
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

QCoro::Task<PrintOutcome> submitWithLp(PdfJob job, QString printer)
{
    return sendWithLp(std::move(job), std::move(printer), {});
}

/// Hides the widget it watches each time its dialog shows it again.
class KeptHidden final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShowToParent) {
            QMetaObject::invokeMethod(static_cast<QWidget *>(watched), &QWidget::hide, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

/// The CUPS options Qt's dialog keeps for its own print engine, as name, value, name, value...
/// (the dialog writes its choice of odd or even pages there).
QStringList cupsOptionsOf(QPrinter &printer)
{
    // Qt's key for them (QPrintEngine::PPK_CupsOptions in its private CUPS support).
    constexpr auto cupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);
    QPrintEngine *engine = printer.printEngine();
    return engine != nullptr ? engine->property(cupsOptionsKey).toStringList() : QStringList();
}

/// What the accepted dialog chose.
DialogChoices choicesOf(QPrinter &printer, const QPrintDialog &dialog)
{
    DialogChoices choices;
    choices.copies = std::max(1, printer.copyCount());
    choices.collate = printer.collateCopies();
    if (printer.printRange() == QPrinter::PageRange) {
        choices.range = printer.pageRanges();
    }
    choices.reverse = printer.pageOrder() == QPrinter::LastPageFirst;
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        choices.sides = DialogChoices::Sides::OneSided;
        break;
    case QPrinter::DuplexAuto:
    case QPrinter::DuplexLongSide:
        choices.sides = DialogChoices::Sides::LongEdge;
        break;
    case QPrinter::DuplexShortSide:
        choices.sides = DialogChoices::Sides::ShortEdge;
        break;
    }
    // For a CUPS printer the dialog hands the printer the colour of the queue's own settings,
    // whatever the user ticked: the buttons say what was chosen.
    const auto *grey = dialog.findChild<QRadioButton *>(QStringLiteral("grayscale"));
    const auto *colour = dialog.findChild<QRadioButton *>(QStringLiteral("color"));
    if (grey != nullptr && colour != nullptr) {
        choices.grey = grey->isEnabled() && grey->isChecked();
        choices.colourChosen = grey->isEnabled() && colour->isEnabled();
    } else {
        choices.grey = printer.colorMode() == QPrinter::GrayScale;
    }
    const QStringList cups = cupsOptionsOf(printer);
    for (qsizetype i = 0; i + 1 < cups.size(); i += 2) {
        if (cups.at(i) != QStringLiteral("page-set")) {
            continue;
        }
        const QString set = cups.at(i + 1);
        choices.pageSet = set == QStringLiteral("odd")    ? DialogChoices::PageSet::Odd
                          : set == QStringLiteral("even") ? DialogChoices::PageSet::Even
                                                          : DialogChoices::PageSet::All;
        // The dialog counts odd and even from the first page of the range, as if only the range
        // were sent: a range from an even page has them swapped. They are page numbers here.
        if (!choices.range.isEmpty() && choices.range.firstPage() % 2 == 0
            && choices.pageSet != DialogChoices::PageSet::All) {
            choices.pageSet = choices.pageSet == DialogChoices::PageSet::Odd ? DialogChoices::PageSet::Even
                                                                             : DialogChoices::PageSet::Odd;
        }
    }
    return choices;
}

bool inOrder(const QList<qsizetype> &pages, qsizetype pageCount)
{
    if (pages.size() != pageCount) {
        return false;
    }
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (pages.at(i) != i) {
            return false;
        }
    }
    return true;
}

/// The job with only `pages`, in grey when asked: the job as it is when that is all of it.
QCoro::Task<std::optional<PdfJob>> jobOf(PdfJob job, QList<qsizetype> pages, bool grey)
{
    if (!grey && inOrder(pages, job.pageCount)) {
        co_return job;
    }
    if (!job.rewrite) {
        co_return std::nullopt;
    }
    auto writing = job.rewrite(std::move(pages), grey);
    std::optional<PdfJob> chosen = co_await writing;
    co_return chosen;
}

/// Copies the job's PDF into `path` (replacing what is there); false with the reason when it
/// cannot be written.
bool copyJobFile(const PdfJob &job, const QString &path, QString *reason)
{
    return PdfPageWriter::saveCopy(job.path(), path, reason);
}

/// The system print dialog; the PDF goes to the printer chosen, or to the file chosen, with
/// what was chosen there: the pages of the range (odd or even ones, last first), the copies
/// collated or not, the sides, grey. The queue makes the copies; a file gets them written out.
QCoro::Task<PrintOutcome> printThroughDialog(PdfJob job)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (job.widthMm > 0 && job.heightMm > 0) {
        printer->setPageSize(QPageSize(QSizeF(job.widthMm, job.heightMm), QPageSize::Millimeter));
    }
    printer->setDocName(jobTitle(job.title));
    // Over the window (modal to it), and not deleted on close: the answer is taken in a later
    // turn of the event loop, and a dialog deleted meanwhile would take the answer with it,
    // leaving the print waiting for good behind its overlay.
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), OverlayDialog::hostWindow());
    dialog->setMinMax(1, int(std::max<qsizetype>(1, job.pageCount)));
    // Nothing is selected and no page is current here.
    dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // The printer's properties hold a paper size and margins for the page (the page is the
    // label's, or the document's chosen paper) and the printer's own settings, which are its
    // queue's: they are not offered.
    if (auto *properties = dialog->findChild<QPushButton *>(QStringLiteral("properties"))) {
        properties->hide();
        properties->installEventFilter(new KeptHidden(properties));
    }
    auto gate = std::make_shared<OneShotGate>();
    auto answer = std::make_shared<int>(QDialog::Rejected);
    QObject::connect(
        dialog.data(), &QDialog::finished, qApp,
        [gate, answer](int result) {
            *answer = result;
            gate->open();
        },
        Qt::QueuedConnection);
    // A dialog that goes with its window is a cancel.
    QObject::connect(dialog.data(), &QObject::destroyed, qApp, [gate] { gate->open(); }, Qt::QueuedConnection);
    dialog->open();
    co_await gate->wait();
    if (*answer != QDialog::Accepted || dialog.isNull()) {
        delete dialog.data();
        co_return PrintOutcome{.status = PrintOutcome::Status::Cancelled};
    }
    const DialogChoices choices = choicesOf(*printer, *dialog);
    delete dialog.data();
    const bool toFile = printer->outputFormat() == QPrinter::PdfFormat;
    const QString destination = toFile ? printer->outputFileName() : printer->printerName();
    const QList<qsizetype> pages = toFile ? pagesWithCopies(choices, job.pageCount)
                                          : chosenPages(choices, job.pageCount);
    if (pages.isEmpty()) {
        co_return PrintOutcome{.status = PrintOutcome::Status::NotSent, .destination = destination,
                               .toFile = toFile, .reason = S::current().print_range_empty()};
    }
    auto writing = jobOf(std::move(job), pages, choices.grey);
    std::optional<PdfJob> chosen = co_await writing;
    if (!chosen) {
        co_return PrintOutcome{.status = PrintOutcome::Status::NotSent, .destination = destination, .toFile = toFile};
    }
    if (toFile) {
        QString reason;
        if (destination.isEmpty() || !copyJobFile(*chosen, destination, &reason)) {
            co_return PrintOutcome{.status = PrintOutcome::Status::NotSent, .destination = destination, .toFile = true,
                                   .reason = reason};
        }
        co_return PrintOutcome{.status = PrintOutcome::Status::HandedOver, .destination = destination, .toFile = true};
    }
    auto sending = sendWithLp(std::move(*chosen), destination, queueOptions(choices));
    PrintOutcome outcome = co_await sending;
    co_return outcome;
}

PrintService &current()
{
    static PrintService service{.submit = submitWithLp, .dialog = printThroughDialog};
    return service;
}

QList<QImage> decoded(const QList<QByteArray> &pngPages)
{
    QList<QImage> images;
    images.reserve(pngPages.size());
    for (const QByteArray &png : pngPages) {
        images.append(QImage::fromData(png, "PNG")); // a null image fails the PDF
    }
    return images;
}

} // namespace

QList<qsizetype> chosenPages(const DialogChoices &choices, qsizetype pageCount)
{
    QList<qsizetype> pages;
    for (qsizetype page = 0; page < pageCount; ++page) {
        const qsizetype number = page + 1;
        if (!choices.range.isEmpty() && (number > INT_MAX || !choices.range.contains(int(number)))) {
            continue;
        }
        if ((choices.pageSet == DialogChoices::PageSet::Odd && number % 2 == 0)
            || (choices.pageSet == DialogChoices::PageSet::Even && number % 2 == 1)) {
            continue;
        }
        pages.append(page);
    }
    if (choices.reverse) {
        std::reverse(pages.begin(), pages.end());
    }
    return pages;
}

QList<qsizetype> pagesWithCopies(const DialogChoices &choices, qsizetype pageCount)
{
    const QList<qsizetype> once = chosenPages(choices, pageCount);
    const int copies = std::max(1, choices.copies);
    QList<qsizetype> pages;
    pages.reserve(once.size() * copies);
    if (choices.collate) {
        for (int copy = 0; copy < copies; ++copy) {
            pages.append(once);
        }
    } else {
        for (const qsizetype page : once) {
            pages.insert(pages.size(), copies, page);
        }
    }
    return pages;
}

QStringList queueOptions(const DialogChoices &choices)
{
    const int copies = std::max(1, choices.copies);
    QStringList options{QStringLiteral("-n"), QString::number(copies)};
    if (copies > 1) {
        options << QStringLiteral("-o")
                << (choices.collate ? QStringLiteral("collate=true") : QStringLiteral("collate=false"));
    }
    options << QStringLiteral("-o");
    switch (choices.sides) {
    case DialogChoices::Sides::OneSided:
        options << QStringLiteral("sides=one-sided");
        break;
    case DialogChoices::Sides::LongEdge:
        options << QStringLiteral("sides=two-sided-long-edge");
        break;
    case DialogChoices::Sides::ShortEdge:
        options << QStringLiteral("sides=two-sided-short-edge");
        break;
    }
    if (choices.colourChosen) {
        options << QStringLiteral("-o")
                << (choices.grey ? QStringLiteral("print-color-mode=monochrome")
                                 : QStringLiteral("print-color-mode=color"));
    }
    return options;
}

PrintService setPrintService(PrintService service)
{
    return std::exchange(current(), std::move(service));
}

const PrintService &printService()
{
    return current();
}

QString PdfJob::path() const
{
    return file ? file->fileName() : QString();
}

QByteArray PdfJob::readAll() const
{
    QFile in(path());
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

PageStream PageStream::of(QList<QImage> images)
{
    const int count = int(images.size());
    return PageStream{
        .count = count,
        .page = [images = std::move(images)](int index) -> QCoro::Task<std::optional<QImage>> {
            co_return images.value(index);
        },
        .ink = PageInk::Colour,
    };
}

QCoro::Task<std::optional<QByteArray>> buildPdf(QList<QImage> pages, double widthPt, double heightPt)
{
    auto writing = writeStream(PageStream::of(std::move(pages)), widthPt / pointsPerMm, heightPt / pointsPerMm,
                               QString());
    const Written written = co_await writing;
    if (!written.job) {
        co_return std::nullopt;
    }
    co_return written.job->readAll();
}

QCoro::Task<PrintOutcome> directBatchPrint(PageStream pages,
                                           SystemPrinter printer,
                                           double widthMm,
                                           double heightMm,
                                           QString title)
{
    auto writing = writeStream(std::move(pages), widthMm, heightMm, std::move(title));
    Written written = co_await writing;
    if (written.cancelled) {
        co_return PrintOutcome{.status = PrintOutcome::Status::Cancelled, .destination = printer.name};
    }
    if (!written.job) {
        co_return PrintOutcome::notSent(printer.name, written.reason);
    }
    auto sending = current().submit(std::move(*written.job), printer.name);
    PrintOutcome outcome = co_await sending;
    co_return outcome;
}

QCoro::Task<PrintOutcome> driveBatchPrint(PageStream pages, double widthMm, double heightMm, QString title)
{
    auto writing = writeStream(std::move(pages), widthMm, heightMm, std::move(title));
    Written written = co_await writing;
    if (written.cancelled) {
        co_return PrintOutcome{.status = PrintOutcome::Status::Cancelled};
    }
    if (!written.job) {
        co_return PrintOutcome::notSent(QString(), written.reason);
    }
    auto sending = current().dialog(std::move(*written.job));
    PrintOutcome outcome = co_await sending;
    co_return outcome;
}

QCoro::Task<PrintOutcome> directBatchPrint(QList<QImage> pages,
                                           SystemPrinter printer,
                                           double widthMm,
                                           double heightMm,
                                           QString title)
{
    auto printing = directBatchPrint(PageStream::of(std::move(pages)), std::move(printer), widthMm, heightMm,
                                     std::move(title));
    PrintOutcome outcome = co_await printing;
    co_return outcome;
}

QCoro::Task<PrintOutcome> driveBatchPrint(QList<QImage> pages, double widthMm, double heightMm, QString title)
{
    auto printing = driveBatchPrint(PageStream::of(std::move(pages)), widthMm, heightMm, std::move(title));
    PrintOutcome outcome = co_await printing;
    co_return outcome;
}

QCoro::Task<PrintOutcome> directBatchPrint(QList<QByteArray> pngPages,
                                           SystemPrinter printer,
                                           double widthMm,
                                           double heightMm,
                                           QString title)
{
    auto printing = directBatchPrint(decoded(pngPages), std::move(printer), widthMm, heightMm, std::move(title));
    PrintOutcome outcome = co_await printing;
    co_return outcome;
}

QCoro::Task<PrintOutcome> driveBatchPrint(QList<QByteArray> pngPages, double widthMm, double heightMm, QString title)
{
    auto printing = driveBatchPrint(decoded(pngPages), widthMm, heightMm, std::move(title));
    PrintOutcome outcome = co_await printing;
    co_return outcome;
}

std::optional<QString> outcomeText(const PrintOutcome &outcome)
{
    const S &s = S::current();
    const QString reason = outcome.reason.trimmed().isEmpty() ? s.print_reason_unknown() : outcome.reason.trimmed();
    switch (outcome.status) {
    case PrintOutcome::Status::HandedOver:
        return outcome.toFile ? s.print_saved_to_file(outcome.destination)
                              : s.print_handed_over(outcome.destination);
    case PrintOutcome::Status::Cancelled:
        return std::nullopt;
    case PrintOutcome::Status::NotSent:
        return outcome.reason.trimmed().isEmpty() ? s.printer_print_fail() : s.print_not_sent(reason);
    case PrintOutcome::Status::Stopped:
        return s.print_job_stopped(outcome.destination, reason);
    case PrintOutcome::Status::Held:
        return s.print_job_held(outcome.destination, reason);
    case PrintOutcome::Status::Aborted:
        return s.print_job_aborted(outcome.destination, reason);
    }
    return s.printer_print_fail();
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
    if (!answer.finished || answer.exitCode != 0) {
        co_return std::nullopt;
    }
    co_return resolutionOfOptions(answer.output);
}

QCoro::Task<QList<SystemPrinter>> getPrinterList()
{
    auto listing = availableSystemPrinters();
    QList<SystemPrinter> printers = co_await listing;
    co_return printers;
}

} // namespace tessivane::PrintingUtil
