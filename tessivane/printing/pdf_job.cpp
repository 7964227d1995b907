#include "printing/pdf_job.h"

#include "generated/l10n.h"
#include "printing/pdf_page_writer.h"

#include <log_util/log_util.h>

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QTemporaryFile>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>

namespace tessivane::PrintingUtil {

namespace {

/// What the user is told of a job's file that could not be written: a full disk, with the
/// folder whose disk it is (Qt tells a write that found no space as a resource error).
QString writeFailure(const QFileDevice &file)
{
    return PdfPageWriter::spaceFailure(file, QDir::toNativeSeparators(QDir::tempPath()));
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

} // namespace

QString PdfJob::path() const
{
    return file ? file->fileName() : QString();
}

QByteArray PdfJob::readAll() const
{
    QFile in(path());
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

int PageStream::total() const
{
    return count * std::max(1, copies);
}

PageStream PageStream::chosen(QList<qsizetype> pages, bool grey) const
{
    PageStream stream = *this;
    stream.count = int(pages.size());
    stream.copies = 1;
    stream.page = [page = page, count = std::max(1, count), pages = std::move(pages)](int index) {
        return page(int(pages.at(index) % count));
    };
    if (grey && stream.ink == PageInk::Colour) {
        stream.ink = PageInk::Grey;
    }
    return stream;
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

QCoro::Task<PdfWriting> writePdfJob(PageStream stream, double widthMm, double heightMm, QString title)
{
    const double widthPt = widthMm * pointsPerMm;
    const double heightPt = heightMm * pointsPerMm;
    const auto isCancelled = [&stream] { return stream.cancelled && stream.cancelled(); };
    if (!(widthPt > 0) || !(heightPt > 0)) {
        logPdfError(QStringLiteral("the page has no size"));
        co_return PdfWriting{};
    }
    auto file = std::make_shared<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/tessivane-print-XXXXXX.pdf"));
    if (!file->open()) {
        logPdfError(file->errorString());
        co_return PdfWriting{.reason = writeFailure(*file)};
    }
    const int total = stream.total();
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
        for (int n = 0; n < total; ++n) {
            const int i = n % stream.count;
            // The window gets a turn before each page: a page drawn on this thread (a label) is
            // made without one, and a long job would freeze the window until its last page, its
            // count of pages prepared unpainted and its Cancel out of reach.
            auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await turn;
            if (isCancelled()) {
                co_return PdfWriting{.cancelled = true};
            }
            std::optional<QImage> page;
            try {
                auto making = stream.page(i);
                page = co_await making;
            } catch (const std::exception &e) {
                logPdfError(QString::fromUtf8(e.what()));
                co_return PdfWriting{};
            }
            if (!page || page->isNull()) {
                logPdfError(QStringLiteral("page %1 has no image").arg(i + 1));
                co_return PdfWriting{};
            }
            const QImage image = reduced(*page, stream.ink);
            page.reset();
            if (!writer.addPage(image)) {
                logPdfError(QStringLiteral("page %1 cannot be added: %2").arg(n + 1).arg(writer.errorString()));
                co_return PdfWriting{.reason = writeFailure(writer, *file)};
            }
            if (stream.progress) {
                stream.progress(n + 1, total);
            }
        }
        if (isCancelled()) {
            co_return PdfWriting{.cancelled = true};
        }
        if (!writer.finish()) {
            logPdfError(writer.errorString());
            co_return PdfWriting{.reason = writeFailure(writer, *file)};
        }
    }
    if (!file->flush() || file->error() != QFileDevice::NoError) {
        logPdfError(file->errorString());
        co_return PdfWriting{.reason = writeFailure(*file)};
    }
    file->close();
    co_return PdfWriting{.job = PdfJob{.file = std::move(file), .widthMm = widthMm, .heightMm = heightMm,
                                       .title = std::move(title), .pageCount = total}};
}

QCoro::Task<std::optional<QByteArray>> buildPdf(QList<QImage> pages, double widthPt, double heightPt)
{
    auto writing = writePdfJob(PageStream::of(std::move(pages)), widthPt / pointsPerMm, heightPt / pointsPerMm,
                               QString());
    const PdfWriting written = co_await writing;
    if (!written.job) {
        co_return std::nullopt;
    }
    co_return written.job->readAll();
}

} // namespace tessivane::PrintingUtil
