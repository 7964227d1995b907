#pragma once

#include "tessivane_export.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QTemporaryFile;

/// A print job's PDF for the operating system's print service: its pages come as a stream, made
/// one at a time while the PDF is written, each page one picture of the job's page size in
/// millimetres (centred and fitted into it, margins 0), and let go before the next is made.
namespace tessivane::PrintingUtil {

/// Millimetres to PDF points.
inline constexpr double pointsPerMm = 72 / 25.4;

/// What a page image is reduced to in the PDF: black and white as a thermal printer prints it
/// (grey below the middle is black), grey, or its own colours. Transparent parts are white.
enum class PageInk { Mono, Grey, Colour };

/// A finished PDF on its way to the print service: its file, its page size, the job title the
/// service shows (the label's or the document's name), its number of pages and what the queue is
/// asked for beside the pages (`lp` options: the sides and colour chosen in the print dialog).
struct TESSIVANE_EXPORT PdfJob
{
    /// A private temporary file, removed when the last copy of the job goes.
    std::shared_ptr<QTemporaryFile> file;
    double widthMm = 0;
    double heightMm = 0;
    QString title;
    qsizetype pageCount = 0;
    QStringList queueOptions;
    /// Asked while the job waits on the print service: true when the person has cancelled, and
    /// the job is not sent (or is withdrawn from the queue that took it).
    std::function<bool()> cancelled;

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
    /// Told after each page is written (pages done, pages of the job), and with none done once
    /// the pages of a print through the dialog are chosen.
    std::function<void(int done, int total)> progress;
    /// Asked before each page: true stops the job, and nothing is sent.
    std::function<bool()> cancelled;

    /// The pages of the job with its copies: `count` × `copies`.
    int total() const;
    /// The stream of the pages `pages`, in that order, each once: indices into the pages with
    /// their copies (index i is page i modulo `count`; an index given twice is written twice),
    /// in grey when `grey` asks it of a stream in colour.
    PageStream chosen(QList<qsizetype> pages, bool grey) const;
    /// The images given, each page as it is (in colour), once.
    static PageStream of(QList<QImage> images);
};

/// How writing a job's PDF ended: the job, or none with whether it was cancelled.
struct PdfWriting
{
    std::optional<PdfJob> job;
    bool cancelled = false;
    /// Why no job was written, as the user is told; empty when there is nothing to say.
    QString reason;
};

/// Writes the stream's pages into a new private temporary PDF, one page of width × height
/// millimetres a page image. A failure (a page that cannot be made or written, a page without
/// a size) gives no job, after the debug line "PDF 保存出错: " with the cause.
TESSIVANE_EXPORT QCoro::Task<PdfWriting> writePdfJob(PageStream pages,
                                                     double widthMm,
                                                     double heightMm,
                                                     QString title);

/// The PDF of the pages: one page of width × height points per image, the image centred and
/// scaled into it keeping its proportions, in its own colours; none when it fails.
TESSIVANE_EXPORT QCoro::Task<std::optional<QByteArray>> buildPdf(QList<QImage> pages,
                                                                 double widthPt,
                                                                 double heightPt);

} // namespace tessivane::PrintingUtil
