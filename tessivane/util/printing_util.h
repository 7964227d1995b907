#pragma once

#include "feature/print/printer_manage/system_printer.h"
#include "model/entity/template_data.h"
#include "tessivane_export.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

/// Printing through the operating system's print service: a PDF of page images, one page of the
/// given size in millimetres per image (the image centred and fitted into it, margins 0), built
/// on a worker thread and handed to a named printer or to the printer the system print dialog
/// chose; a quick print of template pictures; the list of system printers.
namespace tessivane::PrintingUtil {

/// Millimetres to PDF points.
inline constexpr double pointsPerMm = 72 / 25.4;

/// A finished PDF on its way to the print service: its bytes, its page size and the job title
/// the service shows.
struct PdfJob
{
    QByteArray pdf;
    double widthMm = 0;
    double heightMm = 0;
    QString title;
};

/// Where finished PDFs go. `submit` hands one to the printer of that name, `dialog` opens the
/// system print dialog for it and prints where the user chose; each gives whether the print was
/// handed over (false when the dialog is cancelled). The default sends through CUPS's `lp` and
/// Qt's print dialog; tests put their own in place.
struct PrintService
{
    std::function<QCoro::Task<bool>(PdfJob job, QString printer)> submit;
    std::function<QCoro::Task<bool>(PdfJob job)> dialog;
};
/// Puts `service` in place; returns the one that was there. User-interface thread only.
TESSIVANE_EXPORT PrintService setPrintService(PrintService service);
/// The service in place.
TESSIVANE_EXPORT const PrintService &printService();

/// The PDF of the pages, built on a worker thread: one page of width × height points per image,
/// the image centred and scaled into it keeping its proportions. A failure (a null image, a
/// writer error) gives none, after the debug line "PDF 保存出错: " with the cause.
TESSIVANE_EXPORT QCoro::Task<std::optional<QByteArray>> buildPdf(QList<QImage> pages,
                                                                 double widthPt,
                                                                 double heightPt);

/// Prints the pages straight to `printer`; true when the print service took the job. A PDF that
/// cannot be built reaches no printer and gives false.
TESSIVANE_EXPORT QCoro::Task<bool> directBatchPrint(QList<QImage> pages,
                                                    SystemPrinter printer,
                                                    double widthMm,
                                                    double heightMm);
/// The same pages through the system print dialog; false when it is cancelled.
TESSIVANE_EXPORT QCoro::Task<bool> driveBatchPrint(QList<QImage> pages,
                                                   double widthMm,
                                                   double heightMm);
/// As above for PNG pages (document printing); a page that does not decode fails the PDF.
TESSIVANE_EXPORT QCoro::Task<bool> directBatchPrint(QList<QByteArray> pngPages,
                                                    SystemPrinter printer,
                                                    double widthMm,
                                                    double heightMm);
TESSIVANE_EXPORT QCoro::Task<bool> driveBatchPrint(QList<QByteArray> pngPages,
                                                   double widthMm,
                                                   double heightMm);

/// Opens the system print dialog with one page per template, each of the template's size,
/// showing its preview picture (fetched through the shared image loader, with its limits).
/// Throws ParseException "Invalid double: <text>" for a size that is not a number, the loader's
/// error for a picture that cannot be had, before the dialog opens; false when the dialog is
/// cancelled or the service refuses.
TESSIVANE_EXPORT QCoro::Task<bool> printTemplate(QList<TemplateData> templates);

/// The printers the print service knows, in its order.
TESSIVANE_EXPORT QCoro::Task<QList<SystemPrinter>> getPrinterList();

} // namespace tessivane::PrintingUtil
