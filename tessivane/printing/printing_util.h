#pragma once

#include "printing/printer_manage/system_printer.h"
#include "tessivane_export.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPageRanges>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTemporaryFile;

/// Printing through the operating system's print service: a PDF of page images, one page of the
/// given size in millimetres per image (the image centred and fitted into it, margins 0), written
/// to a file page by page as the pages are made and handed to a named printer or to the printer
/// the system print dialog chose; the list of system printers.
namespace tessivane::PrintingUtil {

/// Millimetres to PDF points.
inline constexpr double pointsPerMm = 72 / 25.4;

/// What a page image is reduced to in the PDF: black and white as a thermal printer prints it
/// (grey below the middle is black), grey, or its own colours. Transparent parts are white.
enum class PageInk { Mono, Grey, Colour };

struct PdfJob;

/// Makes a job's PDF anew from its pages: those of the indices given, in that order (an index
/// given twice prints that page twice), in grey when asked; none when that fails.
using PdfRewrite = std::function<QCoro::Task<std::optional<PdfJob>>(QList<qsizetype> pages, bool grey)>;

/// A finished PDF on its way to the print service: its file, its page size, the job title the
/// service shows (the label's or the document's name) and its number of pages. `rewrite`, where
/// the job's pages can be made again, lets the print dialog print the pages and copies chosen
/// there.
struct TESSIVANE_EXPORT PdfJob
{
    /// A private temporary file, removed when the last copy of the job goes.
    std::shared_ptr<QTemporaryFile> file;
    double widthMm = 0;
    double heightMm = 0;
    QString title;
    qsizetype pageCount = 0;
    PdfRewrite rewrite;

    /// Where the PDF is.
    QString path() const;
    /// Its bytes (for a caller that wants them whole; a long job is large).
    QByteArray readAll() const;
};

/// The pages of a print, made one at a time while the PDF is written: page `index` (from 0 to
/// `count` - 1) is asked for when the writer reaches it, reduced to `ink`, written and let go
/// before the next is asked for. The pages are printed `copies` times, whole list after whole
/// list; each copy asks for its pages again, so copies hold no more memory than one page.
struct TESSIVANE_EXPORT PageStream
{
    int count = 0;
    /// Page `index`; none (or a throw) fails the job.
    std::function<QCoro::Task<std::optional<QImage>>(int index)> page;
    int copies = 1;
    PageInk ink = PageInk::Mono;
    /// Told after each page is written (pages done, `count` × `copies`).
    std::function<void(int done, int total)> progress;
    /// Asked before each page: true stops the job, and nothing is sent.
    std::function<bool()> cancelled;

    /// The images given, each page as it is (in colour), once.
    static PageStream of(QList<QImage> images);
};

/// What the user chose in the system print dialog beside the printer or the file.
struct DialogChoices
{
    enum class PageSet { All, Odd, Even };
    enum class Sides { OneSided, LongEdge, ShortEdge };

    int copies = 1;
    bool collate = true;
    /// The page numbers asked for, counted from 1; empty: every page.
    QPageRanges range;
    /// Only the odd or the even page numbers (of the range).
    PageSet pageSet = PageSet::All;
    /// The last page first.
    bool reverse = false;
    bool grey = false;
    /// Whether the printer offered a choice of colour: only then is the queue told `grey`.
    bool colourChosen = false;
    Sides sides = Sides::OneSided;
};

/// The pages of a job of `pageCount` pages that `choices` print, as indices in the order they
/// go out, each once: those of the range (all without one), only the odd or even page numbers
/// when asked, the last first when asked. Numbers beyond the job are left out.
TESSIVANE_EXPORT QList<qsizetype> chosenPages(const DialogChoices &choices, qsizetype pageCount);
/// The chosen pages with their copies laid out, for output without a print queue to make them
/// (a file): whole sets one after another when collated, else every page as many times over.
TESSIVANE_EXPORT QList<qsizetype> pagesWithCopies(const DialogChoices &choices, qsizetype pageCount);
/// The arguments that ask a CUPS queue, through `lp`, for the choices it carries out itself:
/// the copies and their collation, the sides of the sheet and the colour.
TESSIVANE_EXPORT QStringList queueOptions(const DialogChoices &choices);

/// How a print through the print service ended.
struct PrintOutcome
{
    enum class Status {
        /// CUPS took the job and had not stopped, held or aborted it when we stopped following
        /// it; or the PDF was written to the file chosen in the dialog.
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
    };

    Status status = Status::NotSent;
    /// The printer's name, or the file written.
    QString destination;
    bool toFile = false;
    /// Why it did not print, as CUPS or `lp` said it (the job's or the queue's message, else
    /// the job's state reasons); empty when nothing is known.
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

/// What the user is told of `outcome`, in the current language: where the print went, or why it
/// did not print with CUPS's reason; none for a cancelled dialog.
TESSIVANE_EXPORT std::optional<QString> outcomeText(const PrintOutcome &outcome);

/// Where finished PDFs go. `submit` hands one to the printer of that name, `dialog` opens the
/// system print dialog for it and prints where the user chose. The default sends through CUPS's
/// `lp`, follows the job for a while with `lpstat`, and uses Qt's print dialog; tests put their
/// own in place.
struct PrintService
{
    std::function<QCoro::Task<PrintOutcome>(PdfJob job, QString printer)> submit;
    std::function<QCoro::Task<PrintOutcome>(PdfJob job)> dialog;
};
/// Puts `service` in place; returns the one that was there. User-interface thread only.
TESSIVANE_EXPORT PrintService setPrintService(PrintService service);
/// The service in place.
TESSIVANE_EXPORT const PrintService &printService();

/// How long a job `lp` took is followed before it counts as handed over while CUPS still has it
/// waiting or printing.
inline constexpr std::chrono::milliseconds jobFollowTime{15000};

/// The PDF of the pages, written on a worker thread: one page of width × height points per image,
/// the image centred and scaled into it keeping its proportions, in its own colours. A failure
/// (a null image, a writer error) gives none, after the debug line "PDF 保存出错: " with the
/// cause.
TESSIVANE_EXPORT QCoro::Task<std::optional<QByteArray>> buildPdf(QList<QImage> pages,
                                                                 double widthPt,
                                                                 double heightPt);

/// Prints the pages straight to `printer` as a job named `title`, the PDF written as the pages
/// come. A PDF that cannot be built reaches no printer; a cancelled stream gives `Cancelled`.
TESSIVANE_EXPORT QCoro::Task<PrintOutcome> directBatchPrint(PageStream pages,
                                                            SystemPrinter printer,
                                                            double widthMm,
                                                            double heightMm,
                                                            QString title = {});
/// The same pages through the system print dialog, opened once the PDF is written; `Cancelled`
/// when the dialog or the stream is cancelled.
TESSIVANE_EXPORT QCoro::Task<PrintOutcome> driveBatchPrint(PageStream pages,
                                                           double widthMm,
                                                           double heightMm,
                                                           QString title = {});
/// As above for images given whole, each page in its own colours.
TESSIVANE_EXPORT QCoro::Task<PrintOutcome> directBatchPrint(QList<QImage> pages,
                                                            SystemPrinter printer,
                                                            double widthMm,
                                                            double heightMm,
                                                            QString title = {});
TESSIVANE_EXPORT QCoro::Task<PrintOutcome> driveBatchPrint(QList<QImage> pages,
                                                           double widthMm,
                                                           double heightMm,
                                                           QString title = {});
/// As above for PNG pages (document printing); a page that does not decode fails the PDF.
TESSIVANE_EXPORT QCoro::Task<PrintOutcome> directBatchPrint(QList<QByteArray> pngPages,
                                                            SystemPrinter printer,
                                                            double widthMm,
                                                            double heightMm,
                                                            QString title = {});
TESSIVANE_EXPORT QCoro::Task<PrintOutcome> driveBatchPrint(QList<QByteArray> pngPages,
                                                           double widthMm,
                                                           double heightMm,
                                                           QString title = {});

/// The dots per inch CUPS gives for `printer`: the default of its "Resolution" option (the
/// first number of "300x300dpi"); none when it has none or cannot be asked.
TESSIVANE_EXPORT QCoro::Task<std::optional<double>> queueResolution(QString printer);
/// The default resolution in a listing of `lpoptions -l`; none when it names none.
TESSIVANE_EXPORT std::optional<double> resolutionOfOptions(const QString &listing);

/// The printers the print service knows, in its order.
TESSIVANE_EXPORT QCoro::Task<QList<SystemPrinter>> getPrinterList();

} // namespace tessivane::PrintingUtil
