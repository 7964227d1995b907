/*
 * Builds PDFs from page images on a worker thread and hands them to a replaceable print service.
 * Images, or decoded PNGs, become PdfPage entries sized in points. buildPages runs writePdf
 * through QtConcurrent and turns any exception into an empty result, and makeJob wraps the bytes
 * into a PdfJob with a fresh title. The direct paths call the service's submit with a printer
 * name, and the dialog paths call its dialog. The service lives in one function-local static that
 * setPrintService swaps.
 */
#include "util/printing_util.h"

#include "exception/app_exception.h"

#include <log_util/log_util.h>
#include <zuno_editor/public/image_utils.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUuid>
#include <QtConcurrent>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorosignal.h>

#include <chrono>

namespace tessivane::PrintingUtil {

namespace {

/// One page of a PDF: the image, centred and fitted, on a page of that size in points.
struct PdfPage
{
    QImage image;
    // Page size in PDF points, not millimetres; writePdf refuses zero, negative or NaN sizes,
    // since !(x > 0) is also true for NaN.
    double widthPt = 0;
    double heightPt = 0;
};

/// The document, or the reason it could not be made. Runs on the worker.
QByteArray writePdf(const QList<PdfPage> &pages)
{
    // The PDF is written into this byte array through the buffer, so nothing is written to disk
    // here.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Tessivane"));
    QPainter painter;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const PdfPage &page = pages.at(i);
        if (page.image.isNull()) {
            throw AppException(QStringLiteral("page %1 has no image").arg(i + 1));
        }
        if (!(page.widthPt > 0) || !(page.heightPt > 0)) {
            throw AppException(QStringLiteral("page %1 has no size").arg(i + 1));
        }
        const QPageLayout layout(QPageSize(QSizeF(page.widthPt, page.heightPt), QPageSize::Point,
                                           QString(), QPageSize::ExactMatch),
                                 QPageLayout::Portrait,
                                 QMarginsF(0, 0, 0, 0));
        // Each page's layout is set before that page is begun (before painter.begin for the first,
        // before newPage for the rest), so pages of one document may differ in size.
        if (!writer.setPageLayout(layout)) {
            throw AppException(QStringLiteral("page %1: the page size is refused").arg(i + 1));
        }
        // The painter starts on the first page because begin opens the document's first page;
        // every later page comes from newPage.
        if (i == 0) {
            if (!painter.begin(&writer)) {
                throw AppException(QStringLiteral("the PDF writer does not start"));
            }
            // Rasters go into the file as they are: a barcode must not pass through JPEG.
            painter.setRenderHint(QPainter::LosslessImageRendering);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
        } else if (!writer.newPage()) {
            throw AppException(QStringLiteral("page %1 cannot be added").arg(i + 1));
        }
        // Centred and as large as fits, keeping the image's proportions.
        const QRectF area(0, 0, writer.width(), writer.height());
        // For example, a 200×100 image on a 400×400 area scales to 400×200, and the target starts
        // at y 100, leaving equal bands above and below.
        QSizeF fitted = QSizeF(page.image.size()).scaled(area.size(), Qt::KeepAspectRatio);
        const QRectF target(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        painter.drawImage(target, page.image);
    }
    if (pages.isEmpty()) {
        // A document without pages is still a document.
        if (!painter.begin(&writer)) {
            throw AppException(QStringLiteral("the PDF writer does not start"));
        }
    }
    // Ending the painter finishes the document into the buffer; the bytes are complete only after
    // this.
    painter.end();
    buffer.close();
    return bytes;
}

QCoro::Task<std::optional<QByteArray>> buildPages(QList<PdfPage> pages)
{
    // The lambda captures the pages by value, so the worker does not read the caller's list.
    // Exceptions from writePdf stay on the worker and become nullopt.
    QFuture<std::optional<QByteArray>> building = QtConcurrent::run(
        [pages]() -> std::optional<QByteArray> {
            try {
                return writePdf(pages);
            } catch (const std::exception &e) {
                LogUtil::d(lcApp(), QStringLiteral("PDF 保存出错: ") + QString::fromUtf8(e.what()));
            } catch (...) {
                LogUtil::d(lcApp(), QStringLiteral("PDF 保存出错: unknown error"));
            }
            return std::nullopt;
        });
    std::optional<QByteArray> pdf = co_await building;
    co_return pdf;
}

QString newTitle()
{
    // Id128 writes the UUID as 32 hex digits without braces or dashes; the first 12 follow the
    // prefix.
    return QStringLiteral("tessivane-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

/// The page size as CUPS names a custom medium: "Custom.<w>x<h>mm".
QString customMedia(double widthMm, double heightMm)
{
    // Both sizes get two decimals, so 50 by 30 mm gives "media=Custom.50.00x30.00mm".
    return QStringLiteral("media=Custom.%1x%2mm")
        .arg(QString::number(widthMm, 'f', 2), QString::number(heightMm, 'f', 2));
}

/// Sends a PDF to a CUPS queue with `lp`, by argument vector; the file is a private temporary
/// one, removed once `lp` has handed it over.
QCoro::Task<bool> submitWithLp(PdfJob job, QString printer)
{
    // XXXXXX becomes random characters. With autoRemove on by default, the file is deleted when
    // this object is destroyed at the end of the coroutine, after lp has finished or been killed.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/tessivane-print-XXXXXX.pdf"));
    // An empty printer name, or a file not fully written and flushed, ends the job before lp runs.
    if (printer.isEmpty() || !file.open() || file.write(job.pdf) != job.pdf.size() || !file.flush()) {
        LogUtil::d(lcApp(), QStringLiteral("print -> no file for lp"));
        co_return false;
    }
    // The arguments go as a vector with no shell, so a printer name or title containing spaces
    // reaches lp as one argument.
    QStringList arguments{QStringLiteral("-d"), printer, QStringLiteral("-t"), job.title};
    // Without a positive width and height, no media option is passed.
    if (job.widthMm > 0 && job.heightMm > 0) {
        arguments << QStringLiteral("-o") << customMedia(job.widthMm, job.heightMm);
    }
    arguments << file.fileName();
    QProcess lp;
    lp.setProgram(QStringLiteral("lp"));
    lp.setArguments(arguments);
    lp.setProcessChannelMode(QProcess::MergedChannels);
    // The start is bounded at ten seconds and the finish at sixty; both are awaited, so the event
    // loop keeps running.
    auto starting = qCoro(lp).start(QIODevice::ReadOnly, std::chrono::seconds(10));
    const bool started = co_await starting;
    if (!started) {
        LogUtil::d(lcApp(), QStringLiteral("print -> lp does not start: ") + lp.errorString());
        co_return false;
    }
    auto finishing = qCoro(lp).waitForFinished(std::chrono::seconds(60));
    const bool finished = co_await finishing;
    // The output is read before any kill, so the log keeps what lp printed, with stdout and stderr
    // merged.
    const QString output = QString::fromLocal8Bit(lp.readAll()).trimmed();
    if (!finished) {
        // A run longer than sixty seconds is killed and waited on for up to one second; it then
        // counts as a failure.
        lp.kill();
        lp.waitForFinished(1000);
    }
    const bool ok = finished && lp.exitStatus() == QProcess::NormalExit && lp.exitCode() == 0;
    LogUtil::d(lcApp(), QStringLiteral("print -> lp: ") + output);
    co_return ok;
}

/// The system print dialog; the PDF goes to the printer chosen, or to the file chosen.
QCoro::Task<bool> printThroughDialog(PdfJob job)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    if (job.widthMm > 0 && job.heightMm > 0) {
        printer->setPageSize(QPageSize(QSizeF(job.widthMm, job.heightMm), QPageSize::Millimeter));
    }
    printer->setDocName(job.title);
    // WA_DeleteOnClose deletes the parentless dialog after it closes, and the QPointer notices
    // that. The printer the dialog edits stays alive through the shared pointer held by this
    // coroutine.
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    auto answering = qCoro(dialog.data(), &QDialog::finished);
    // Resumes when the dialog's finished signal carries the result code.
    const int answer = co_await answering;
    if (answer != QDialog::Accepted) {
        co_return false;
    }
    // When the user chose printing to a PDF file, the already built bytes are written straight to
    // that file. Otherwise the job goes to lp under the chosen printer's name.
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        QFile out(printer->outputFileName());
        co_return out.open(QIODevice::WriteOnly) && out.write(job.pdf) == job.pdf.size();
    }
    auto sending = submitWithLp(std::move(job), printer->printerName());
    const bool sent = co_await sending;
    co_return sent;
}

PrintService &current()
{
    // setPrintService swaps this same object, so later calls through current() reach the
    // replacement.
    static PrintService service{.submit = submitWithLp, .dialog = printThroughDialog};
    return service;
}

QList<PdfPage> pagesOf(const QList<QImage> &images, double widthMm, double heightMm)
{
    QList<PdfPage> pages;
    pages.reserve(images.size());
    for (const QImage &image : images) {
        // Millimetres become points here: 100 mm gives about 283.46 pt (100 × 72 / 25.4).
        pages.append({image, widthMm * pointsPerMm, heightMm * pointsPerMm});
    }
    return pages;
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

QCoro::Task<std::optional<PdfJob>> makeJob(QList<QImage> images, double widthMm, double heightMm)
{
    auto building = buildPages(pagesOf(images, widthMm, heightMm));
    const std::optional<QByteArray> pdf = co_await building;
    if (!pdf) {
        co_return std::nullopt;
    }
    co_return PdfJob{*pdf, widthMm, heightMm, newTitle()};
}

double parseSize(const QString &text)
{
    bool ok = false;
    // Blanks around the number are trimmed first, so " 50 " reads as 50 while "50mm" throws.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok) {
        throw ParseException(QStringLiteral("Invalid double: ") + text);
    }
    return value;
}

} // namespace

PrintService setPrintService(PrintService service)
{
    // Returns the previous service so that a caller can put it back later.
    return std::exchange(current(), std::move(service));
}

const PrintService &printService()
{
    return current();
}

QCoro::Task<std::optional<QByteArray>> buildPdf(QList<QImage> pages, double widthPt, double heightPt)
{
    QList<PdfPage> list;
    list.reserve(pages.size());
    for (const QImage &image : pages) {
        // Unlike the other paths, these sizes are already in points and are used as given.
        list.append({image, widthPt, heightPt});
    }
    auto building = buildPages(std::move(list));
    std::optional<QByteArray> pdf = co_await building;
    co_return pdf;
}

QCoro::Task<bool> directBatchPrint(QList<QImage> pages,
                                   SystemPrinter printer,
                                   double widthMm,
                                   double heightMm)
{
    auto making = makeJob(std::move(pages), widthMm, heightMm);
    std::optional<PdfJob> job = co_await making;
    if (!job) {
        co_return false;
    }
    // The service is looked up only after the PDF is ready, so it is whichever one is in place at
    // that moment.
    auto sending = current().submit(std::move(*job), printer.name);
    const bool sent = co_await sending;
    co_return sent;
}

QCoro::Task<bool> driveBatchPrint(QList<QImage> pages, double widthMm, double heightMm)
{
    auto making = makeJob(std::move(pages), widthMm, heightMm);
    std::optional<PdfJob> job = co_await making;
    if (!job) {
        co_return false;
    }
    auto sending = current().dialog(std::move(*job));
    const bool sent = co_await sending;
    co_return sent;
}

QCoro::Task<bool> directBatchPrint(QList<QByteArray> pngPages,
                                   SystemPrinter printer,
                                   double widthMm,
                                   double heightMm)
{
    // The PNG bytes are decoded on the calling thread before the PDF work moves to the worker.
    auto printing = directBatchPrint(decoded(pngPages), std::move(printer), widthMm, heightMm);
    const bool sent = co_await printing;
    co_return sent;
}

QCoro::Task<bool> driveBatchPrint(QList<QByteArray> pngPages, double widthMm, double heightMm)
{
    auto printing = driveBatchPrint(decoded(pngPages), widthMm, heightMm);
    const bool sent = co_await printing;
    co_return sent;
}

QCoro::Task<bool> printTemplate(QList<TemplateData> templates)
{
    QList<PdfPage> pages;
    for (const TemplateData &item : std::as_const(templates)) {
        // Both sizes are parsed before the picture is fetched; a ParseException leaves the
        // coroutine before any PDF is built or any dialog opens.
        const double width = parseSize(item.width);
        const double height = parseSize(item.height);
        QFuture<QImage> fetching = zuno::editor::ImageUtils::loader().networkImageToUIImage(
            QUrl(item.imageAddress));
        // Pictures are fetched one at a time, each awaited before the next template is read.
        const QImage picture = co_await fetching;
        pages.append({picture, width * pointsPerMm, height * pointsPerMm});
    }
    auto building = buildPages(pages);
    const std::optional<QByteArray> pdf = co_await building;
    if (!pdf) {
        co_return false;
    }
    // One template prints on its own size; several go on the paper the dialog offers.
    PdfJob job{*pdf, 0, 0, newTitle()};
    // Dividing by pointsPerMm turns points back into millimetres, so 283.46 pt becomes 100 mm
    // again.
    if (templates.size() == 1) {
        job.widthMm = pages.first().widthPt / pointsPerMm;
        job.heightMm = pages.first().heightPt / pointsPerMm;
    }
    auto sending = current().dialog(std::move(job));
    const bool sent = co_await sending;
    co_return sent;
}

QCoro::Task<QList<SystemPrinter>> getPrinterList()
{
    // The printer list from availableSystemPrinters is passed on unchanged.
    auto listing = availableSystemPrinters();
    QList<SystemPrinter> printers = co_await listing;
    co_return printers;
}

} // namespace tessivane::PrintingUtil
