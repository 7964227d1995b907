#pragma once

#include "common/bloc.h"
#include "feature/print/print/preview_job.h"
#include "feature/print/print/print_preview_event.h"
#include "feature/print/print/print_preview_state.h"
#include "model/enums/print_enums.h"
#include "printing/printer_manage/print_task_group.h"
#include "printing/printer_manage/system_printer.h"
#include "printing/printing_util.h"
#include "tessivane_export.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tessivane {

class PrinterManageBloc;

namespace print {

/// What the print preview tells the user outside its state: short notices and the question
/// before a database server the user never connected to is contacted. `standard()` uses the
/// window's notices and confirmation dialog; tests record them. A notice left empty is not
/// shown (a caller without a window follows the preview's signals), and without `confirm` no
/// unknown database server is contacted.
struct TESSIVANE_EXPORT PrintPreviewNotices
{
    std::function<void(const QString &text)> warn;
    std::function<void(const QString &text)> error;
    /// True when the user agrees.
    std::function<QCoro::Task<bool>(QString text)> confirm;
    /// Where a print went; left empty, a success is not shown.
    std::function<void(const QString &text)> success;

    static PrintPreviewNotices standard();
};

/// How the preview hands pages to the operating system's print service (`PrintingUtil` unless
/// a test gives its own): straight to a printer, or through the system print dialog, as a job
/// named after the label. The pages come as a stream, made one at a time when they are asked
/// for. Both give how the print ended. `resolution` gives the dots per inch the print service
/// reports for a printer (none when it reports none), or that the service did not answer; it is
/// given up when the person cancels.
struct TESSIVANE_EXPORT SystemPrinting
{
    std::function<QCoro::Task<PrintingUtil::PrintOutcome>(PrintingUtil::PageStream pages, SystemPrinter printer,
                                                          double widthMm, double heightMm, QString title)>
        direct;
    std::function<QCoro::Task<PrintingUtil::PrintOutcome>(PrintingUtil::PageStream pages, double widthMm,
                                                          double heightMm, QString title)>
        drive;
    std::function<QCoro::Task<PrintingUtil::QueueResolution>(QString printer, PrintingUtil::CancelCheck cancelled)>
        resolution;

    static SystemPrinting standard();
};

class LabelRenderer;
struct PreviewJob;

} // namespace print

/// The print preview's state machine: loads a template (downloading a cloud one), counts and
/// builds its data records from bound spreadsheet and MySQL columns and serial numbers, makes
/// the page images (each record's label once, rows × columns of them per page, turned by the
/// print direction) and prints the chosen pages through the operating system or, as a job of
/// page suppliers, on the Bluetooth printer of the app-wide dispatcher. Runs headless: the
/// route that owns it hands it the dispatcher (a program without the window starts one with
/// `PrinterManageBloc::start`); the dialog only sends events and shows the state.
///
/// Its signals say what happened, so a caller waits on them (`QSignalSpy`, or `co_await
/// qCoro(bloc, &PrintPreviewBloc::pagesReady)`) instead of watching the state: an opening ends
/// in `pagesReady` or `loadFailed`, and every `SubmitPrintEvent` in exactly one of
/// `printHandedOver`, `printFailed` and `printCancelled`.
class TESSIVANE_EXPORT PrintPreviewBloc final
    : public Bloc<PrintPreviewBloc, print::PrintPreviewEvent, print::PrintPreviewState>
{
    Q_OBJECT

public:
    /// Labels are rendered at this many pixels per millimetre, wherever the preview is opened.
    static constexpr double printPxPoint = 15;
    /// Page grids are laid out at this many pixels per millimetre.
    static constexpr double pagePxPerMm = 10;
    /// The system print path draws its pages at a whole number of pixels per millimetre, each
    /// printer dot a whole number of pixels: for a 203-dpi printer (8 dots a millimetre) two
    /// pixels a dot, so a symbol keeps the width the canvas shows and the printer's driver halves
    /// the page cleanly.
    static constexpr int systemPrintPxPerMm = 16;
    /// The printer resolution symbols are laid out for when no printer gives its own.
    static constexpr int symbolDpi = 203;
    /// Labels kept for the screen on each side of the page on show; the others are drawn again
    /// when their page comes back.
    static constexpr int keptPagesAround = 2;
    /// The most labels one serial number counts.
    static constexpr int maxSerialQuantity = 1000;

    explicit PrintPreviewBloc(std::shared_ptr<PrinterManageBloc> dispatcher,
                              print::PrintPreviewNotices notices = print::PrintPreviewNotices::standard(),
                              print::SystemPrinting systemPrinting = print::SystemPrinting::standard());
    ~PrintPreviewBloc() override;

    QCoro::Task<> on(const print::preview::InitEditorConfigControllerEvent &event);
    QCoro::Task<> on(const print::preview::DownloadTemplateEvent &event);
    QCoro::Task<> on(const print::preview::OpenTemplateEvent &event);
    QCoro::Task<> on(const print::preview::GetPrintTotalCountEvent &event);
    QCoro::Task<> on(const print::preview::GetAllPrintPageEvent &event);
    QCoro::Task<> on(const print::preview::PrintDataListChangeEvent &event);
    QCoro::Task<> on(const print::preview::PrintIndexChangeEvent &event);
    QCoro::Task<> on(const print::preview::PrintDirectionTypeChangedEvent &event);
    QCoro::Task<> on(const print::preview::PrintPageTypeEvent &event);
    QCoro::Task<> on(const print::preview::PrintPageRangeChangeEvent &event);
    QCoro::Task<> on(const print::preview::SubmitPrintEvent &event);
    QCoro::Task<> on(const print::preview::CancelPrintEvent &event);

    /// The image of page `page` (from 0) turned by `direction`; none for a page outside the
    /// pages or when a label cannot be rendered. Record labels made here are kept while their
    /// page is within `keptPagesAround` pages of `page`.
    QCoro::Task<std::optional<QImage>> getCurrentImage(int page, PrintDirectionType direction);

    /// The Bluetooth job of `pages` (indexes from 0, in print order): one task per page whose
    /// supplier makes the page from the preview as it is now, drawn at `dpi` (the page box in
    /// dots) and turned by `direction`, when the printer reaches it. Keeps no label it renders.
    PrintTaskGroup createPrintTaskGroup(QList<int> pages,
                                               PrintDirectionType direction,
                                               int dpi,
                                               const PrintSettings &settings) const;

    /// The page the screen asked for last: the page on show, or the one on its way while it is
    /// drawn. Page buttons step from it, so that each click moves one page.
    int pageAsked() const;

    /// The clock date elements showing the current time take their time from (the wall clock
    /// unless set); used by designs opened after the call.
    void setClock(std::function<qint64()> clock);

    /// The pages chosen by the page type, in print order; none after a notice (range text empty
    /// or wrong).
    std::optional<QList<int>> choosePages() const;

    /// What the system print path draws at for a printer of `printerDpi` (none: 203 dpi): the
    /// printer's dots where they are a whole number a millimetre (203 dpi is 8), else 8 a
    /// millimetre; each dot the fewest whole pixels that give at least `systemPrintPxPerMm`
    /// pixels a millimetre; symbols laid out in those dots.
    static print::PrintRaster systemPrintRaster(std::optional<double> printerDpi);
    /// Pages for the system print path: each brought to floor(W × px/mm) × floor(H × px/mm)
    /// pixels of `raster` (W × H millimetres; pages drawn at that resolution are taken as they
    /// are) and then turned by `direction`.
    static QList<QImage> processImagesForPrint(const QList<QImage> &pages,
                                               double widthMm,
                                               double heightMm,
                                               PrintDirectionType direction,
                                               print::PrintRaster raster = systemPrintRaster(std::nullopt));
    /// The pages repeated `copies` times, whole list after whole list; fewer than 1 copy: none.
    static QList<QImage> preparePrintCopies(const QList<QImage> &pages, int copies);

Q_SIGNALS:
    /// The records of an opening (or of a new record selection) are counted and built, and the
    /// first page is drawn: the state holds the records, the page count and, when there is a
    /// page, its image.
    void pagesReady();
    /// An opening stopped before its pages: the template could not be fetched or read, or a
    /// column or a serial number could not be read. `text` is what the user was shown.
    void loadFailed(const QString &text);
    /// A print went out: the print service took it, or the Bluetooth printer took every page.
    /// `text` says where it went.
    void printHandedOver(const QString &text);
    /// A print did not go out, or not whole; `text` says why (in the current language). Without
    /// a dispatcher or a window the state's error says it too.
    void printFailed(const QString &text);
    /// The system print dialog was cancelled: nothing was sent.
    void printCancelled();
    /// The image of page `page` (from 0) was made for the screen.
    void pageDrawn(int page);

private:
    std::shared_ptr<PrintPreviewBloc> self();
    /// The pages chosen by the page type; none, with the reason in `why`, when the range text is
    /// empty or wrong.
    std::optional<QList<int>> pagesToPrint(QString *why) const;
    /// Ends a print that did not go out: `printFailed`, and the state's error when `inState`.
    void failPrint(const QString &text, bool inState = false);
    std::shared_ptr<print::PreviewJob> snapshot() const;
    /// Reads a bound column (through the cache); none when it cannot be read, after showing
    /// why. Emits the grown cache.
    QCoro::Task<std::optional<QStringList>> getColumnList(zuno::editor::DataSource source);
    /// Asks before a MySQL server that is not among the user's connections is contacted; false
    /// when the user declines.
    QCoro::Task<bool> agreeToHosts(QList<zuno::editor::DataSource> sources);
    /// Ends the loading overlay; with an `error`, shows it as the state's error and says the
    /// opening stopped (`loadFailed`).
    void stopLoading(const std::optional<QString> &error);
    /// The notices of the barcodes on page `page` that print too narrow to scan on the printer
    /// chosen now.
    QStringList scanHintsOf(int page) const;
    QCoro::Task<> printThroughSystem(QList<int> pages, PrintDirectionType direction);
    /// Ends a system print started when `cancels` cancels had been made, with `outcome`: the
    /// overlay goes, where it went is said, or why it did not print is shown as the state's
    /// error; a cancel says nothing. Cancelled since, it leaves the overlay (Cancel took it
    /// away), is never said as printed, and says only a job that went out all the same. A
    /// failure that ends after the preview closed is said in the application's error notices.
    void endSystemPrint(PrintingUtil::PrintOutcome outcome, int cancels);
    QCoro::Task<> printThroughBluetooth(QList<int> pages, PrintDirectionType direction);

    std::shared_ptr<PrinterManageBloc> m_dispatcher;
    print::PrintPreviewNotices m_notices;
    print::SystemPrinting m_systemPrinting;
    /// MySQL servers ("host:port") the user agreed to contact while this state machine lives.
    QStringList m_agreedHosts;
    /// Renders the labels of the design loaded last.
    std::shared_ptr<print::LabelRenderer> m_renderer;
    /// Counts the record tables built: a label made for an older table is not kept.
    int m_records = 0;
    /// The name of the label opened last: the title of its system print jobs.
    QString m_labelName;
    std::function<qint64()> m_clock;
    /// Page requests of the screen: how many were made, the page of the last one, and the last
    /// one answered (drawn, or found to have no page).
    int m_pageAsks = 0;
    int m_pageAsked = -1;
    int m_pageAnswers = 0;
    /// Records were built anew: `pagesReady` follows the next page answered.
    bool m_pagesReadyOwed = false;
    /// Counts the cancels of system prints: a print started before the last one stops.
    int m_printCancels = 0;
};

} // namespace tessivane
