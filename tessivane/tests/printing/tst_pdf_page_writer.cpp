// The picture pages of a print job, read back by poppler: every pixel of a grey or colour page
// as it was given (drawn at the picture's own resolution), transparency on white, a job without
// pages still a document, and a device that stops taking bytes reported.

#include <printing/pdf_page_writer.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using namespace tessivane;

namespace {

constexpr int kScale = 4;

/// A page of `size` pixels at 72 dpi: one pixel a point.
QImage pattern(QSize size, QImage::Format format)
{
    QImage image(size, format);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Bars one and two pixels wide, a grey and a red patch: any dropped or doubled column,
    // any change of colour shows.
    for (int x = 4; x < size.width() - 4; x += 3) {
        painter.fillRect(QRect(x, 2, 1 + (x / 3) % 2, size.height() / 2), Qt::black);
    }
    painter.fillRect(QRect(2, size.height() * 3 / 4, size.width() / 3, 4), QColor(128, 128, 128));
    painter.fillRect(QRect(size.width() / 2, size.height() * 3 / 4, size.width() / 3, 4), QColor(220, 30, 30));
    painter.end();
    return image;
}

/// The pages drawn four device pixels a picture pixel.
QList<QImage> rendered(const QString &pdf)
{
    QTemporaryDir dir;
    QProcess tool;
    tool.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(72 * kScale), QStringLiteral("-png"),
                                            pdf, dir.filePath(QStringLiteral("p"))});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0) {
        return {};
    }
    QList<QImage> pages;
    for (const QString &file : QDir(dir.path()).entryList({QStringLiteral("p-*.png")}, QDir::Files, QDir::Name)) {
        pages.append(QImage(dir.filePath(file)).convertToFormat(QImage::Format_RGB32));
    }
    return pages;
}

/// Where the page `got`, drawn `kScale` pixels a picture pixel, differs from `expected` at the
/// centre of a picture pixel (a dropped, doubled or recoloured pixel differs by far more than
/// poppler's smoothing); empty when nowhere. `top` is the picture's first row on the page.
QString firstDifference(const QImage &got, const QImage &expected, int top = 0)
{
    if (got.width() != expected.width() * kScale) {
        return QStringLiteral("width %1, expected %2").arg(got.width()).arg(expected.width() * kScale);
    }
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = got.pixel(x * kScale + kScale / 2, (top + y) * kScale + kScale / 2);
            const QRgb b = expected.pixel(x, y);
            if (std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) > 40) {
                return QStringLiteral("(%1, %2): #%3, expected #%4").arg(x).arg(y)
                    .arg(a & 0xffffff, 6, 16, QLatin1Char('0')).arg(b & 0xffffff, 6, 16, QLatin1Char('0'));
            }
        }
    }
    return {};
}

} // namespace

class PdfPageWriterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pagesReadBackAsGiven_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("transparent");
        QTest::addRow("grey") << int(QImage::Format_Grayscale8) << false;
        QTest::addRow("colour") << int(QImage::Format_RGB32) << false;
        QTest::addRow("colour with transparency") << int(QImage::Format_ARGB32) << true;
    }

    void pagesReadBackAsGiven()
    {
        QFETCH(int, format);
        QFETCH(bool, transparent);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("job.pdf"));
        QImage first = pattern(QSize(120, 80), QImage::Format(format));
        if (transparent) {
            // Transparent where the pattern left white.
            for (int y = 0; y < first.height(); ++y) {
                for (int x = 0; x < first.width(); ++x) {
                    if (first.pixel(x, y) == qRgb(255, 255, 255)) {
                        first.setPixel(x, y, qRgba(0, 0, 0, 0));
                    }
                }
            }
        }
        // A second page of half the height: centred on the page, white above and below.
        const QImage second = pattern(QSize(120, 40), QImage::Format(format));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            PdfPageWriter writer(&file, QSizeF(120, 80), QStringLiteral("Tessivane 标签"));
            QVERIFY(writer.addPage(first));
            QVERIFY(writer.addPage(second));
            QVERIFY(writer.finish());
            QCOMPARE(writer.pageCount(), 2);
        }
        const QList<QImage> pages = rendered(path);
        QCOMPARE(pages.size(), 2);
        // Grey pages in grey, colour pages in colour, transparency on white.
        const auto asPrinted = [format](const QImage &page) {
            QImage seen = page.convertToFormat(QImage::Format_RGB32);
            if (format == QImage::Format_Grayscale8) {
                seen = seen.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
            }
            return seen;
        };
        QString difference = firstDifference(pages.at(0), asPrinted(pattern(QSize(120, 80), QImage::Format(format))));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        difference = firstDifference(pages.at(1), asPrinted(second), 20);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QImage blank(QSize(120, 20), QImage::Format_RGB32);
        blank.fill(Qt::white);
        QVERIFY(firstDifference(pages.at(1), blank, 0).isEmpty());
        QVERIFY(firstDifference(pages.at(1), blank, 60).isEmpty());
    }

    void aJobWithoutPagesIsOneEmptyPage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        PdfPageWriter writer(&file, QSizeF(50, 30), QStringLiteral("Tessivane"));
        QVERIFY(writer.finish());
        file.close();
        const QList<QImage> pages = rendered(path);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.first().size(), QSize(50, 30) * kScale);
    }

    void aDeviceThatStopsTakingBytesIsReported()
    {
        QBuffer closed;
        PdfPageWriter writer(&closed, QSizeF(50, 30), QStringLiteral("Tessivane"));
        QVERIFY(!writer.addPage(pattern(QSize(50, 30), QImage::Format_Grayscale8)));
        QVERIFY(!writer.finish());
    }
};

QTEST_MAIN(PdfPageWriterTest)
#include "tst_pdf_page_writer.moc"
