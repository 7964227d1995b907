#include "await_task.h"
#include "printed_pages.h"

#include <printing/pdf_job.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace tessivane;
using namespace tessivane::test;

namespace {

QStringList printFiles()
{
    return QDir::temp().entryList({QStringLiteral("tessivane-print-*")}, QDir::Files);
}

} // namespace

class PdfJobTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The print files go to a temporary folder of this test's own: tests running beside it
        // make and remove print files in the shared one.
        m_temp = std::make_unique<QTemporaryDir>();
        qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
    }
    void pagesKeepTheirOrderAndATurnedPageIsCentred();
    void aLabelsDotsStayWholeWhenTheDriverRasterisesIt_data();
    void aLabelsDotsStayWholeWhenTheDriverRasterisesIt();
    void theChosenPagesAreWrittenAsChosen_data();
    void theChosenPagesAreWrittenAsChosen();
    void aStreamThatFailsOrIsCancelledGivesNoJob_data();
    void aStreamThatFailsOrIsCancelledGivesNoJob();

private:
    std::unique_ptr<QTemporaryDir> m_temp;
};

void PdfJobTest::pagesKeepTheirOrderAndATurnedPageIsCentred()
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

void PdfJobTest::aLabelsDotsStayWholeWhenTheDriverRasterisesIt_data()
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

void PdfJobTest::aLabelsDotsStayWholeWhenTheDriverRasterisesIt()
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

// The pages of a job with its copies, as the dialog chose them: in the order given, an index
// given twice written twice, an index of a later copy the same page again; grey when asked of a
// stream in colour. Each page is made as it is written, and the count goes up to the pages written.
void PdfJobTest::theChosenPagesAreWrittenAsChosen_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<QList<qsizetype>>("chosen");
    QTest::addColumn<bool>("grey");
    QTest::addColumn<QList<int>>("printed");
    QTest::newRow("all, 2 copies") << 2 << QList<qsizetype>() << false << QList<int>{0, 1, 2, 0, 1, 2};
    QTest::newRow("last first") << 1 << QList<qsizetype>{2, 1, 0} << false << QList<int>{2, 1, 0};
    QTest::newRow("copies not collated") << 1 << QList<qsizetype>{0, 0, 2, 2} << false << QList<int>{0, 0, 2, 2};
    QTest::newRow("pages of the second copy") << 2 << QList<qsizetype>{4, 5} << false << QList<int>{1, 2};
    QTest::newRow("grey") << 1 << QList<qsizetype>{1} << true << QList<int>{1};
}

void PdfJobTest::theChosenPagesAreWrittenAsChosen()
{
    QFETCH(int, copies);
    QFETCH(QList<qsizetype>, chosen);
    QFETCH(bool, grey);
    QFETCH(QList<int>, printed);
    auto made = std::make_shared<int>(0);
    PrintingUtil::PageStream pages = countedPages(3, made);
    pages.copies = copies;
    if (!chosen.isEmpty()) {
        pages = pages.chosen(chosen, grey);
    }
    QList<int> progress;
    int total = 0;
    pages.progress = [&](int done, int of) {
        progress.append(done);
        total = of;
    };
    const PrintingUtil::PdfWriting written = await(PrintingUtil::writePdfJob(pages, 40, 30, QStringLiteral("t")));
    QVERIFY(written.job);
    QCOMPARE(written.job->pageCount, printed.size());
    QCOMPARE(*made, printed.size());
    QCOMPARE(progress.size(), printed.size());
    QCOMPARE(progress.last(), printed.size());
    QCOMPARE(total, printed.size());
    QCOMPARE(pageNumbersIn(written.job->path()), printed);
    for (const QImage &page : rendered(written.job->path(), 72)) {
        QCOMPARE(printedInColour(page), !grey);
    }
}

// A job that cannot be written whole is no job, and leaves no print file behind: a page without
// a size, a page that has no image or throws (the pages after it are not made), a stream
// cancelled part way (told as cancelled).
void PdfJobTest::aStreamThatFailsOrIsCancelledGivesNoJob_data()
{
    QTest::addColumn<double>("widthMm");
    QTest::addColumn<int>("cancelAfter");
    QTest::addColumn<int>("broken");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<int>("made");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("no width") << 0.0 << -1 << -1 << false << 0 << false;
    QTest::newRow("a page without an image") << 40.0 << -1 << 1 << false << 2 << false;
    QTest::newRow("a page that throws") << 40.0 << -1 << 1 << true << 2 << false;
    QTest::newRow("cancelled after 2 pages") << 40.0 << 2 << -1 << false << 2 << true;
}

void PdfJobTest::aStreamThatFailsOrIsCancelledGivesNoJob()
{
    QFETCH(double, widthMm);
    QFETCH(int, cancelAfter);
    QFETCH(int, broken);
    QFETCH(bool, throws);
    QFETCH(int, made);
    QFETCH(bool, cancelled);
    auto count = std::make_shared<int>(0);
    const PrintingUtil::PdfWriting written =
        await(PrintingUtil::writePdfJob(countedPages(5, count, broken, throws, cancelAfter), widthMm, 30, QString()));
    QVERIFY(!written.job);
    QCOMPARE(written.cancelled, cancelled);
    QCOMPARE(*count, made);
    QVERIFY(printFiles().isEmpty());
}

QTEST_MAIN(PdfJobTest)
#include "tst_pdf_job.moc"
