// The page images of document printing: rendering compared with pdftoppm, the trim scan, the
// crop and split cuts compared with QImage::copy, and what every page keeps of its resolution.

#include "document_test_util.h"

#include <QPdfDocument>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

#include <feature/document/page_image_util.h>

using namespace tessivane;
using namespace tessivane::document;
using namespace document_test;

namespace {

/// The box of the pixels darker than mid-grey.
QRect inkBox(const QImage &image)
{
    QRect box;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *line = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x) {
            if (line[x] < 128) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

/// The CRC-32 of PNG chunks.
quint32 crc32Of(const char *data, int length)
{
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 0; i < length; ++i) {
        crc ^= quint8(data[i]);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

/// A PNG whose header claims `size` (its pixel data is a stub): the reader must refuse it
/// before it allocates anything.
QByteArray pngClaiming(QSize size)
{
    QByteArray png = encoded(filled(QSize(1, 1)));
    // IHDR: length at 8, type at 12, width at 16, height at 20, CRC at 29 (over type and data).
    const auto put = [&png](int at, quint32 value) {
        for (int i = 0; i < 4; ++i) {
            png[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
        }
    };
    put(16, quint32(size.width()));
    put(20, quint32(size.height()));
    put(29, crc32Of(png.constData() + 12, 17));
    return png;
}

QImage withInkAt(QSize size, const QList<QPoint> &points, QColor ink = Qt::black)
{
    QImage image = filled(size);
    for (const QPoint &p : points) {
        image.setPixelColor(p, ink);
    }
    return image;
}

/// Which page each result comes from and which part of it; an empty part is the whole page.
using Parts = QList<QPair<int, QRect>>;

} // namespace

class PageImageUtilTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pages of mixed sizes, an empty one and one with a dark dot render at three times their
    // size in points, on white, at the size and place pdftoppm gives at 216 dpi, marked 216 dpi.
    void pagesRenderAsPdftoppmDoes()
    {
        QTemporaryDir dir;
        // The dot: 2 mm square, 20 mm from the left and 10 mm from the top (1200 units per inch).
        const auto dot = [](QPainter &painter) {
            painter.fillRect(QRectF(20 / 25.4 * 1200, 10 / 25.4 * 1200, 2 / 25.4 * 1200, 2 / 25.4 * 1200),
                             Qt::black);
        };
        const QString path = writePdf(dir.filePath("mixed.pdf"),
                                      {{QSizeF(100, 50), dot},
                                       {QSizeF(50, 80), {}},
                                       {QSizeF(148, 105), dot},
                                       {QSizeF(33.3, 21.7), dot}});
        const QList<QByteArray> pages = PageImageUtil::renderPdf(path);
        QTemporaryDir peerDir;
        const QList<QImage> peer = pdftoppmPages(path, peerDir.path());
        QCOMPARE(pages.size(), 4);
        QCOMPARE(peer.size(), 4);

        QPdfDocument document;
        QCOMPARE(document.load(path), QPdfDocument::Error::None);
        for (int i = 0; i < pages.size(); ++i) {
            const QImage page = decoded(pages[i]);
            const QSizeF points = document.pagePointSize(i);
            QCOMPARE(page.size(), peer[i].size());
            QVERIFY(qAbs(page.width() - points.width() * 3) < 1);
            QVERIFY(qAbs(page.height() - points.height() * 3) < 1);
            QVERIFY(!page.hasAlphaChannel());
            QCOMPARE(page.text("dpi"), QStringLiteral("216"));
            QCOMPARE(page.dotsPerMeterX(), 8504);
            QCOMPARE(page.dotsPerMeterY(), 8504);
            const QRect ink = inkBox(page);
            const QRect peerInk = inkBox(peer[i]);
            if (i == 1) {
                QVERIFY(allWhite(page));
                continue;
            }
            // 2 mm at 216 dpi is 17 pixels; both renderers put the dot within a pixel.
            QVERIFY2(qAbs(ink.left() - peerInk.left()) <= 1 && qAbs(ink.top() - peerInk.top()) <= 1
                         && qAbs(ink.width() - peerInk.width()) <= 1
                         && qAbs(ink.height() - peerInk.height()) <= 1,
                     qPrintable(QStringLiteral("page %1: %2,%3 %4x%5 against %6,%7 %8x%9")
                                    .arg(i).arg(ink.left()).arg(ink.top()).arg(ink.width()).arg(ink.height())
                                    .arg(peerInk.left()).arg(peerInk.top()).arg(peerInk.width())
                                    .arg(peerInk.height())));
            QVERIFY(qAbs(ink.left() - 170) <= 1);
        }
    }

    void unreadablePdfsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTemporaryDir dir;
        QFile whole(writeTextPdf(dir.filePath("whole.pdf"), 3));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QTest::newRow("truncated") << bytes.left(bytes.size() / 3);
        QTest::newRow("not a PDF") << QByteArray("plain text, no PDF");
        QTest::newRow("empty") << QByteArray();
    }
    void unreadablePdfsAreRefused()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath("bad.pdf"), content);
        QVERIFY_THROWS_EXCEPTION(PageImageError, PageImageUtil::renderPdf(path));
        QVERIFY_THROWS_EXCEPTION(PageImageError, PageImageUtil::renderPdf(dir.filePath("missing.pdf")));
    }

    // Three times the size in points, a part of a pixel counting as a pixel; a page whose image
    // would pass 64 megapixels renders at the largest scale that stays within.
    void renderSizes_data()
    {
        QTest::addColumn<QSizeF>("points");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<double>("scale");
        QTest::newRow("A4") << QSizeF(595.276, 841.89) << QSize(1786, 2526) << 3.0;
        QTest::newRow("whole points") << QSizeF(200, 100) << QSize(600, 300) << 3.0;
        QTest::newRow("square past the limit") << QSizeF(4000, 4000) << QSize(8000, 8000) << 2.0;
        QTest::newRow("long strip past the limit") << QSizeF(14400, 1000) << QSize(30357, 2108) << 2.108185;
    }
    void renderSizes()
    {
        QFETCH(QSizeF, points);
        QFETCH(QSize, pixels);
        QFETCH(double, scale);
        const PageImageUtil::RenderSize size = PageImageUtil::renderSize(points);
        QCOMPARE(size.pixels, pixels);
        QVERIFY(qAbs(size.scale - scale) < 1e-5);
        QVERIFY(qint64(size.pixels.width()) * size.pixels.height() <= PageImageUtil::kMaxPagePixels);
    }

    // Sizes from a hostile file: anything but a finite positive size renders to nothing, and so
    // does a strip whose long side passes the side limit at the scale that fits the pixel limit;
    // a page of any other size within the limit, each side at least a pixel, never converting a
    // side that does not fit a whole number.
    void hostileRenderSizes_data()
    {
        QTest::addColumn<QSizeF>("points");
        QTest::addColumn<bool>("renders");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinite = std::numeric_limits<double>::infinity();
        QTest::newRow("MediaBox of 1e9 pt") << QSizeF(1e9, 1e9) << true;
        QTest::newRow("3e9 pt by 1 pt") << QSizeF(3e9, 1) << false;
        QTest::newRow("3e9 pt by a hair") << QSizeF(3e9, 1e-7) << false;
        QTest::newRow("10 pt by 1e9 pt (a turned 1e9 by 10)") << QSizeF(10, 1e9) << false;
        QTest::newRow("a side of 32,767 px") << QSizeF(32767 / 3.0, 10) << true;
        QTest::newRow("a side of 32,768 px") << QSizeF(32768 / 3.0, 10) << false;
        QTest::newRow("a hair by a hair") << QSizeF(1e-9, 1e-9) << true;
        QTest::newRow("largest double") << QSizeF(std::numeric_limits<double>::max(), 10) << false;
        QTest::newRow("not a number") << QSizeF(nan, 100) << false;
        QTest::newRow("infinite") << QSizeF(100, infinite) << false;
        QTest::newRow("negative") << QSizeF(-100, 100) << false;
        QTest::newRow("zero") << QSizeF(0, 100) << false;
    }
    void hostileRenderSizes()
    {
        QFETCH(QSizeF, points);
        QFETCH(bool, renders);
        const PageImageUtil::RenderSize size = PageImageUtil::renderSize(points);
        QCOMPARE(!size.pixels.isEmpty(), renders);
        if (renders) {
            QVERIFY(size.pixels.width() >= 1 && size.pixels.height() >= 1);
            QVERIFY(qint64(size.pixels.width()) * size.pixels.height() <= PageImageUtil::kMaxPagePixels);
            QVERIFY(std::max(size.pixels.width(), size.pixels.height()) <= PageImageUtil::kMaxPageSide);
            QVERIFY(size.scale > 0 && size.scale <= PageImageUtil::kRenderScale);
        }
    }

    // A page at the size limit renders, and decodes again for a cut.
    void aPageAtTheLimitRendersAndIsCut()
    {
        QTemporaryDir dir;
        const double millimetres = 4000 / 72.0 * 25.4;
        const QString path = writePdf(dir.filePath("poster.pdf"), {{QSizeF(millimetres, millimetres), {}}});
        const QList<QByteArray> pages = PageImageUtil::renderPdf(path);
        QCOMPARE(pages.size(), 1);
        const QSize size = PageImageUtil::sizeOf(pages.first());
        QVERIFY2(size.width() >= 7990 && size.height() >= 7990
                     && qint64(size.width()) * size.height() <= PageImageUtil::kMaxPagePixels,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        QCOMPARE(decoded(PageImageUtil::trimPages(pages).first()).size(), QSize(2, 2));
    }

    // The image reader keeps a memory limit: a picture that claims more is refused undecoded.
    void pictureBeyondTheReaderLimitIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(PageImageError, PageImageUtil::decode(pngClaiming(QSize(30000, 30000))));
        QVERIFY_THROWS_EXCEPTION(PageImageError, PageImageUtil::decode(QByteArray("not a picture")));
        QCOMPARE(PageImageUtil::decode(pngClaiming(QSize(1, 1))).size(), QSize(1, 1));
    }

    void trim_data()
    {
        QTest::addColumn<QImage>("page");
        QTest::addColumn<QRectF>("fractions");
        QTest::addColumn<QRect>("kept");
        const QSize size(100, 200);
        QTest::newRow("one pixel at (10, 20)")
            << withInkAt(size, {{10, 20}}) << QRectF(QPointF(0.09, 0.095), QPointF(0.12, 0.11))
            << QRect(9, 19, 3, 3);
        QTest::newRow("all white keeps the corner")
            << filled(size) << QRectF(QPointF(0, 0), QPointF(0.02, 0.01)) << QRect(0, 0, 2, 2);
        QTest::newRow("ink in row 0 and column 0 is not examined")
            << withInkAt(size, {{50, 0}, {0, 100}}) << QRectF(QPointF(0, 0), QPointF(0.02, 0.01))
            << QRect(0, 0, 2, 2);
        QTest::newRow("ink in the last two rows and columns is not examined")
            << withInkAt(size, {{50, 198}, {50, 199}, {98, 100}, {99, 100}})
            << QRectF(QPointF(0, 0), QPointF(0.02, 0.01)) << QRect(0, 0, 2, 2);
        QTest::newRow("the last examined row and column count")
            << withInkAt(size, {{97, 197}}) << QRectF(QPointF(0.96, 0.98), QPointF(0.99, 0.995))
            << QRect(96, 196, 3, 3);
        QTest::newRow("a box of two points")
            << withInkAt(size, {{5, 7}, {60, 150}}) << QRectF(QPointF(0.04, 0.03), QPointF(0.62, 0.76))
            << QRect(4, 6, 58, 146);
        QImage transparent = filled(size, Qt::white, QImage::Format_ARGB32);
        transparent.setPixelColor(30, 40, QColor(255, 255, 255, 0));
        QTest::newRow("a transparent pixel is ink")
            << transparent << QRectF(QPointF(0.29, 0.195), QPointF(0.32, 0.21)) << QRect(29, 39, 3, 3);
        QTest::newRow("a nearly white pixel is ink")
            << withInkAt(size, {{30, 40}}, QColor(255, 255, 254)) << QRectF(QPointF(0.29, 0.195), QPointF(0.32, 0.21))
            << QRect(29, 39, 3, 3);
    }
    void trim()
    {
        QFETCH(QImage, page);
        QFETCH(QRectF, fractions);
        QFETCH(QRect, kept);
        const QRectF got = PageImageUtil::trimFractions(page);
        QVERIFY2(qAbs(got.left() - fractions.left()) < 1e-9 && qAbs(got.top() - fractions.top()) < 1e-9
                     && qAbs(got.right() - fractions.right()) < 1e-9
                     && qAbs(got.bottom() - fractions.bottom()) < 1e-9,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(got.left()).arg(got.top()).arg(got.right()).arg(got.bottom())));
        const QList<QByteArray> trimmed = PageImageUtil::trimPages({encoded(page)});
        QCOMPARE(trimmed.size(), 1);
        const QImage result = decoded(trimmed.first());
        QCOMPARE(result.convertToFormat(QImage::Format_ARGB32),
                 page.copy(kept).convertToFormat(QImage::Format_ARGB32));
    }

    // Each cut keeps the page's resolution, whether the page was rendered here or came marked.
    void cutsKeepTheResolution()
    {
        QImage page = withInkAt(QSize(90, 60), {{30, 30}});
        PageImageUtil::markResolution(page, 216);
        const QByteArray bytes = PageImageUtil::encodePng(page);
        const QList<QList<QByteArray>> results{
            PageImageUtil::trimPages({bytes}),
            PageImageUtil::cropPages({bytes}, QRectF(0.1, 0.1, 0.5, 0.5), true, 0),
            PageImageUtil::splitPages({bytes}, 2, 3, true, 0),
        };
        for (const QList<QByteArray> &pages : results) {
            for (const QByteArray &cut : pages) {
                const QImage image = decoded(cut);
                QCOMPARE(image.text("dpi"), QStringLiteral("216"));
                QCOMPARE(image.dotsPerMeterX(), 8504);
            }
        }
    }

    // A picture of opaque greys is written grey; colour or transparency keeps the full form.
    // Either way the dots, resolution and texts come back as they went in.
    void encodedPicturesKeepTheirDots_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<bool>("grey");
        QImage page = withInkAt(QSize(90, 60), {{30, 30}});
        PageImageUtil::markResolution(page, 216);
        QTest::newRow("thresholded page") << page << true;
        QTest::newRow("grey in RGBA8888") << page.convertToFormat(QImage::Format_RGBA8888) << true;
        QImage coloured = page;
        coloured.setPixel(5, 5, qRgb(200, 10, 10));
        QTest::newRow("one coloured dot") << coloured << false;
        QImage seeThrough = page.convertToFormat(QImage::Format_ARGB32);
        seeThrough.setPixel(7, 7, qRgba(128, 128, 128, 100));
        QTest::newRow("one half-transparent grey dot") << seeThrough << false;
    }
    void encodedPicturesKeepTheirDots()
    {
        QFETCH(QImage, image);
        QFETCH(bool, grey);
        const QImage back = decoded(PageImageUtil::encodePng(image));
        QCOMPARE(back.format() == QImage::Format_Grayscale8, grey);
        QCOMPARE(back.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32));
        QCOMPARE(back.dotsPerMeterX(), image.dotsPerMeterX());
        QCOMPARE(back.text("dpi"), image.text("dpi"));
    }

    // Tiles are the pages' parts in order, row by row, left to right; pages left out of a split
    // come back as they were.
    void split_data()
    {
        QTest::addColumn<QList<QImage>>("pages");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("allPages");
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<Parts>("tiles");
        const QImage a = withInkAt(QSize(200, 100), {{10, 10}, {150, 80}}, Qt::red);
        const QImage b = withInkAt(QSize(200, 100), {{120, 20}, {20, 70}}, Qt::blue);
        const QImage c = withInkAt(QSize(90, 30), {{45, 15}}, Qt::green);
        QTest::newRow("2 x 2 over two pages")
            << QList<QImage>{a, b} << 2 << 2 << true << 0
            << Parts{{0, {0, 0, 100, 50}}, {0, {100, 0, 100, 50}}, {0, {0, 50, 100, 50}},
                                        {0, {100, 50, 100, 50}}, {1, {0, 0, 100, 50}}, {1, {100, 0, 100, 50}},
                                        {1, {0, 50, 100, 50}}, {1, {100, 50, 100, 50}}};
        QTest::newRow("1 x 3 on page 2 of 3 only")
            << QList<QImage>{a, c, b} << 1 << 3 << false << 1
            << Parts{{0, {}}, {1, {0, 0, 30, 30}}, {1, {30, 0, 30, 30}}, {1, {60, 0, 30, 30}},
                                        {2, {}}};
        QTest::newRow("1 x 1 gives the pages again")
            << QList<QImage>{a, b} << 1 << 1 << true << 0
            << Parts{{0, {0, 0, 200, 100}}, {1, {0, 0, 200, 100}}};
        // 101 / 2 rounds to 51: the second tile starts one pixel early rather than reach past.
        QTest::newRow("uneven width stays inside")
            << QList<QImage>{withInkAt(QSize(101, 40), {{100, 20}})} << 1 << 2 << true << 0
            << Parts{{0, {0, 0, 51, 40}}, {0, {50, 0, 51, 40}}};
    }
    void split()
    {
        QFETCH(QList<QImage>, pages);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(bool, allPages);
        QFETCH(int, pageIndex);
        QFETCH(Parts, tiles);
        QList<QByteArray> bytes;
        for (const QImage &page : pages) {
            bytes.append(encoded(page));
        }
        const QList<QByteArray> result = PageImageUtil::splitPages(bytes, rows, columns, allPages, pageIndex);
        compareParts(result, bytes, pages, tiles);
    }

    // The crop rectangle is in fractions of each page; pages left out come back with the same
    // pixels.
    void crop_data()
    {
        QTest::addColumn<QList<QImage>>("pages");
        QTest::addColumn<QRectF>("fractions");
        QTest::addColumn<bool>("allPages");
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<Parts>("parts");
        const QImage a = withInkAt(QSize(200, 100), {{10, 10}, {150, 80}}, Qt::red);
        const QImage b = withInkAt(QSize(60, 120), {{20, 70}}, Qt::blue);
        const QRectF middle(QPointF(0.1, 0.1), QPointF(0.9, 0.9));
        QTest::newRow("the first frame cuts every page to its middle")
            << QList<QImage>{a, b} << middle << true << 0
            << Parts{{0, {20, 10, 160, 80}}, {1, {6, 12, 48, 96}}};
        QTest::newRow("only the page shown")
            << QList<QImage>{a, b, a} << QRectF(QPointF(0.5, 0), QPointF(1, 0.5)) << false << 1
            << Parts{{0, {0, 0, 200, 100}}, {1, {30, 0, 30, 60}}, {2, {0, 0, 200, 100}}};
        QTest::newRow("thirds round to whole pixels")
            << QList<QImage>{a} << QRectF(QPointF(1.0 / 3, 0.25), QPointF(2.0 / 3, 0.75)) << true << 0
            << Parts{{0, {67, 25, 67, 50}}};
    }
    void crop()
    {
        QFETCH(QList<QImage>, pages);
        QFETCH(QRectF, fractions);
        QFETCH(bool, allPages);
        QFETCH(int, pageIndex);
        QFETCH(Parts, parts);
        QList<QByteArray> bytes;
        for (const QImage &page : pages) {
            bytes.append(encoded(page));
        }
        compareParts(PageImageUtil::cropPages(bytes, fractions, allPages, pageIndex), bytes, pages, parts);
    }

private:
    /// Each result is the part of its page (an empty part: the page's own bytes).
    static void compareParts(const QList<QByteArray> &result,
                             const QList<QByteArray> &bytes,
                             const QList<QImage> &pages,
                             const Parts &parts)
    {
        QCOMPARE(result.size(), parts.size());
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const auto &[page, part] = parts[i];
            if (part.isEmpty()) {
                QCOMPARE(result[i], bytes[page]);
                continue;
            }
            QCOMPARE(decoded(result[i]).convertToFormat(QImage::Format_RGB32),
                     pages[page].copy(part).convertToFormat(QImage::Format_RGB32));
        }
    }
};

QTEST_MAIN(PageImageUtilTest)
#include "tst_page_image_util.moc"
