#include "await_task.h"
#include "cups_pdf_queue.h"
#include "printed_pages.h"

#include <feature/print/print/print_preview_bloc.h>
#include <generated/l10n.h>
#include <printing/printing_util.h>

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <pwd.h>
#include <unistd.h>

using namespace tessivane;
using namespace tessivane::print;
using tessivane::test::await;
using tessivane::test::chooseInDialog;
using tessivane::test::colouredPage;
using tessivane::test::countedPages;
using tessivane::test::infoOf;
using tessivane::test::PdfInfo;
using tessivane::test::numberedPage;
using tessivane::test::pageNumberOf;
using tessivane::test::printedInColour;
using tessivane::test::rendered;

namespace {

// Records what reaches the print service instead of printing it; its dialog answers "LabelPDF"
// (every page once) or, when told, cancels.
struct ServiceRecorder
{
    QList<PrintingUtil::PdfJob> jobs;
    QStringList printers;
    QList<PrintingUtil::DialogJob> dialogs;
    bool dialogAnswer = true;
    PrintingUtil::PrintService previous;

    ServiceRecorder()
    {
        previous = PrintingUtil::setPrintService(
            {.submit =
                 [this](PrintingUtil::PdfJob job, QString printer) -> QCoro::Task<PrintingUtil::PrintOutcome> {
                     jobs.append(job);
                     printers.append(printer);
                     co_return PrintingUtil::PrintOutcome{.status = PrintingUtil::PrintOutcome::Status::HandedOver,
                                                          .destination = printer};
                 },
             .dialog = [this](PrintingUtil::DialogJob job) -> QCoro::Task<std::optional<PrintingUtil::DialogAnswer>> {
                 dialogs.append(job);
                 if (!dialogAnswer) {
                     co_return std::nullopt;
                 }
                 co_return PrintingUtil::DialogAnswer{.printer = QStringLiteral("LabelPDF")};
             }});
    }
    ~ServiceRecorder() { PrintingUtil::setPrintService(previous); }
};

/// A raw queue of the private server whose printer takes the connection and never reads a byte:
/// a job larger than what the connection buffers stays with CUPS, being printed, for as long as
/// the printer is there. Removed with the object.
class StallingQueue : public test::PrivateQueue
{
public:
    StallingQueue(quint16 port, const QString &prefix)
        : PrivateQueue(prefix)
    {
        m_error = test::cupsTool(QStringLiteral("lpadmin"),
                                 {QStringLiteral("-p"), m_name, QStringLiteral("-E"), QStringLiteral("-v"),
                                  QStringLiteral("socket://127.0.0.1:%1").arg(port), QStringLiteral("-m"),
                                  QStringLiteral("raw")});
    }
};

/// A page of colour noise: it does not compress, so its PDF is as large as its pixels.
QImage noisePage(int side)
{
    QImage page(side, side, QImage::Format_RGB888);
    quint32 seed = 12345;
    for (int y = 0; y < side; ++y) {
        uchar *line = page.scanLine(y);
        for (int x = 0; x < side * 3; ++x) {
            seed = seed * 1664525u + 1013904223u;
            line[x] = uchar(seed >> 24);
        }
    }
    return page;
}

} // namespace

class TestPrintingUtil : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::FrozenCupsServer> m_frozen;
    /// A private server that answers until a test stops it.
    std::unique_ptr<test::FrozenCupsServer> m_ownServer;

private Q_SLOTS:
    void pageSizesInPoints_data();
    void pageSizesInPoints();
    void failuresSendNothing();
    void systemPrintSizesAndCopies();
    void queueResolutionGivesThePrintRaster_data();
    void queueResolutionGivesThePrintRaster();
    void cupsQueuePrintsEveryCopyAtItsSize();
    void printerNameIsNeverACommand();
    void theRealPrintDialogPrintsWhereItIsTold_data();
    void theRealPrintDialogPrintsWhereItIsTold();
    void theDialogOpensBeforeAnyPageIsMade_data();
    void theDialogOpensBeforeAnyPageIsMade();
    void theDialogsChoicesTakeEffect_data();
    void theDialogsChoicesTakeEffect();
    void aQueueThatDoesNotPrintIsReported_data();
    void aQueueThatDoesNotPrintIsReported();
    void aServerUnderAPrivateFolderPrints();
    void aPrintServiceThatIsGoneIsSaid();
    void aPrintServiceThatDoesNotAnswerIsSaidOrCancelled_data();
    void aPrintServiceThatDoesNotAnswerIsSaidOrCancelled();
    void aJobCancelledOnceTheQueueHasItIsWithdrawn_data();
    void aJobCancelledOnceTheQueueHasItIsWithdrawn();
    void aServiceThatFreezesOnceItHasTheJobIsSaid_data();
    void aServiceThatFreezesOnceItHasTheJobIsSaid();
    void aCancelAtAnyMomentOfTheHandOverIsWithdrawnOrSaid_data();
    void aCancelAtAnyMomentOfTheHandOverIsWithdrawnOrSaid();
};

void TestPrintingUtil::pageSizesInPoints_data()
{
    QTest::addColumn<double>("widthMm");
    QTest::addColumn<double>("heightMm");
    QTest::addColumn<double>("widthPt");
    QTest::addColumn<double>("heightPt");
    QTest::newRow("100 x 150 mm") << 100.0 << 150.0 << 283.46 << 425.20;
    QTest::newRow("82 x 30 mm") << 82.0 << 30.0 << 232.44 << 85.04;
}

void TestPrintingUtil::pageSizesInPoints()
{
    QFETCH(double, widthMm);
    QFETCH(double, heightMm);
    QFETCH(double, widthPt);
    QFETCH(double, heightPt);
    ServiceRecorder service;
    const bool sent = await(PrintingUtil::directBatchPrint(PrintingUtil::PageStream::of({numberedPage(1, 400, 300)}),
                                                           SystemPrinter{.name = "LabelPDF"},
                                                           widthMm, heightMm)).handedOver();
    QVERIFY(sent);
    QCOMPARE(service.jobs.size(), 1);
    QCOMPARE(service.printers, QStringList{"LabelPDF"});
    QTemporaryDir dir;
    const PdfInfo info = infoOf(service.jobs.first().path());
    QCOMPARE(info.pages, 1);
    QCOMPARE(info.sizes.size(), 1);
    // Qt's PDF writer gives page boxes in whole points.
    QVERIFY2(qAbs(info.sizes.first().width() - widthPt) < 0.5, qPrintable(QString::number(info.sizes.first().width())));
    QVERIFY2(qAbs(info.sizes.first().height() - heightPt) < 0.5, qPrintable(QString::number(info.sizes.first().height())));
}

// A page that cannot go into the PDF fails the whole print, straight or through the dialog, and
// nothing is handed over; a cancelled dialog is no print, and none of its pages is made.
void TestPrintingUtil::failuresSendNothing()
{
    using Status = PrintingUtil::PrintOutcome::Status;
    ServiceRecorder service;
    auto made = std::make_shared<int>(0);
    for (const bool throws : {false, true}) {
        QCOMPARE(await(PrintingUtil::directBatchPrint(countedPages(3, made, 1, throws),
                                                      SystemPrinter{.name = "LabelPDF"}, 40, 30)).status,
                 Status::NotSent);
        QCOMPARE(await(PrintingUtil::driveBatchPrint(countedPages(3, made, 1, throws), 40, 30)).status,
                 Status::NotSent);
    }
    QVERIFY(service.jobs.isEmpty());
    service.dialogAnswer = false;
    *made = 0;
    QCOMPARE(await(PrintingUtil::driveBatchPrint(countedPages(3, made), 40, 30)).status, Status::Cancelled);
    QCOMPARE(*made, 0);
    QVERIFY(service.jobs.isEmpty());
    // The dialog chooses among the pages with their copies.
    PrintingUtil::PageStream copies = countedPages(3, made);
    copies.copies = 2;
    service.dialogAnswer = true;
    QVERIFY(await(PrintingUtil::driveBatchPrint(std::move(copies), 40, 30)).handedOver());
    QCOMPARE(service.dialogs.last().pageCount, 6);
    QCOMPARE(*made, 6);
    QCOMPARE(test::pageNumbersIn(service.jobs.last().path()), (QList<int>{0, 1, 2, 0, 1, 2}));
}

void TestPrintingUtil::systemPrintSizesAndCopies()
{
    QImage page(820, 300, QImage::Format_ARGB32);
    page.fill(Qt::white);
    struct Case
    {
        double w, h;
        PrintDirectionType direction;
        QSize size;
    };
    const Case cases[] = {
        // At the system path's 16 pixels a millimetre: whole pixels for whole millimetres.
        {82, 30, PrintDirectionType::Rotate0, {1312, 480}},
        {121.2, 44.4, PrintDirectionType::Rotate0, {1939, 710}},
        {40, 30, PrintDirectionType::Rotate90, {480, 640}},
    };
    for (const Case &c : cases) {
        const QList<QImage> out =
            PrintPreviewBloc::processImagesForPrint({page}, c.w, c.h, c.direction);
        QCOMPARE(out.size(), 1);
        QCOMPARE(out.first().size(), c.size);
    }
    QList<QImage> pages;
    for (int p = 0; p < 3; ++p) {
        pages.append(numberedPage(p, 80, 40));
    }
    const QList<QImage> copies = PrintPreviewBloc::preparePrintCopies(pages, 2);
    QList<int> order;
    for (const QImage &image : copies) {
        order.append(pageNumberOf(image));
    }
    QCOMPARE(order, (QList<int>{0, 1, 2, 0, 1, 2}));
    QVERIFY(PrintPreviewBloc::preparePrintCopies(pages, 0).isEmpty());
}

void TestPrintingUtil::queueResolutionGivesThePrintRaster_data()
{
    QTest::addColumn<QString>("listing");
    QTest::addColumn<double>("pxPerMm");
    QTest::addColumn<double>("symbolDotsPerMm");
    const QString others = QStringLiteral("PageSize/Media Size: *A4 Letter\nColorModel/Color Mode: *Gray RGB\n");
    // A 203-dpi head has 8 dots a millimetre: two pixels a dot.
    QTest::newRow("none given") << others << 16.0 << 8.0;
    QTest::newRow("203 dpi") << others + QStringLiteral("Resolution/Resolution: *203dpi 300dpi\n") << 16.0 << 8.0;
    QTest::newRow("203 x 203 dpi") << QStringLiteral("Resolution/Print Density: 152dpi *203x203dpi\n") << 16.0 << 8.0;
    // 406 dpi is 16 dots a millimetre, one pixel each; 152 dpi is 6, three pixels each.
    QTest::newRow("406 dpi") << QStringLiteral("Resolution/Resolution: 203dpi *406dpi\n") << 16.0 << 16.0;
    QTest::newRow("152 dpi") << QStringLiteral("Resolution/Resolution: *152dpi\n") << 18.0 << 6.0;
    // An inch pitch (a PDF writer's 300 dpi, an office printer's 600) is no whole number of dots
    // a millimetre: the label's own 203-dpi dots stay.
    QTest::newRow("300 dpi") << QStringLiteral("Resolution/Output Resolution: 150dpi *300dpi 600dpi\n") << 16.0 << 8.0;
    QTest::newRow("600 dpi") << QStringLiteral("Resolution/Resolution: *600dpi\n") << 16.0 << 8.0;
    QTest::newRow("no default marked") << QStringLiteral("Resolution/Resolution: 203dpi 406dpi\n") << 16.0 << 8.0;
}

void TestPrintingUtil::queueResolutionGivesThePrintRaster()
{
    QFETCH(QString, listing);
    QFETCH(double, pxPerMm);
    QFETCH(double, symbolDotsPerMm);
    const print::PrintRaster raster = PrintPreviewBloc::systemPrintRaster(PrintingUtil::resolutionOfOptions(listing));
    QCOMPARE(raster.pxPerMm(), pxPerMm);
    QCOMPARE(raster.symbolDpi / 25.4, symbolDotsPerMm);
}

void TestPrintingUtil::cupsQueuePrintsEveryCopyAtItsSize()
{
    if (!test::cupsServerRunning()) {
        QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
    }
    const test::TitledCupsJobs jobs;
    QList<QImage> pages;
    for (int p = 0; p < 3; ++p) {
        pages.append(numberedPage(p, 820, 300));
    }
    const QList<QImage> prepared = PrintPreviewBloc::preparePrintCopies(
        PrintPreviewBloc::processImagesForPrint(pages, 82, 30, PrintDirectionType::Rotate0), 2);
    const bool sent = await(
        PrintingUtil::directBatchPrint(PrintingUtil::PageStream::of(prepared), SystemPrinter{.name = "LabelPDF"}, 82, 30)).handedOver();
    QVERIFY(sent);
    const QString path = jobs.waitForPdf();
    QVERIFY2(!path.isEmpty(), "the queue wrote no PDF");
    const PdfInfo info = infoOf(path);
    const QList<QImage> printed = rendered(path, int(PrintPreviewBloc::systemPrintRaster(std::nullopt).dpi));
    QFile::remove(path);
    QCOMPARE(info.pages, 6);
    for (const QSizeF &size : info.sizes) {
        QVERIFY(qAbs(size.width() - 232.44) < 0.5);
        QVERIFY(qAbs(size.height() - 85.04) < 0.5);
    }
    QCOMPARE(printed.size(), 6);
    for (int p = 0; p < 6; ++p) {
        const QImage &page = printed.at(p);
        QVERIFY(qAbs(page.width() - 1310) <= 1 && qAbs(page.height() - 479) <= 1);
        QCOMPARE(pageNumberOf(page), p % 3);
        // The page is the one handed over, dot for dot up to the edge of the bar.
        const QImage sent = prepared.at(p);
        int differing = 0;
        for (int y = 0; y < sent.height() && y < page.height(); y += 4) {
            for (int x = 0; x < sent.width() && x < page.width(); x += 4) {
                if ((qGray(sent.pixel(x, y)) < 128) != (qGray(page.pixel(x, y)) < 128)) {
                    ++differing;
                }
            }
        }
        QVERIFY2(differing * 100 < (sent.width() / 4) * (sent.height() / 4),
                 qPrintable(QString::number(differing)));
    }
}

// The printer's name goes to lp as one argument: shell text in it runs nothing, the job fails,
// and the temporary PDF is gone afterwards.
void TestPrintingUtil::printerNameIsNeverACommand()
{
    const QString socket = qEnvironmentVariable("CUPS_SERVER");
    if (socket.isEmpty() || !QFileInfo(socket).exists()) {
        QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
    }
    QTemporaryDir dir;
    // The print files go to a temporary folder of this test's own: tests running beside it
    // make and remove print files in the shared one.
    QTemporaryDir temp;
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const auto restoreTemp = qScopeGuard([&] {
        if (oldTemp.isEmpty()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", oldTemp);
        }
    });
    const QString marker = dir.filePath(QStringLiteral("ran"));
    const QStringList names{QStringLiteral("LabelPDF; touch ") + marker,
                            QStringLiteral("$(touch ") + marker + u')',
                            QStringLiteral("`touch ") + marker + u'`'};
    const auto leftovers = [] {
        return QDir::temp().entryList({QStringLiteral("tessivane-print-*")}, QDir::Files);
    };
    const QStringList before = leftovers();
    for (const QString &name : names) {
        QVERIFY(!await(PrintingUtil::directBatchPrint(PrintingUtil::PageStream::of({numberedPage(0, 80, 60)}),
                                                      SystemPrinter{.name = name}, 40, 30)));
    }
    QVERIFY(!QFileInfo::exists(marker));
    QCOMPARE(leftovers(), before);
}

// The system print dialog itself (Qt's, listing the private server's queues): accepted on
// LabelPDF the job reaches the queue under its title; accepted on "print to file" the PDF is
// the file; cancelled, nothing goes anywhere. Each time the print ends and the dialog is gone.
void TestPrintingUtil::theRealPrintDialogPrintsWhereItIsTold_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("Print on LabelPDF") << "LabelPDF";
    QTest::newRow("Print to a file") << "file";
    QTest::newRow("Cancel") << "cancel";
}

void TestPrintingUtil::theRealPrintDialogPrintsWhereItIsTold()
{
    if (!test::cupsServerRunning()) {
        QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
    }
    QFETCH(QString, answer);
    const QString title = test::uniqueTitle(QStringLiteral("tessivane-dialog-"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("label.pdf"));
    auto result = std::make_shared<std::optional<PrintingUtil::PrintOutcome>>();
    QCoro::Task<> printing = test::keepOutcome(
        PrintingUtil::driveBatchPrint(PrintingUtil::PageStream::of({numberedPage(2, 400, 300)}), 40, 30, title), result);

    QPrintDialog *dialog = test::waitForPrintDialog();
    QVERIFY(dialog != nullptr);
    QVERIFY(test::answerPrintDialogWith(dialog, answer, file));
    QTRY_VERIFY_WITH_TIMEOUT(result->has_value(), 60000);
    QVERIFY(!test::printDialogShows());
    const PrintingUtil::PrintOutcome outcome = **result;

    if (answer == QStringLiteral("cancel")) {
        QCOMPARE(outcome.status, PrintingUtil::PrintOutcome::Status::Cancelled);
        QVERIFY(!PrintingUtil::outcomeText(outcome));
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(test::waitForQueuePdf(title, 3000).isEmpty());
        return;
    }
    QVERIFY2(outcome.handedOver(), qPrintable(outcome.reason));
    QString pdf;
    if (answer == QStringLiteral("file")) {
        QVERIFY(outcome.toFile);
        QCOMPARE(outcome.destination, file);
        pdf = file;
    } else {
        QCOMPARE(outcome.destination, QStringLiteral("LabelPDF"));
        QVERIFY(outcome.jobId.startsWith(QStringLiteral("LabelPDF-")));
        pdf = test::waitForQueuePdf(title);
        QVERIFY2(!pdf.isEmpty(), "the queue wrote no PDF under the job's title");
    }
    const QList<QImage> pages = rendered(pdf, 72);
    if (pdf != file) {
        QFile::remove(pdf);
    }
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pageNumberOf(pages.first()), 2);
}

// "Call system printing" asks first: the dialog shows before any page is made, its range runs over
// the job's pages, and only the pages chosen there are made and written. Cancelled, none is made.
void TestPrintingUtil::theDialogOpensBeforeAnyPageIsMade_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("range");
    QTest::addColumn<int>("made");
    QTest::addColumn<QList<int>>("printed");
    QTest::newRow("pages 2 to 4 of 200, to a file") << "file" << "2-4" << 3 << QList<int>{1, 2, 3};
    QTest::newRow("cancelled") << "cancel" << "" << 0 << QList<int>();
}

void TestPrintingUtil::theDialogOpensBeforeAnyPageIsMade()
{
    QFETCH(QString, answer);
    QFETCH(QString, range);
    QFETCH(int, made);
    QFETCH(QList<int>, printed);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("labels.pdf"));
    auto count = std::make_shared<int>(0);
    auto result = std::make_shared<std::optional<PrintingUtil::PrintOutcome>>();
    QCoro::Task<> printing = test::keepOutcome(PrintingUtil::driveBatchPrint(countedPages(200, count), 40, 30), result);
    QPrintDialog *dialog = test::waitForPrintDialog();
    QVERIFY(dialog != nullptr);
    QCOMPARE(*count, 0);
    QCOMPARE(dialog->maxPage(), 200);
    if (answer == QStringLiteral("file")) {
        QVERIFY(test::chooseFileIn(dialog, file));
        QVERIFY(chooseInDialog(dialog, 1, true, range, QString(), false, false, QString()));
    }
    test::answerPrintDialog(dialog, answer == QStringLiteral("file"));
    QTRY_VERIFY_WITH_TIMEOUT(result->has_value(), 60000);
    QCOMPARE(*count, made);
    if (answer == QStringLiteral("file")) {
        QVERIFY2((*result)->handedOver(), qPrintable((*result)->reason));
        QCOMPARE(test::pageNumbersIn(file), printed);
    } else {
        QCOMPARE((*result)->status, PrintingUtil::PrintOutcome::Status::Cancelled);
        QVERIFY(!QFileInfo::exists(file));
    }
}

// Every choice the system print dialog offers reaches the print: the pages of the range (odd or
// even ones, last first), the copies collated or not, grey (for a file), both sides. The copies
// are written out in the job, for a queue as for a file (the page log counts the pages that went
// out), and the queue makes the sides. The printer's properties are not offered: the page is the
// label's.
void TestPrintingUtil::theDialogsChoicesTakeEffect_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("pageSet");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<bool>("grey");
    QTest::addColumn<QString>("sides");
    // The pages the PDF that came out shows, in order; empty: not looked at.
    QTest::addColumn<QList<int>>("printed");
    // The page log's pages times copies, and its sides; -1 and "": not looked at.
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("logSides");

    const QList<int> all{0, 1, 2, 3, 4};
    QTest::newRow("3 copies") << "LabelPDF" << 3 << true << "" << "" << false << false << ""
                              << all + all + all << 15 << "one-sided";
    // Copies not collated are in the job, each page as many times over: a queue whose driver does
    // not make them (cups-pdf's) prints them all.
    QTest::newRow("2 copies not collated") << "LabelPDF" << 2 << false << "" << "" << false << false << ""
                                           << QList<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4} << 10 << "";
    QTest::newRow("pages 2 to 3, 2 copies not collated") << "LabelPDF" << 2 << false << "2-3" << "" << false
                                                         << false << "" << QList<int>{1, 1, 2, 2} << 4 << "";
    QTest::newRow("pages 2 to 4") << "LabelPDF" << 1 << true << "2-4" << "" << false << false << ""
                                  << QList<int>{1, 2, 3} << 3 << "";
    QTest::newRow("pages 2 to 4, last first") << "LabelPDF" << 1 << true << "2-4" << "" << true << false << ""
                                              << QList<int>{3, 2, 1} << 3 << "";
    QTest::newRow("odd pages of 2 to 5") << "LabelPDF" << 1 << true << "2-5" << "odd" << false << false << ""
                                         << QList<int>{2, 4} << 2 << "";
    QTest::newRow("even pages") << "LabelPDF" << 1 << true << "" << "even" << false << false << ""
                                << QList<int>{1, 3} << 2 << "";
    QTest::newRow("grey ticked on a hidden button") << "LabelPDF" << 1 << true << "" << "" << false << true << ""
                                                    << all << 5 << "";
    QTest::newRow("both sides, long edge") << "duplex" << 1 << true << "" << "" << false << false << "long"
                                           << all << -1 << "two-sided-long-edge";
    QTest::newRow("both sides, short edge") << "duplex" << 1 << true << "" << "" << false << false << "short"
                                            << all << -1 << "two-sided-short-edge";
    QTest::newRow("file: pages 2 to 3, 2 copies") << "file" << 2 << true << "2-3" << "" << false << false << ""
                                                  << QList<int>{1, 2, 1, 2} << -1 << "";
    QTest::newRow("file: 2 copies not collated, last first") << "file" << 2 << false << "2-3" << "" << true << false
                                                             << "" << QList<int>{2, 2, 1, 1} << -1 << "";
    QTest::newRow("file: grey") << "file" << 1 << true << "" << "" << false << true << "" << all << -1 << "";
    // The odd pages of the range 2 to 2: nothing to print.
    QTest::newRow("no page chosen") << "LabelPDF" << 1 << true << "2-2" << "odd" << false << false << ""
                                    << QList<int>() << -1 << "";
}

void TestPrintingUtil::theDialogsChoicesTakeEffect()
{
    if (!test::cupsServerRunning()) {
        QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
    }
    QFETCH(QString, output);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(QString, range);
    QFETCH(QString, pageSet);
    QFETCH(bool, reverse);
    QFETCH(bool, grey);
    QFETCH(QString, sides);
    QFETCH(QList<int>, printed);
    QFETCH(int, total);
    QFETCH(QString, logSides);
    std::optional<test::DuplexQueue> duplex;
    if (output == QStringLiteral("duplex")) {
        duplex.emplace();
        QVERIFY2(duplex->error().isEmpty(), qPrintable(duplex->error()));
    }
    const QString title = test::uniqueTitle(QStringLiteral("tessivane-choices-"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("labels.pdf"));
    QList<QImage> pages;
    for (int page = 0; page < 5; ++page) {
        pages.append(colouredPage(page));
    }
    auto result = std::make_shared<std::optional<PrintingUtil::PrintOutcome>>();
    QCoro::Task<> printing = test::keepOutcome(PrintingUtil::driveBatchPrint(PrintingUtil::PageStream::of(pages), 40, 30, title), result);

    QPrintDialog *dialog = test::waitForPrintDialog();
    QVERIFY(dialog != nullptr);
    QTRY_VERIFY(!dialog->findChild<QWidget *>(QStringLiteral("properties"))->isVisibleTo(dialog));
    if (output == QStringLiteral("file")) {
        QVERIFY(test::chooseFileIn(dialog, file));
    } else {
        QVERIFY(test::choosePrinterIn(dialog, duplex ? duplex->name() : output));
    }
    QVERIFY(chooseInDialog(dialog, copies, collate, range, pageSet, reverse, grey, sides));
    // The dialog offers grey or colour for a file only; a queue keeps its own setting (colour for
    // cups-pdf), whatever the hidden buttons hold: a busy server that told Qt the queue's colour
    // modes late leaves them on grey.
    const auto *colourBox = dialog->findChild<QWidget *>(QStringLiteral("colorMode"));
    QVERIFY(colourBox != nullptr);
    QCOMPARE(!colourBox->isHidden(), output == QStringLiteral("file"));
    const bool printsGrey = grey && output == QStringLiteral("file");
    test::answerPrintDialog(dialog, true);
    QTRY_VERIFY_WITH_TIMEOUT(result->has_value(), 60000);
    const PrintingUtil::PrintOutcome outcome = **result;

    if (QTest::currentDataTag() == QByteArrayLiteral("no page chosen")) {
        QCOMPARE(outcome.status, PrintingUtil::PrintOutcome::Status::NotSent);
        QCOMPARE(outcome.reason, S::current().print_range_empty());
        QVERIFY(test::waitForQueuePdf(title, 3000).isEmpty());
        return;
    }
    QVERIFY2(outcome.handedOver(), qPrintable(outcome.reason));
    const QString pdf = output == QStringLiteral("file") ? file : test::waitForQueuePdf(title);
    QVERIFY2(!pdf.isEmpty(), "no PDF came out");
    const QList<QImage> came = rendered(pdf, 72);
    if (pdf != file) {
        QFile::remove(pdf);
    }
    QVERIFY(!came.isEmpty());
    if (!printed.isEmpty()) {
        QList<int> numbers;
        for (const QImage &page : came) {
            numbers.append(pageNumberOf(page));
        }
        QCOMPARE(numbers, printed);
    }
    for (const QImage &page : came) {
        QCOMPARE(printedInColour(page), !printsGrey);
    }
    if (total >= 0 || !logSides.isEmpty()) {
        const test::PageLogEntry logged = test::waitForPageLog(outcome.jobId);
        QVERIFY2(logged.total >= 0, qPrintable(outcome.jobId));
        if (total >= 0) {
            QCOMPARE(logged.total, total);
        }
        if (!logSides.isEmpty()) {
            QCOMPARE(logged.sides, logSides);
        }
    }
}

// A job CUPS takes but does not print is not a print handed over: a queue whose filter fails
// stops the job, a disabled queue keeps it, a queue that holds its jobs holds it, a queue that
// rejects jobs refuses it (with the reason its owner gave), and a queue that is not there takes
// nothing. Each says so with CUPS's reason, never with the path of the program that asked; a
// queue named in Chinese or with an accented letter is listed, followed and said like any other.
// A job on a queue whose filter fails or whose printer cannot be reached, cancelled once the
// queue has it, is withdrawn.
void TestPrintingUtil::aQueueThatDoesNotPrintIsReported_data()
{
    QTest::addColumn<test::FailingQueue::Kind>("kind");
    QTest::addColumn<PrintingUtil::PrintOutcome::Status>("status");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("prefix");
    for (const QString &prefix : {QStringLiteral("标签打印机-"), QStringLiteral("Étiquette_")}) {
        QTest::addRow("filter fails, %s", qPrintable(prefix))
            << test::FailingQueue::Kind::FilterFails << PrintingUtil::PrintOutcome::Status::Stopped
            << "Filter failed" << prefix;
        QTest::addRow("printer unreachable, %s", qPrintable(prefix))
            << test::FailingQueue::Kind::Unreachable << PrintingUtil::PrintOutcome::Status::Troubled
            << "may not exist" << prefix;
    }
    QTest::newRow("filter fails") << test::FailingQueue::Kind::FilterFails
                                  << PrintingUtil::PrintOutcome::Status::Stopped << "Filter failed" << "Failing-";
    QTest::newRow("queue disabled") << test::FailingQueue::Kind::Disabled
                                    << PrintingUtil::PrintOutcome::Status::Stopped
                                    << test::FailingQueue::reasonGiven() << "Failing-";
    QTest::newRow("jobs held") << test::FailingQueue::Kind::Holds << PrintingUtil::PrintOutcome::Status::Held
                               << "hold" << "Failing-";
    QTest::newRow("jobs rejected") << test::FailingQueue::Kind::Rejects
                                   << PrintingUtil::PrintOutcome::Status::NotSent
                                   << "is not accepting jobs (" + test::FailingQueue::reasonGiven() + ")"
                                   << "Failing-";
    QTest::newRow("printer unreachable") << test::FailingQueue::Kind::Unreachable
                                         << PrintingUtil::PrintOutcome::Status::Troubled << "may not exist" << "Failing-";
    QTest::newRow("no such queue") << test::FailingQueue::Kind::Missing
                                   << PrintingUtil::PrintOutcome::Status::NotSent << "does not exist" << "Failing-";
}

void TestPrintingUtil::aQueueThatDoesNotPrintIsReported()
{
    if (!test::cupsServerRunning()) {
        QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
    }
    QFETCH(test::FailingQueue::Kind, kind);
    QFETCH(PrintingUtil::PrintOutcome::Status, status);
    QFETCH(QString, reason);
    QFETCH(QString, prefix);
    const test::FailingQueue queue(kind, prefix);
    QVERIFY2(queue.error().isEmpty(), qPrintable(queue.error()));
    if (kind != test::FailingQueue::Kind::Missing) {
        // Listed under its own name, which is what the print is sent to.
        const QList<SystemPrinter> printers = await(PrintingUtil::getPrinterList());
        QVERIFY(std::any_of(printers.begin(), printers.end(),
                            [&](const SystemPrinter &printer) { return printer.name == queue.name(); }));
    }
    QElapsedTimer clock;
    clock.start();
    const PrintingUtil::PrintOutcome outcome = await(PrintingUtil::directBatchPrint(
        PrintingUtil::PageStream::of({numberedPage(0, 80, 60)}), SystemPrinter{.name = queue.name()}, 40, 30,
        test::uniqueTitle(QStringLiteral("tessivane-failing-"))));
    QCOMPARE(outcome.status, status);
    // A printer problem is said when CUPS tells it (a few seconds in), not once the job has been
    // followed for its whole time.
    QVERIFY2(status != PrintingUtil::PrintOutcome::Status::Troubled || clock.elapsed() < PrintingUtil::jobFollowTime.count(),
             qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(outcome.reason.contains(reason), qPrintable(outcome.reason));
    QVERIFY2(!outcome.reason.contains(QStringLiteral("lp:")) && !outcome.reason.startsWith(u'/')
                 && !outcome.reason.startsWith(QStringLiteral("Error")),
             qPrintable(outcome.reason));
    // The user reads the queue and the reason, in either language.
    for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en")}) {
        S::load(intl::Locale(language));
        const std::optional<QString> text = PrintingUtil::outcomeText(outcome);
        QVERIFY(text);
        QVERIFY2(text->contains(outcome.reason), qPrintable(*text));
        QVERIFY(status == PrintingUtil::PrintOutcome::Status::NotSent || text->contains(queue.name()));
        QVERIFY(*text != S::current().print_handed_over(queue.name()));
    }
    S::load(intl::Locale(QStringLiteral("en")));
    if (kind != test::FailingQueue::Kind::FilterFails && kind != test::FailingQueue::Kind::Unreachable) {
        return;
    }
    // Printed again and cancelled as soon as the queue has the job: the job is withdrawn.
    const test::WatchedLp lp;
    PrintingUtil::PageStream pages = PrintingUtil::PageStream::of({numberedPage(1, 80, 60)});
    pages.cancelled = [&lp] { return lp.ended(); };
    const PrintingUtil::PrintOutcome cancelled = await(PrintingUtil::directBatchPrint(
        pages, SystemPrinter{.name = queue.name()}, 40, 30, test::uniqueTitle(QStringLiteral("tessivane-failing-"))));
    QCOMPARE(cancelled.status, PrintingUtil::PrintOutcome::Status::Cancelled);
    QVERIFY(!cancelled.jobId.isEmpty());
    QVERIFY2(!test::jobsOn(queue.name()).contains(cancelled.jobId), qPrintable(cancelled.jobId));
    QVERIFY2(test::jobsOn(queue.name(), QStringLiteral("completed")).contains(cancelled.jobId), qPrintable(cancelled.jobId));
}

// The private server started under a folder only its owner can enter (a checkout in /root, any
// mktemp -d) prints: its filters, run as the user lp, reach the spooled job.
void TestPrintingUtil::aServerUnderAPrivateFolderPrints()
{
    const QString script = qEnvironmentVariable("TESSIVANE_CUPS_SCRIPT");
    if (!test::cupsServerRunning() || script.isEmpty()) {
        QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
    }
    QTemporaryDir closed;
    QCOMPARE(QFileInfo(closed.path()).permissions() & (QFile::ReadOther | QFile::ExeOther), QFile::Permissions());
    const QString dir = closed.filePath(QStringLiteral("checkout/build/cups"));
    QProcess start;
    start.start(QStringLiteral("bash"), {script, QStringLiteral("start"), dir});
    QVERIFY(start.waitForFinished(180000));
    const auto stop = qScopeGuard([&] {
        QProcess::execute(QStringLiteral("bash"), {script, QStringLiteral("stop"), dir});
    });
    QVERIFY2(start.exitCode() == 0, start.readAllStandardError().constData());
    const QString socket = dir + QStringLiteral("/cupsd.sock");
    QCOMPARE(QString::fromUtf8(start.readAllStandardOutput()).trimmed(), QStringLiteral("export CUPS_SERVER=") + socket);

    const QByteArray oldServer = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", QFile::encodeName(socket));
    const auto restore = qScopeGuard([&] { qputenv("CUPS_SERVER", oldServer); });
    const QString title = test::uniqueTitle(QStringLiteral("tessivane-private-"));
    const PrintingUtil::PrintOutcome outcome = await(PrintingUtil::directBatchPrint(
        PrintingUtil::PageStream::of({numberedPage(3, 400, 300)}), SystemPrinter{.name = QStringLiteral("LabelPDF")}, 40, 30, title));
    QVERIFY2(outcome.handedOver(), qPrintable(outcome.reason));
    const QString pdf = test::waitForQueuePdf(title);
    QVERIFY2(!pdf.isEmpty(), "the queue wrote no PDF");
    const QList<QImage> pages = rendered(pdf, 72);
    QFile::remove(pdf);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pageNumberOf(pages.first()), 3);
}

// A print service that does not answer is said as such, in either language: straight printing
// asks it before any page is made, and a job `lp` cannot hand over asks it again rather than
// passing on `lp`'s "The printer or class does not exist".
void TestPrintingUtil::aPrintServiceThatIsGoneIsSaid()
{
    QTemporaryDir dir;
    const QByteArray oldServer = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", QFile::encodeName(dir.filePath(QStringLiteral("nothing.sock"))));
    const auto restore = qScopeGuard([&] {
        if (oldServer.isEmpty()) {
            qunsetenv("CUPS_SERVER");
        } else {
            qputenv("CUPS_SERVER", oldServer);
        }
    });
    auto made = std::make_shared<int>(0);
    const PrintingUtil::PrintOutcome asked = await(
        PrintingUtil::directBatchPrint(countedPages(5, made), SystemPrinter{.name = QStringLiteral("LabelPDF")}, 40, 30));
    QCOMPARE(asked.status, PrintingUtil::PrintOutcome::Status::NoService);
    QCOMPARE(*made, 0);
    const PrintingUtil::PdfWriting written = await(PrintingUtil::writePdfJob(countedPages(1, made), 40, 30, QString()));
    QVERIFY(written.job);
    const PrintingUtil::PrintOutcome handed = await(PrintingUtil::sendToQueue(*written.job, QStringLiteral("LabelPDF")));
    QCOMPARE(handed.status, PrintingUtil::PrintOutcome::Status::NoService);
    for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en")}) {
        S::load(intl::Locale(language));
        QCOMPARE(PrintingUtil::outcomeText(handed).value_or(QString()), S::current().print_service_unreachable());
    }
    S::load(intl::Locale(QStringLiteral("en")));
}

// A print service that takes connections and never answers (its cupsd stopped): each wait on
// it, asking whether it runs, asking a queue's resolution, a direct print (asked before any page
// is made), a print through the dialog (asked before Qt's dialog, which would wait on it for good
// on the window's thread), a job handed to `lp`, ends as a service that does not answer once it
// has had its time to answer, said so in either language; or, when the person cancels meanwhile,
// ends at once as cancelled, with no page made and nothing said. Cancelled waits are given a
// minute to answer: only the cancel ends them. A Cancel does not end `lp`, whose job the service
// may hold already: once the service has had its time to answer, the print is said as one that
// could not be withdrawn and may still come out. The list of printers, which Qt would also wait
// for, comes back empty.
void TestPrintingUtil::aPrintServiceThatDoesNotAnswerIsSaidOrCancelled_data()
{
    QTest::addColumn<QString>("wait");
    QTest::addColumn<bool>("cancel");
    for (const char *wait : {"service", "resolution", "direct print", "dialog", "lp"}) {
        QTest::addRow("%s, not answered", wait) << QString::fromLatin1(wait) << false;
        QTest::addRow("%s, cancelled", wait) << QString::fromLatin1(wait) << true;
    }
    QTest::addRow("printer list, not answered") << QStringLiteral("printer list") << false;
}

void TestPrintingUtil::aPrintServiceThatDoesNotAnswerIsSaidOrCancelled()
{
    using Status = PrintingUtil::PrintOutcome::Status;
    if (!test::cupsServerRunning() || qEnvironmentVariableIsEmpty("TESSIVANE_CUPS_SCRIPT")) {
        QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
    }
    QFETCH(QString, wait);
    QFETCH(bool, cancel);
    // The job is written while the fixture's server answers.
    auto made = std::make_shared<int>(0);
    const PrintingUtil::PdfWriting written = await(PrintingUtil::writePdfJob(countedPages(1, made), 40, 30, QString()));
    QVERIFY(written.job);
    *made = 0;
    // One server for every case: it takes a while to start.
    if (!m_frozen) {
        m_frozen = std::make_unique<test::FrozenCupsServer>();
    }
    QVERIFY2(m_frozen->error().isEmpty(), qPrintable(m_frozen->error()));
    const test::CupsServerInUse inUse(m_frozen->socket());
    const bool handingOver = wait == QStringLiteral("lp");
    const auto answerTime = PrintingUtil::setServiceAnswerTime(cancel && !handingOver ? std::chrono::minutes(1)
                                                                                      : std::chrono::seconds(1));
    const auto restore = qScopeGuard([answerTime] { PrintingUtil::setServiceAnswerTime(answerTime); });
    QElapsedTimer clock;
    clock.start();
    const PrintingUtil::CancelCheck cancelled = [cancel, &clock] { return cancel && clock.elapsed() > 300; };

    Status status = Status::NotSent;
    if (wait == QStringLiteral("service")) {
        QCOMPARE(await(PrintingUtil::askPrintService(cancelled)), PrintingUtil::ServiceAnswer::Silent);
        QVERIFY(!cancel || cancelled());
        return;
    }
    if (wait == QStringLiteral("resolution")) {
        const PrintingUtil::QueueResolution asked = await(PrintingUtil::queueResolution(QStringLiteral("LabelPDF"), cancelled));
        QCOMPARE(asked.silent, !cancel);
        QCOMPARE(asked.dpi, std::nullopt);
        return;
    }
    if (wait == QStringLiteral("printer list")) {
        QCOMPARE(await(PrintingUtil::getPrinterList()), QList<SystemPrinter>());
        return;
    }
    if (wait == QStringLiteral("direct print") || wait == QStringLiteral("dialog")) {
        PrintingUtil::PageStream pages = countedPages(3, made);
        pages.cancelled = cancelled;
        status = (wait == QStringLiteral("dialog")
                      ? await(PrintingUtil::driveBatchPrint(pages, 40, 30))
                      : await(PrintingUtil::directBatchPrint(pages, SystemPrinter{.name = QStringLiteral("LabelPDF")}, 40, 30)))
                     .status;
        QCOMPARE(*made, 0);
        QVERIFY(!test::printDialogShows());
    } else {
        PrintingUtil::PdfJob job = *written.job;
        job.cancelled = cancelled;
        status = await(PrintingUtil::sendToQueue(job, QStringLiteral("LabelPDF"))).status;
    }
    const Status ended = handingOver ? Status::NotWithdrawn : Status::Cancelled;
    QCOMPARE(status, cancel ? ended : Status::NoAnswer);
    const PrintingUtil::PrintOutcome outcome{.status = status, .destination = QStringLiteral("LabelPDF")};
    for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en")}) {
        S::load(intl::Locale(language));
        const std::optional<QString> said = !cancel       ? S::current().print_service_silent()
                                            : handingOver ? S::current().print_not_withdrawn(QStringLiteral("LabelPDF"))
                                                          : std::optional<QString>();
        QCOMPARE(PrintingUtil::outcomeText(outcome), said);
    }
    S::load(intl::Locale(QStringLiteral("en")));
}

// Cancelled while the job is followed, once CUPS has it and is sending it to a printer that takes
// it and never reads it: the job is withdrawn from the queue, whatever the queue is called, and
// the print ends as cancelled, with nothing said.
void TestPrintingUtil::aJobCancelledOnceTheQueueHasItIsWithdrawn_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::newRow("ASCII name") << QStringLiteral("Stalling-");
    QTest::newRow("Chinese name") << QStringLiteral("标签打印机-");
    QTest::newRow("accented name") << QStringLiteral("Étiquette_");
}

void TestPrintingUtil::aJobCancelledOnceTheQueueHasItIsWithdrawn()
{
    if (!test::cupsServerRunning()) {
        QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
    }
    QFETCH(QString, prefix);
    QTcpServer printer;
    QVERIFY(printer.listen(QHostAddress::LocalHost));
    const StallingQueue queue(printer.serverPort(), prefix);
    QVERIFY2(queue.error().isEmpty(), qPrintable(queue.error()));
    // 24 MB: far more than a connection on this machine buffers.
    const PrintingUtil::PdfWriting written = await(
        PrintingUtil::writePdfJob(PrintingUtil::PageStream::of({noisePage(2000), noisePage(2000)}), 40, 40, QString()));
    QVERIFY(written.job);
    PrintingUtil::PdfJob job = *written.job;
    // The printer is reached only once CUPS has the job and is printing it.
    job.cancelled = [&printer] { return printer.hasPendingConnections(); };
    const PrintingUtil::PrintOutcome outcome = await(PrintingUtil::sendToQueue(job, queue.name()));
    QVERIFY(printer.hasPendingConnections());
    QCOMPARE(outcome.status, PrintingUtil::PrintOutcome::Status::Cancelled);
    QCOMPARE(PrintingUtil::outcomeText(outcome), std::nullopt);
    QCOMPARE(test::jobsOn(queue.name()), QStringList());
}

// The print service freezes right after `lp` handed the job over (its cupsd stopped). Left
// alone, the print is said as taken by a service that then stopped answering, within one answer
// time of the freeze (the follow used to wait out two, and call it handed over). Cancelled, the
// withdrawal waits its answer time at most and the print is said as not withdrawn, never as
// printed: the job stays, and prints once the service answers again. In either language.
void TestPrintingUtil::aServiceThatFreezesOnceItHasTheJobIsSaid_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("left alone") << false;
    QTest::newRow("cancelled") << true;
}

void TestPrintingUtil::aServiceThatFreezesOnceItHasTheJobIsSaid()
{
    using Status = PrintingUtil::PrintOutcome::Status;
    if (!test::cupsServerRunning() || qEnvironmentVariableIsEmpty("TESSIVANE_CUPS_SCRIPT")) {
        QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
    }
    QFETCH(bool, cancel);
    test::FrozenCupsServer server(false);
    QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
    const test::CupsServerInUse inUse(server.socket());
    const QString title = test::uniqueTitle(QStringLiteral("tessivane-frozen-"));
    const PrintingUtil::PdfWriting written =
        await(PrintingUtil::writePdfJob(PrintingUtil::PageStream::of({numberedPage(2, 400, 300)}), 40, 30, title));
    QVERIFY(written.job);
    constexpr auto answerTime = std::chrono::seconds(4);
    const auto previous = PrintingUtil::setServiceAnswerTime(answerTime);
    const auto restore = qScopeGuard([previous] {
        PrintingUtil::setServiceAnswerTime(previous);
        S::load(intl::Locale(QStringLiteral("en")));
    });
    const test::WatchedLp lp(server.pid());
    PrintingUtil::PdfJob job = *written.job;
    job.cancelled = [cancel, &lp] { return cancel && lp.ended(); };
    const PrintingUtil::PrintOutcome outcome = await(PrintingUtil::sendToQueue(job, QStringLiteral("LabelPDF")));
    const qint64 saidAfter = QDateTime::currentMSecsSinceEpoch() - lp.endedAt();
    QVERIFY(lp.ended());
    QCOMPARE(outcome.status, cancel ? Status::NotWithdrawn : Status::TakenThenSilent);
    QVERIFY2(saidAfter < std::chrono::milliseconds(answerTime).count() + 1500, qPrintable(QString::number(saidAfter)));
    for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en")}) {
        S::load(intl::Locale(language));
        QCOMPARE(PrintingUtil::outcomeText(outcome),
                 cancel ? S::current().print_not_withdrawn(QStringLiteral("LabelPDF"))
                        : S::current().print_service_silent_after_taking(QStringLiteral("LabelPDF")));
    }
    // The job stayed with the service, which prints it once it answers again.
    QVERIFY(server.thaw());
    const QString pdf = test::waitForQueuePdf(title);
    QVERIFY2(!pdf.isEmpty(), "the job kept by the frozen service was not printed");
    QFile::remove(pdf);
}

// Cancel pressed at each moment of the hand-over to a queue that keeps its jobs (a stopped one):
// before `lp` starts, nothing reaches the service. While the service holds the job without its
// document (it took Create-Job, and `lp` has not sent the document), also when the service stops
// answering there for a moment, or once `lp` has ended, the job is withdrawn and nothing needs
// saying. A service that stops answering while it holds the job cannot withdraw it: the print is
// said, in either language, as one that could not be withdrawn and may still come out, and the
// job is indeed still there once the service answers again. Never silent with a job left.
void TestPrintingUtil::aCancelAtAnyMomentOfTheHandOverIsWithdrawnOrSaid_data()
{
    using Status = PrintingUtil::PrintOutcome::Status;
    QTest::addColumn<QString>("moment");
    QTest::addColumn<PrintingUtil::PrintOutcome::Status>("status");
    QTest::newRow("before lp starts") << QStringLiteral("before") << Status::Cancelled;
    QTest::newRow("job held without its document") << QStringLiteral("held") << Status::Cancelled;
    QTest::newRow("service paused at the held job") << QStringLiteral("paused") << Status::Cancelled;
    QTest::newRow("service frozen at the held job") << QStringLiteral("frozen") << Status::NotWithdrawn;
    QTest::newRow("after lp ended") << QStringLiteral("after") << Status::Cancelled;
}

void TestPrintingUtil::aCancelAtAnyMomentOfTheHandOverIsWithdrawnOrSaid()
{
    using Status = PrintingUtil::PrintOutcome::Status;
    if (!test::cupsServerRunning() || qEnvironmentVariableIsEmpty("TESSIVANE_CUPS_SCRIPT")) {
        QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
    }
    QFETCH(QString, moment);
    QFETCH(PrintingUtil::PrintOutcome::Status, status);
    // A server of its own, which the frozen case stops: it takes a while to start.
    if (!m_ownServer) {
        m_ownServer = std::make_unique<test::FrozenCupsServer>(false);
    }
    QVERIFY2(m_ownServer->error().isEmpty(), qPrintable(m_ownServer->error()));
    const test::CupsServerInUse inUse(m_ownServer->socket());
    const test::FailingQueue queue(test::FailingQueue::Kind::Disabled, QStringLiteral("Held-"));
    QVERIFY2(queue.error().isEmpty(), qPrintable(queue.error()));
    const PrintingUtil::PdfWriting written = await(PrintingUtil::writePdfJob(
        PrintingUtil::PageStream::of({numberedPage(1, 80, 60)}), 40, 30, test::uniqueTitle(QStringLiteral("tessivane-held-"))));
    QVERIFY(written.job);
    // Only the frozen service is to be given up on; a service that answers is given long enough
    // to answer on the slowest machine.
    const bool frozen = moment == QStringLiteral("frozen");
    const auto answerTime = PrintingUtil::setServiceAnswerTime(frozen ? std::chrono::seconds(2) : std::chrono::minutes(1));
    const auto restore = qScopeGuard([answerTime] {
        PrintingUtil::setServiceAnswerTime(answerTime);
        S::load(intl::Locale(QStringLiteral("en")));
    });
    PrintingUtil::PdfJob job = *written.job;
    std::optional<test::WatchedLp> passing;
    std::optional<test::HeldLp> holding;
    if (moment == QStringLiteral("after")) {
        passing.emplace();
        job.cancelled = [&passing] { return passing->ended(); };
    } else {
        const bool stops = frozen || moment == QStringLiteral("paused");
        holding.emplace(queue.name(), stops ? m_ownServer->pid() : 0);
        if (moment == QStringLiteral("before")) {
            job.cancelled = [] { return true; };
        } else {
            // Cancelled once the service holds the job; the document goes on then, and a paused
            // service with it, unless the service is to stay frozen.
            job.cancelled = [&holding, frozen] {
                if (!holding->held()) {
                    return false;
                }
                if (!frozen) {
                    holding->release();
                }
                return true;
            };
        }
    }
    const PrintingUtil::PrintOutcome outcome = await(PrintingUtil::sendToQueue(job, queue.name()));
    QCOMPARE(outcome.status, status);
    for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en")}) {
        S::load(intl::Locale(language));
        QCOMPARE(PrintingUtil::outcomeText(outcome), status == Status::NotWithdrawn
                                                         ? std::optional(S::current().print_not_withdrawn(queue.name()))
                                                         : std::nullopt);
    }
    if (moment == QStringLiteral("before")) {
        QVERIFY(!holding->started());
        QCOMPARE(test::jobsOn(queue.name(), QStringLiteral("all")), QStringList());
        return;
    }
    const QString jobId = holding ? holding->jobId() : outcome.jobId;
    QVERIFY(!jobId.isEmpty());
    if (frozen) {
        // Said as kept, and kept: the job is there once the service answers again.
        holding->release();
        QVERIFY(m_ownServer->thaw());
        QVERIFY2(test::jobsOn(queue.name()).contains(jobId), qPrintable(jobId));
        return;
    }
    QVERIFY2(!test::jobsOn(queue.name()).contains(jobId), qPrintable(jobId));
    QVERIFY2(test::jobsOn(queue.name(), QStringLiteral("completed")).contains(jobId), qPrintable(jobId));
}

QTEST_MAIN(TestPrintingUtil)
#include "tst_printing_util.moc"
