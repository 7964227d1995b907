#include "await_task.h"
#include "cups_pdf_queue.h"

#include <feature/print/print/print_preview_bloc.h>
#include <generated/l10n.h>
#include <printing/printing_util.h>

#include <QCheckBox>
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

// A page of the dialog's tests: its number as a bar (pageNumberOf) under a red band, which
// shows whether it printed in colour.
QImage colouredPage(int page)
{
    QImage image = numberedPage(page, 400, 300);
    QPainter(&image).fillRect(QRect(0, 0, 400, 40), Qt::red);
    return image;
}

bool printedInColour(const QImage &page)
{
    const QColor band = page.pixelColor(page.width() / 2, page.height() * 20 / 300);
    return band.red() - band.green() > 80;
}

// Sets the dialog's choices as a person would: `range` is "" (all) or "2-4" (from, to; the
// dialog's field of page lists refuses every text in Qt 6.4); `pageSet` "", "odd" or "even";
// `sides` "", "long" or "short".
// False when the dialog lacks one of them, or does not offer it for the printer chosen.
bool chooseInDialog(QPrintDialog *dialog, int copies, bool collate, const QString &range,
                    const QString &pageSet, bool reverse, bool grey, const QString &sides)
{
    const auto child = [dialog]<typename Widget>(const char *name, Widget *) {
        auto *widget = dialog->findChild<Widget *>(QLatin1String(name));
        return widget != nullptr && widget->isEnabled() ? widget : nullptr;
    };
    auto *copiesBox = child("copies", static_cast<QSpinBox *>(nullptr));
    auto *collateBox = child("collate", static_cast<QCheckBox *>(nullptr));
    auto *reverseBox = child("reverse", static_cast<QCheckBox *>(nullptr));
    if (copiesBox == nullptr || collateBox == nullptr || reverseBox == nullptr) {
        return false;
    }
    copiesBox->setValue(copies);
    collateBox->setChecked(collate);
    reverseBox->setChecked(reverse);
    if (!range.isEmpty()) {
        auto *fromTo = child("printRange", static_cast<QRadioButton *>(nullptr));
        if (fromTo == nullptr) {
            return false;
        }
        fromTo->setChecked(true);
        dialog->findChild<QSpinBox *>(QStringLiteral("from"))->setValue(range.section(u'-', 0, 0).toInt());
        dialog->findChild<QSpinBox *>(QStringLiteral("to"))->setValue(range.section(u'-', 1, 1).toInt());
    }
    if (!pageSet.isEmpty()) {
        auto *set = child("pageSetCombo", static_cast<QComboBox *>(nullptr));
        if (set == nullptr) {
            return false;
        }
        set->setCurrentIndex(pageSet == QStringLiteral("odd") ? 1 : 2);
    }
    if (grey) {
        auto *greyButton = child("grayscale", static_cast<QRadioButton *>(nullptr));
        if (greyButton == nullptr) {
            return false;
        }
        greyButton->setChecked(true);
    }
    if (!sides.isEmpty()) {
        auto *both = child(sides == QStringLiteral("long") ? "duplexLong" : "duplexShort",
                           static_cast<QRadioButton *>(nullptr));
        if (both == nullptr) {
            return false;
        }
        both->setChecked(true);
    }
    return true;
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
QList<QImage> rendered(const QString &pdf, double dpi)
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
    void aLabelsDotsStayWholeWhenTheDriverRasterisesIt_data();
    void aLabelsDotsStayWholeWhenTheDriverRasterisesIt();
    void failuresSendNothing();
    void systemPrintSizesAndCopies();
    void queueResolutionGivesThePrintRaster_data();
    void queueResolutionGivesThePrintRaster();
    void cupsQueuePrintsEveryCopyAtItsSize();
    void printerNameIsNeverACommand();
    void theRealPrintDialogPrintsWhereItIsTold_data();
    void theRealPrintDialogPrintsWhereItIsTold();
    void theDialogsChoicesTakeEffect_data();
    void theDialogsChoicesTakeEffect();
    void chosenPagesFollowTheChoices_data();
    void chosenPagesFollowTheChoices();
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

void TestPrintingUtil::aLabelsDotsStayWholeWhenTheDriverRasterisesIt_data()
{
    QTest::addColumn<double>("widthMm");
    QTest::addColumn<double>("heightMm");
    QTest::addColumn<double>("dpi");
    // Qt's whole-point page box is smaller than the label (40 x 30 mm: 113 x 85 pt), larger
    // (50 x 20 mm: 142 x 57 pt), or a mix; at a 203-dpi driver's dots and at the page's own 16
    // pixels a millimetre. Past about 125 mm a 203-dpi driver, a tenth of a percent coarser than
    // 8 dots a millimetre, slips a dot wherever the page is put.
    const QSizeF sizes[] = {{40, 30}, {50, 20}, {104, 60}};
    for (const QSizeF size : sizes) {
        for (const double dpi : {203.0, 406.4}) {
            QTest::addRow("%g x %g mm at %g dpi", size.width(), size.height(), dpi) << size.width() << size.height() << dpi;
        }
    }
}

void TestPrintingUtil::aLabelsDotsStayWholeWhenTheDriverRasterisesIt()
{
    QFETCH(double, widthMm);
    QFETCH(double, heightMm);
    QFETCH(double, dpi);
    // A page of 8 dots a millimetre, 2 pixels a dot, dark and light dots in turn.
    const int pxPerDot = 2;
    const int dotsAcross = int(widthMm * 8);
    const int dotsDown = int(heightMm * 8);
    QImage page(dotsAcross * pxPerDot, dotsDown * pxPerDot, QImage::Format_Grayscale8);
    for (int y = 0; y < page.height(); ++y) {
        uchar *line = page.scanLine(y);
        for (int x = 0; x < page.width(); ++x) {
            line[x] = (x / pxPerDot + y / pxPerDot) % 2 ? 0 : 255;
        }
    }
    const auto pdf = await(PrintingUtil::buildPdf({page}, widthMm * PrintingUtil::pointsPerMm,
                                                  heightMm * PrintingUtil::pointsPerMm));
    QVERIFY(pdf);
    QTemporaryDir dir;
    const QList<QImage> out = rendered(writeTemp(dir, *pdf), dpi);
    QCOMPARE(out.size(), 1);
    const QImage drawn = out.first().convertToFormat(QImage::Format_Grayscale8);
    // Every pixel of the page box is the dot under it, black or white: none shifted, slipped or
    // smoothed into grey.
    const double pxPerDotDrawn = dpi / 25.4 / 8;
    const int width = std::min(drawn.width(), int(dotsAcross * pxPerDotDrawn + 1e-6));
    const int height = std::min(drawn.height(), int(dotsDown * pxPerDotDrawn + 1e-6));
    QVERIFY(width > dotsAcross / 2 && height > dotsDown / 2);
    for (int y = 0; y < height; ++y) {
        const uchar *line = drawn.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const int dot = int(x / pxPerDotDrawn + 1e-6) + int(y / pxPerDotDrawn + 1e-6);
            if (line[x] != (dot % 2 ? 0 : 255)) {
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3").arg(x).arg(y).arg(line[x])));
            }
        }
    }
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

// Every choice the system print dialog offers reaches the print: the pages of the range (odd or
// even ones, last first), the copies collated or not, grey, both sides. The queue makes the
// copies (its page log counts them: pages times copies) and the sides; a file gets the copies
// written out. The printer's properties are not offered: the page is the label's.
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
    // The queue makes copies that are not collated itself: cups-pdf writes one of them.
    QTest::newRow("2 copies not collated") << "LabelPDF" << 2 << false << "" << "" << false << false << ""
                                           << QList<int>() << 10 << "";
    QTest::newRow("pages 2 to 4") << "LabelPDF" << 1 << true << "2-4" << "" << false << false << ""
                                  << QList<int>{1, 2, 3} << 3 << "";
    QTest::newRow("pages 2 to 4, last first") << "LabelPDF" << 1 << true << "2-4" << "" << true << false << ""
                                              << QList<int>{3, 2, 1} << 3 << "";
    QTest::newRow("odd pages of 2 to 5") << "LabelPDF" << 1 << true << "2-5" << "odd" << false << false << ""
                                         << QList<int>{2, 4} << 2 << "";
    QTest::newRow("even pages") << "LabelPDF" << 1 << true << "" << "even" << false << false << ""
                                << QList<int>{1, 3} << 2 << "";
    QTest::newRow("grey") << "LabelPDF" << 1 << true << "" << "" << false << true << "" << all << 5 << "";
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
    QCoro::Task<> printing = test::keepOutcome(PrintingUtil::driveBatchPrint(pages, 40, 30, title), result);

    QPrintDialog *dialog = test::waitForPrintDialog();
    QVERIFY(dialog != nullptr);
    QTRY_VERIFY(!dialog->findChild<QWidget *>(QStringLiteral("properties"))->isVisibleTo(dialog));
    if (output == QStringLiteral("file")) {
        QVERIFY(test::chooseFileIn(dialog, file));
    } else {
        QVERIFY(test::choosePrinterIn(dialog, duplex ? duplex->name() : output));
    }
    QVERIFY(chooseInDialog(dialog, copies, collate, range, pageSet, reverse, grey, sides));
    // Qt offers the colour choice only when CUPS answered its question about the queue's colour
    // modes; a server too busy to answer in time leaves the colour to the queue's own setting.
    const auto *colourButton = dialog->findChild<QRadioButton *>(QStringLiteral("color"));
    const bool colourOffered = colourButton != nullptr && colourButton->isEnabled();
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
        if (grey || colourOffered) {
            QCOMPARE(printedInColour(page), !grey);
        }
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

// The pages a choice prints, for the cases the dialog cannot show: numbers beyond the job, a
// range from an even page with odd pages, copies laid out for a file.
void TestPrintingUtil::chosenPagesFollowTheChoices_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<int>("pageSet");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QList<qsizetype>>("once");
    QTest::addColumn<QList<qsizetype>>("withCopies");
    using Set = PrintingUtil::DialogChoices::PageSet;
    QTest::newRow("all") << "" << int(Set::All) << false << 1 << true << QList<qsizetype>{0, 1, 2, 3, 4}
                         << QList<qsizetype>{0, 1, 2, 3, 4};
    QTest::newRow("beyond the job") << "4-9" << int(Set::All) << false << 2 << true << QList<qsizetype>{3, 4}
                                    << QList<qsizetype>{3, 4, 3, 4};
    QTest::newRow("wholly beyond") << "7-9" << int(Set::All) << false << 3 << true << QList<qsizetype>{}
                                   << QList<qsizetype>{};
    QTest::newRow("odd numbers of 2-5, last first") << "2-5" << int(Set::Odd) << true << 2 << false
                                                    << QList<qsizetype>{4, 2} << QList<qsizetype>{4, 4, 2, 2};
    QTest::newRow("even numbers") << "" << int(Set::Even) << false << 1 << true << QList<qsizetype>{1, 3}
                                  << QList<qsizetype>{1, 3};
}

void TestPrintingUtil::chosenPagesFollowTheChoices()
{
    QFETCH(QString, range);
    QFETCH(int, pageSet);
    QFETCH(bool, reverse);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(QList<qsizetype>, once);
    QFETCH(QList<qsizetype>, withCopies);
    PrintingUtil::DialogChoices choices;
    if (!range.isEmpty()) {
        choices.range.addRange(range.section(u'-', 0, 0).toInt(), range.section(u'-', 1, 1).toInt());
    }
    choices.pageSet = PrintingUtil::DialogChoices::PageSet(pageSet);
    choices.reverse = reverse;
    choices.copies = copies;
    choices.collate = collate;
    QCOMPARE(PrintingUtil::chosenPages(choices, 5), once);
    QCOMPARE(PrintingUtil::pagesWithCopies(choices, 5), withCopies);
}

// A job CUPS takes but does not print is not a print handed over: a queue whose filter fails
// stops the job, a disabled queue keeps it, a queue that holds its jobs holds it, a queue that
// rejects jobs refuses it (with the reason its owner gave), and a queue that is not there takes
// nothing. Each says so with CUPS's reason, never with the path of the program that asked.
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
                                   << PrintingUtil::PrintOutcome::Status::NotSent
                                   << "is not accepting jobs (" + test::FailingQueue::reasonGiven() + ")";
    QTest::newRow("no such queue") << test::FailingQueue::Kind::Missing
                                   << PrintingUtil::PrintOutcome::Status::NotSent << "does not exist";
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
    QVERIFY2(!outcome.reason.contains(QStringLiteral("lp:")) && !outcome.reason.startsWith(u'/')
                 && !outcome.reason.startsWith(QStringLiteral("Error")),
             qPrintable(outcome.reason));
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
