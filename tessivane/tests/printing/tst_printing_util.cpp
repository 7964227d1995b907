#include "await_task.h"
#include "cups_pdf_queue.h"

#include <feature/print/print/print_preview_bloc.h>
#include <generated/l10n.h>
#include <printing/printing_util.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <pwd.h>
#include <unistd.h>

using namespace tessivane;
using namespace tessivane::print;
using tessivane::test::await;

namespace {

// A white page with a black bar whose place tells the page number.
QImage numberedPage(int page, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const int bar = width / 8;
    painter.fillRect(QRect(page * bar, 0, bar, height), Qt::black);
    return image;
}

// The page number a rendered page shows: where its black bar is (-1: none).
int pageNumberOf(const QImage &image)
{
    const int bar = image.width() / 8;
    const int y = image.height() / 2;
    for (int page = 0; page < 8; ++page) {
        const int x = page * bar + bar / 2;
        if (qGray(image.pixel(x, y)) < 100) {
            return page;
        }
    }
    return -1;
}

QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning() << program << arguments << process.readAllStandardError();
        return {};
    }
    return process.readAllStandardOutput();
}

struct PdfInfo
{
    int pages = 0;
    QList<QSizeF> sizes;
};

PdfInfo infoOf(const QString &path)
{
    PdfInfo info;
    const QString text = QString::fromUtf8(run(QStringLiteral("pdfinfo"),
                                               {QStringLiteral("-f"), QStringLiteral("1"),
                                                QStringLiteral("-l"), QStringLiteral("100"), path}));
    for (const QString &line : text.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Pages:"))) {
            info.pages = line.mid(6).trimmed().toInt();
        }
        static const QRegularExpression size(QStringLiteral("size:\\s+([0-9.]+) x ([0-9.]+) pts"));
        const QRegularExpressionMatch m = size.match(line);
        if (line.startsWith(QStringLiteral("Page")) && m.hasMatch()) {
            info.sizes.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
        }
    }
    return info;
}

// The pages of a PDF rendered at `dpi`.
QList<QImage> rendered(const QString &pdf, int dpi)
{
    QTemporaryDir dir;
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf,
         dir.filePath(QStringLiteral("p"))});
    QList<QImage> pages;
    QStringList files = QDir(dir.path()).entryList({QStringLiteral("p-*.png")}, QDir::Files,
                                                   QDir::Name);
    for (const QString &file : files) {
        pages.append(QImage(dir.filePath(file)));
    }
    return pages;
}

QString writeTemp(QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QUuid::createUuid().toString(QUuid::Id128) + ".pdf");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Records what reaches the print service instead of printing it.
struct ServiceRecorder
{
    QList<PrintingUtil::PdfJob> jobs;
    QStringList printers;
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
             .dialog = [this](PrintingUtil::PdfJob job) -> QCoro::Task<PrintingUtil::PrintOutcome> {
                 if (dialogAnswer) {
                     jobs.append(job);
                 }
                 co_return PrintingUtil::PrintOutcome{.status = dialogAnswer
                                                                    ? PrintingUtil::PrintOutcome::Status::HandedOver
                                                                    : PrintingUtil::PrintOutcome::Status::Cancelled};
             }});
    }
    ~ServiceRecorder() { PrintingUtil::setPrintService(previous); }
};

} // namespace

class TestPrintingUtil : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageSizesInPoints_data();
    void pageSizesInPoints();
    void pagesKeepTheirOrderAndATurnedPageIsCentred();
    void failuresSendNothing();
    void systemPrintSizesAndCopies();
    void queueResolutionGivesThePrintRaster_data();
    void queueResolutionGivesThePrintRaster();
    void cupsQueuePrintsEveryCopyAtItsSize();
    void printerNameIsNeverACommand();
    void theRealPrintDialogPrintsWhereItIsTold_data();
    void theRealPrintDialogPrintsWhereItIsTold();
    void aQueueThatDoesNotPrintIsReported_data();
    void aQueueThatDoesNotPrintIsReported();
    void aServerUnderAPrivateFolderPrints();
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
    const bool sent = await(PrintingUtil::directBatchPrint(QList<QImage>{numberedPage(1, 400, 300)},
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

void TestPrintingUtil::pagesKeepTheirOrderAndATurnedPageIsCentred()
{
    QList<QImage> pages;
    for (int p = 0; p < 6; ++p) {
        pages.append(numberedPage(p, 400, 400));
    }
    // A wide page on a square sheet: centred between white bands above and below.
    QImage wide(400, 100, QImage::Format_ARGB32);
    wide.fill(Qt::black);
    pages.append(wide);
    const auto pdf = await(PrintingUtil::buildPdf(pages, 100 * PrintingUtil::pointsPerMm,
                                                  100 * PrintingUtil::pointsPerMm));
    QVERIFY(pdf);
    QTemporaryDir dir;
    const QList<QImage> out = rendered(writeTemp(dir, *pdf), 72);
    QCOMPARE(out.size(), 7);
    for (int p = 0; p < 6; ++p) {
        QCOMPARE(pageNumberOf(out.at(p)), p);
    }
    const QImage &turned = out.at(6);
    const int x = turned.width() / 2;
    QVERIFY(qGray(turned.pixel(x, turned.height() / 2)) < 50);
    QVERIFY(qGray(turned.pixel(x, turned.height() / 8)) > 200);
    QVERIFY(qGray(turned.pixel(x, turned.height() * 7 / 8)) > 200);
    // The black band sits in the middle: as much white above as below.
    int top = 0;
    while (top < turned.height() && qGray(turned.pixel(x, top)) > 128) {
        ++top;
    }
    int bottom = 0;
    while (bottom < turned.height() && qGray(turned.pixel(x, turned.height() - 1 - bottom)) > 128) {
        ++bottom;
    }
    QVERIFY2(qAbs(top - bottom) <= 1, qPrintable(QStringLiteral("%1 / %2").arg(top).arg(bottom)));
}

void TestPrintingUtil::failuresSendNothing()
{
    ServiceRecorder service;
    // A page that cannot go into the PDF fails the whole print.
    QVERIFY(!await(PrintingUtil::directBatchPrint(QList<QImage>{numberedPage(0, 80, 80), QImage()},
                                                  SystemPrinter{.name = "LabelPDF"}, 40, 30)));
    QVERIFY(!await(PrintingUtil::directBatchPrint(QList<QByteArray>{QByteArray("not a png")},
                                                  SystemPrinter{.name = "LabelPDF"}, 40, 30)));
    QVERIFY(!await(PrintingUtil::driveBatchPrint(QList<QImage>{QImage()}, 40, 30)));
    QVERIFY(service.jobs.isEmpty());
    // A cancelled dialog is no print.
    service.dialogAnswer = false;
    QVERIFY(!await(PrintingUtil::driveBatchPrint(QList<QImage>{numberedPage(0, 80, 80)}, 40, 30)));
    QVERIFY(service.jobs.isEmpty());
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
        PrintingUtil::directBatchPrint(prepared, SystemPrinter{.name = "LabelPDF"}, 82, 30)).handedOver();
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
        QVERIFY(!await(PrintingUtil::directBatchPrint(QList<QImage>{numberedPage(0, 80, 60)},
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
        PrintingUtil::driveBatchPrint(QList<QImage>{numberedPage(2, 400, 300)}, 40, 30, title), result);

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

// A job CUPS takes but does not print is not a print handed over: a queue whose filter fails
// stops the job, a disabled queue keeps it, a queue that holds its jobs holds it, and a queue that
// rejects jobs refuses it. Each says so with CUPS's reason.
void TestPrintingUtil::aQueueThatDoesNotPrintIsReported_data()
{
    QTest::addColumn<test::FailingQueue::Kind>("kind");
    QTest::addColumn<PrintingUtil::PrintOutcome::Status>("status");
    QTest::addColumn<QString>("reason");
    QTest::newRow("filter fails") << test::FailingQueue::Kind::FilterFails
                                  << PrintingUtil::PrintOutcome::Status::Stopped << "Filter failed";
    QTest::newRow("queue disabled") << test::FailingQueue::Kind::Disabled
                                    << PrintingUtil::PrintOutcome::Status::Stopped
                                    << test::FailingQueue::reasonGiven();
    QTest::newRow("jobs held") << test::FailingQueue::Kind::Holds << PrintingUtil::PrintOutcome::Status::Held
                               << "hold";
    QTest::newRow("jobs rejected") << test::FailingQueue::Kind::Rejects
                                   << PrintingUtil::PrintOutcome::Status::NotSent << "not accepting";
}

void TestPrintingUtil::aQueueThatDoesNotPrintIsReported()
{
    if (!test::cupsServerRunning()) {
        QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
    }
    QFETCH(test::FailingQueue::Kind, kind);
    QFETCH(PrintingUtil::PrintOutcome::Status, status);
    QFETCH(QString, reason);
    const test::FailingQueue queue(kind);
    QVERIFY2(queue.error().isEmpty(), qPrintable(queue.error()));
    const PrintingUtil::PrintOutcome outcome = await(PrintingUtil::directBatchPrint(
        QList<QImage>{numberedPage(0, 80, 60)}, SystemPrinter{.name = queue.name()}, 40, 30,
        test::uniqueTitle(QStringLiteral("tessivane-failing-"))));
    QCOMPARE(outcome.status, status);
    QVERIFY2(outcome.reason.contains(reason), qPrintable(outcome.reason));
    // The user reads the queue and the reason, in either language.
    for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en")}) {
        S::load(intl::Locale(language));
        const std::optional<QString> text = PrintingUtil::outcomeText(outcome);
        QVERIFY(text);
        QVERIFY2(text->contains(outcome.reason), qPrintable(*text));
        QVERIFY(*text != S::current().print_handed_over(queue.name()));
    }
    S::load(intl::Locale(QStringLiteral("en")));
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
        QList<QImage>{numberedPage(3, 400, 300)}, SystemPrinter{.name = QStringLiteral("LabelPDF")}, 40, 30, title));
    QVERIFY2(outcome.handedOver(), qPrintable(outcome.reason));
    const QString pdf = test::waitForQueuePdf(title);
    QVERIFY2(!pdf.isEmpty(), "the queue wrote no PDF");
    const QList<QImage> pages = rendered(pdf, 72);
    QFile::remove(pdf);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pageNumberOf(pages.first()), 3);
}

QTEST_MAIN(TestPrintingUtil)
#include "tst_printing_util.moc"
