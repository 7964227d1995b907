// The picture pages of a print job, read back by poppler and checked by qpdf (poppler repairs a
// broken cross-reference table, qpdf does not): every pixel of a grey or colour page as it was
// given (drawn at the picture's own resolution), transparency on white, a page of at least one
// point, a job without pages or outgrowing the file's limit refused, a device that stops taking
// bytes reported, and a copy to the chosen file that replaces it only when whole.

#include <generated/l10n.h>
#include <printing/pdf_page_writer.h>
#include <small_disk.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <utility>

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

/// What `qpdf --check` finds wrong with the file; empty when nothing.
QString qpdfProblems(const QString &pdf)
{
    QProcess tool;
    tool.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    if (!tool.waitForFinished(120000)) {
        return QStringLiteral("qpdf did not finish");
    }
    // Exit 0 is a clean file, 3 a file qpdf had to repair or warn about, 2 a broken one.
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        return QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    }
    return {};
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
            QCOMPARE(writer.failure(), PdfPageWriter::Failure::None);
        }
        const QString problems = qpdfProblems(path);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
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

    // A blank page handed to a printer is paper wasted: a job without pages is refused.
    void aJobWithoutPagesIsRefused()
    {
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        PdfPageWriter writer(&buffer, QSizeF(50, 30), QStringLiteral("Tessivane"));
        QVERIFY(!writer.finish());
        QCOMPARE(writer.failure(), PdfPageWriter::Failure::NoPages);
        QCOMPARE(writer.errorString(), S::current().print_job_no_pages());
        QVERIFY(!buffer.data().contains("/Type /Page"));
    }

    // A page of no width or height is no page to a reader (and qpdf calls the box invalid):
    // a label too small for a whole point gets one point on that side.
    void aPageIsAtLeastOnePoint_data()
    {
        QTest::addColumn<QSizeF>("pagePt");
        QTest::addColumn<QSizeF>("expectedPt");
        QTest::addRow("a tenth of a millimetre") << QSizeF(0.28, 0.28) << QSizeF(1, 1);
        QTest::addRow("nothing at all") << QSizeF(0, 0) << QSizeF(1, 1);
        QTest::addRow("a thin strip") << QSizeF(0.5, 40) << QSizeF(1, 40);
        QTest::addRow("one point") << QSizeF(1, 1) << QSizeF(1, 1);
    }

    void aPageIsAtLeastOnePoint()
    {
        QFETCH(QSizeF, pagePt);
        QFETCH(QSizeF, expectedPt);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("small.pdf"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            PdfPageWriter writer(&file, pagePt, QStringLiteral("Tessivane"), pagePt);
            QVERIFY(writer.addPage(pattern(QSize(4, 4), QImage::Format_Grayscale8)));
            QVERIFY(writer.finish());
        }
        const QRegularExpressionMatch box =
            QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]")).match(QString::fromLatin1(contentOf(path)));
        QVERIFY(box.hasMatch());
        QCOMPARE(QSizeF(box.captured(1).toDouble(), box.captured(2).toDouble()), expectedPt);
        const QString problems = qpdfProblems(path);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        QCOMPARE(rendered(path).size(), 1);
    }

    // The cross-reference table gives every offset ten digits: a job that would write past its
    // limit is refused with a reason before a byte goes beyond it, whether a page or the end of
    // the file crosses it; a job just inside it is a sound file. The limit is made small here,
    // as the real one is ten gigabytes.
    void aJobOutgrowingTheFileLimitIsRefused_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<qint64>("slack");
        QTest::addColumn<bool>("fits");
        QTest::addRow("exactly the size of the file") << 3 << qint64(0) << true;
        QTest::addRow("a byte short of the file's end") << 3 << qint64(-1) << false;
        QTest::addRow("a page short") << 3 << qint64(-600) << false;
    }

    void aJobOutgrowingTheFileLimitIsRefused()
    {
        QFETCH(int, pages);
        QFETCH(qint64, slack);
        QFETCH(bool, fits);
        const auto write = [pages](QIODevice *device, qint64 limit) {
            PdfPageWriter writer(device, QSizeF(60, 40), QStringLiteral("Tessivane"));
            writer.setSizeLimit(limit);
            for (int i = 0; i < pages; ++i) {
                if (!writer.addPage(pattern(QSize(60, 40 - i), QImage::Format_Grayscale8))) {
                    return writer.failure();
                }
            }
            return writer.finish() ? PdfPageWriter::Failure::None : writer.failure();
        };
        QBuffer unbounded;
        QVERIFY(unbounded.open(QIODevice::WriteOnly));
        QCOMPARE(write(&unbounded, PdfPageWriter::maxFileSize), PdfPageWriter::Failure::None);
        const qint64 whole = unbounded.data().size();

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bounded.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const PdfPageWriter::Failure failure = write(&file, whole + slack);
        file.close();
        QVERIFY(QFileInfo(path).size() <= whole + slack);
        if (fits) {
            QCOMPARE(failure, PdfPageWriter::Failure::None);
            const QString problems = qpdfProblems(path);
            QVERIFY2(problems.isEmpty(), qPrintable(problems));
        } else {
            QCOMPARE(failure, PdfPageWriter::Failure::TooLarge);
        }
        PdfPageWriter refused(&unbounded, QSizeF(10, 10), QString());
        refused.setSizeLimit(4);
        QVERIFY(!refused.addPage(pattern(QSize(10, 10), QImage::Format_Grayscale8)));
        QCOMPARE(refused.errorString(), S::current().print_job_too_large());
    }

    // "Print to file" replaces the chosen file only with a whole copy: a copy that cannot be
    // read to its end, or that finds no space where it goes, leaves the file as it was, not cut
    // short, and leaves nothing else behind. A full disk is said as such, with the chosen file's
    // folder. The full disk is a small tmpfs of the test's own, where mounting is allowed.
    void aCopyReplacesTheFileOnlyWhenWhole_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<bool>("copied");
        QTest::addRow("a whole file") << QStringLiteral("job") << false << true;
        QTest::addRow("a file that is not there") << QStringLiteral("missing") << false << false;
        // Opens, then fails on the first read.
        QTest::addRow("a file that cannot be read") << QStringLiteral("/proc/self/mem") << false << false;
        QTest::addRow("a destination that runs out of space") << QStringLiteral("job") << true << false;
    }

    void aCopyReplacesTheFileOnlyWhenWhole()
    {
        QFETCH(QString, source);
        QFETCH(bool, fullDisk);
        QFETCH(bool, copied);
        QTemporaryDir dir;
        const test::SmallDisk disk;
        if (fullDisk && !disk.mounted()) {
            QSKIP("A tmpfs cannot be mounted here");
        }
        const QString folder = fullDisk ? disk.path() : dir.path();
        const QString job = dir.filePath(QStringLiteral("job"));
        // Three times what the small disk holds.
        const QByteArray jobBytes = QByteArray("%PDF-1.4 ") + QByteArray(3 << 20, 'x');
        const QByteArray before("what the user had here");
        const QString chosen = QDir(folder).filePath(QStringLiteral("chosen.pdf"));
        for (const auto &[path, bytes] : {std::pair{job, jobBytes}, std::pair{chosen, before}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        }
        const QString from = source.startsWith(u'/') ? source : dir.filePath(source);
        QString reason;
        QCOMPARE(PdfPageWriter::saveCopy(from, chosen, &reason), copied);
        QCOMPARE(contentOf(chosen), copied ? jobBytes : before);
        QCOMPARE(reason.isEmpty(), copied);
        if (fullDisk) {
            QCOMPARE(reason, S::current().no_space_left(QDir::toNativeSeparators(folder)));
        }
        // Nothing but the chosen file (and the job beside it) is left.
        QStringList left{QStringLiteral("chosen.pdf")};
        if (!fullDisk) {
            left << QStringLiteral("job");
        }
        QCOMPARE(QDir(folder).entryList(QDir::Files), left);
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
