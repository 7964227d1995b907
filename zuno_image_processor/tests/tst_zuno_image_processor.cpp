/*
 * Tests the image-processing functions in P, which work on row-major RGBA byte arrays with four
 * bytes per pixel and on QImage pictures. The anonymous-namespace helpers build and read those
 * arrays: pixels and greyPixels make inputs, red reads one channel back, and
 * referenceErrorDiffusion is the oracle that error diffusion must match byte for byte. Each slot
 * ending in _data fills a table of named rows, and Qt Test runs the slot of the same name once per
 * row, reading the row's columns with QFETCH. The slots cover grey and threshold conversions,
 * error diffusion, size checks, alpha handling, one-pass and storage-reusing byte export,
 * rotation, scaling on any thread, and loading from disk.
 */
#include <zuno_image_processor/zuno_image_processor.h>

#include <QPainter>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

using namespace zuno::image;
namespace P = zuno::image::ZUNOImageProcessor;

namespace {

// Appends each pixel's four bytes in the order given, so {255, 0, 0, 255} becomes one opaque red
// RGBA pixel; an empty list gives an empty array.
QByteArray pixels(std::initializer_list<std::array<uchar, 4>> list)
{
    QByteArray bytes;
    for (const auto &p : list) {
        for (uchar c : p) {
            bytes.append(char(c));
        }
    }
    return bytes;
}

// Builds opaque grey pixels: each value fills red, green and blue and alpha is 255, so {60} gives
// the bytes 60, 60, 60, 255.
QByteArray greyPixels(const QList<int> &reds)
{
    QByteArray bytes;
    for (int r : reds) {
        bytes.append(char(r)).append(char(r)).append(char(r)).append(char(255));
    }
    return bytes;
}

int red(const QByteArray &rgba, int width, int x, int y)
{
    // The cast to uchar matters because char may be signed: a stored 200 would otherwise read as
    // -56.
    return uchar(rgba[(y * width + x) * 4]);
}

// Floyd-Steinberg exactly as written down: each neighbour's red, green and blue updated in
// place in the order right, below-left, below-right, below.
void referenceErrorDiffusion(QByteArray &rgba, int width, int height)
{
    // Points at the first byte of pixel (x, y), counting rows of width pixels with four bytes
    // each.
    auto at = [&](int x, int y) { return reinterpret_cast<uchar *>(rgba.data()) + (y * width + x) * 4; };
    auto spread = [&](int x, int y, int error, int weight) {
        // Shares aimed past the left, right or bottom edge are dropped. No check for y < 0 is
        // needed because shares only go to the same row or the row below.
        if (x < 0 || x >= width || y >= height) {
            return;
        }
        uchar *p = at(x, y);
        // Integer division truncates toward zero, so a negative error of -55 with weight 7 adds
        // -24 and not -25. Red, green and blue are all set from the updated red, so only red
        // carries the state.
        p[0] = p[1] = p[2] = uchar(std::clamp(p[0] + error * weight / 16, 0, 255));
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uchar *p = at(x, y);
            const int v = p[0];
            // Threshold 128: a value of 128 turns white and 127 turns black.
            const int next = v >= 128 ? 255 : 0;
            p[0] = p[1] = p[2] = uchar(next);
            // Error is what quantising lost. For v = 200 it is 200 - 255 = -55, and for v = 100 it
            // is +100.
            const int error = v >= 128 ? v - 255 : v;
            spread(x + 1, y, error, 7);
            spread(x - 1, y + 1, error, 3);
            spread(x + 1, y + 1, error, 1);
            spread(x, y + 1, error, 5);
        }
    }
}

} // namespace

class ZUNOImageProcessorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void grayscale_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        // The expected greys fit weights of 0.299, 0.587 and 0.114 with the fraction dropped:
        // 0.299 × 255 = 76.2 reads as 76, and 0.587 × 255 = 149.7 reads as 149.
        QTest::newRow("red") << pixels({{255, 0, 0, 255}}) << pixels({{76, 76, 76, 255}});
        QTest::newRow("green") << pixels({{0, 255, 0, 255}}) << pixels({{149, 149, 149, 255}});
        QTest::newRow("blue") << pixels({{0, 0, 255, 255}}) << pixels({{29, 29, 29, 255}});
        QTest::newRow("white keeps alpha")
            << pixels({{255, 255, 255, 7}}) << pixels({{255, 255, 255, 7}});
        QTest::newRow("truncates") << pixels({{1, 1, 1, 0}}) << pixels({{1, 1, 1, 0}});
        // The weighted sum for 10, 20, 30 is 2.99 + 11.74 + 3.42 = 18.15, giving 18. For 200, 100,
        // 50 it is 59.8 + 58.7 + 5.7 = 124.2, giving 124. Each alpha is kept unchanged.
        QTest::newRow("two pixels")
            << pixels({{10, 20, 30, 1}, {200, 100, 50, 2}})
            << pixels({{18, 18, 18, 1}, {124, 124, 124, 2}});
    }
    void grayscale()
    {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        QCOMPARE(P::convertToGrayscale(in), out);
    }

    void binary_data()
    {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        // Only red is compared with the threshold: red 128 turns white even with green and blue at
        // 0, and red 127 turns black despite green and blue at 255.
        QTest::newRow("128 is white, 127 black, alpha kept")
            << 128 << pixels({{128, 0, 0, 9}, {127, 255, 255, 200}})
            << pixels({{255, 255, 255, 9}, {0, 0, 0, 200}});
        QTest::newRow("user threshold 200")
            << 200 << pixels({{199, 0, 0, 255}, {200, 0, 0, 255}})
            << pixels({{0, 0, 0, 255}, {255, 255, 255, 255}});
    }
    void binary()
    {
        QFETCH(int, threshold);
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        // Width 2 and height 1 match the two pixels in every row, so the array is exactly the size
        // needed.
        QCOMPARE(P::convertGrayToBinary(in, 2, 1, threshold), out);
    }

    // A 3 x 2 fixture around the pixel (1, 0): every neighbour but the one under test starts
    // where the spread error brings it to exactly black or white, so it passes on nothing; the
    // neighbour under test starts one side or the other of the threshold by exactly the expected
    // delta, so a delta off by one (rounding, flooring a negative error) flips its colour.
    void errorDiffusionDeltas_data()
    {
        QTest::addColumn<int>("centre");
        QTest::addColumn<int>("targetX");
        QTest::addColumn<int>("targetY");
        QTest::addColumn<QList<int>>("deltas"); // right, below-left, below-right, below
        // These are the truncated shares of an error of 100: 700/16 = 43, 300/16 = 18, 100/16 = 6
        // and 500/16 = 31.
        const QList<int> darkDeltas{43, 18, 6, 31};
        // These are the truncated shares of 200 - 255 = -55: -385/16 = -24, -165/16 = -10, -55/16
        // = -3 and -275/16 = -17.
        const QList<int> lightDeltas{-24, -10, -3, -17};
        const QList<QPair<int, int>> targets{{2, 0}, {0, 1}, {2, 1}, {1, 1}};
        const char *names[] = {"right", "below-left", "below-right", "below"};
        for (int i = 0; i < 4; ++i) {
            QTest::addRow("red 100, %s", names[i])
                << 100 << targets[i].first << targets[i].second << darkDeltas;
            QTest::addRow("red 200, %s", names[i])
                << 200 << targets[i].first << targets[i].second << lightDeltas;
        }
    }
    void errorDiffusionDeltas()
    {
        QFETCH(int, centre);
        QFETCH(int, targetX);
        QFETCH(int, targetY);
        QFETCH(QList<int>, deltas);
        const QList<QPair<int, int>> positions{{2, 0}, {0, 1}, {2, 1}, {1, 1}};
        // Each row is run twice. With the target starting at 128 - delta it must end white, and
        // with 127 - delta it must end black, which pins the delta exactly.
        for (int startBelowThreshold = 0; startBelowThreshold < 2; ++startBelowThreshold) {
            // Pixel (0, 0) stays 0, so it quantises to black with no error and passes nothing to
            // the centre.
            QList<int> reds(6, 0);
            reds[1] = centre;
            for (int i = 0; i < 4; ++i) {
                const auto [x, y] = positions[i];
                const bool isTarget = x == targetX && y == targetY;
                const int saturated = deltas[i] > 0 ? 255 : 0;
                // Example with centre 100 and target below (1, 1): that pixel starts at 128 - 31 =
                // 97 and receives 31, ending at 128 and turning white. The right neighbour starts
                // at 255 - 43 = 212 and ends at exactly 255, so it produces no error.
                reds[y * 3 + x] = isTarget ? 128 - startBelowThreshold - deltas[i]
                                           : saturated - deltas[i];
            }
            QByteArray rgba = greyPixels(reds);
            P::convertGrayToErrorDiffusion(rgba, 3, 2);
            // The centre itself only checks the threshold: 100 turns black and 200 turns white.
            QCOMPARE(red(rgba, 3, 1, 0), centre < 128 ? 0 : 255);
            QCOMPARE(red(rgba, 3, targetX, targetY), startBelowThreshold ? 0 : 255);
        }
    }

    // Random grey with many extremes (where clamping bites), several widths including 1 and 2.
    void errorDiffusionMatchesPlainRule_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // The 0 × 4 row gives an empty array. The widths of 1 and 2 put every pixel on an edge,
        // where shares are dropped.
        for (auto [w, h] : {std::pair{1, 9}, {2, 5}, {3, 1}, {7, 7}, {64, 33}, {0, 4}}) {
            QTest::addRow("%d x %d", w, h) << w << h;
        }
    }
    void errorDiffusionMatchesPlainRule()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        // Seeding from the size makes each row draw the same pixels on every run, so a failure can
        // be reproduced.
        QRandomGenerator random(quint32(width * 100 + height));
        QList<int> reds;
        for (int i = 0; i < width * height; ++i) {
            // Half of the pixels are 0 or 255 on average. Error pushed into them goes past the
            // range, so the clamping in both versions is exercised.
            const int kind = random.bounded(4);
            reds << (kind == 0 ? 0 : kind == 1 ? 255 : random.bounded(256));
        }
        QByteArray expected = greyPixels(reds);
        // Both copies start from the same bytes, and QCOMPARE then demands identical output,
        // including the alpha bytes the reference never touches.
        QByteArray actual = expected;
        referenceErrorDiffusion(expected, width, height);
        P::convertGrayToErrorDiffusion(actual, width, height);
        QCOMPARE(actual, expected);
    }

    void errorDiffusionKeepsMeanDarkness_data()
    {
        QTest::addColumn<int>("grey");
        for (int grey : {16, 64, 100, 128, 192, 240}) {
            QTest::addRow("grey %d", grey) << grey;
        }
    }
    void errorDiffusionKeepsMeanDarkness()
    {
        QFETCH(int, grey);
        const int side = 64;
        // A flat 64 × 64 field of one grey. Error diffusion should turn about grey/255 of it
        // white.
        QByteArray rgba = greyPixels(QList<int>(side * side, grey));
        P::convertGrayToErrorDiffusion(rgba, side, side);
        int white = 0;
        for (int i = 0; i < side * side; ++i) {
            const int r = uchar(rgba[i * 4]);
            QVERIFY(r == 0 || r == 255);
            // Green must follow red. Blue is not checked here; the reference comparison covers it.
            QCOMPARE(uchar(rgba[i * 4 + 1]), uchar(r));
            QCOMPARE(uchar(rgba[i * 4 + 3]), uchar(255));
            white += r == 255;
        }
        // The tolerance is 0.02 of 4096, about 82 pixels. For grey 64 the aim is 0.251 × 4096 ≈
        // 1028 white pixels. The white count is printed on failure.
        QVERIFY2(qAbs(double(white) / (side * side) - grey / 255.0) < 0.02,
                 qPrintable(QString::number(white)));
    }

    void shortArrayIsRefused()
    {
        // This holds 5 pixels. The 3 × 2 and 2 × 3 calls need 6 pixels (24 bytes), and 6 × 1 needs
        // the same, so each must throw std::invalid_argument rather than read past the end.
        QByteArray rgba(4 * 5, '\0');
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, P::convertGrayToBinary(rgba, 3, 2, 128));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, P::convertGrayToErrorDiffusion(rgba, 2, 3));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, P::convertRawBytesToImage(rgba, 6, 1));
        // A negative width is refused in the same way.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, P::convertGrayToBinary(rgba, -1, 2, 128));
    }

    void transparentReadsWhite_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("expectedRed");
        QTest::addColumn<int>("expectedBinaryRed");
        // Expected values imply pixels are laid over white: fully transparent reads 255, and
        // half-transparent black (alpha 128) reads 255 × 127/255 = 127.
        QTest::newRow("transparent") << QColor(0, 0, 0, 0) << 255 << 255;
        QTest::newRow("opaque black") << QColor(0, 0, 0) << 0 << 0;
        QTest::newRow("opaque red") << QColor(200, 10, 20) << 200 << 255;
        QTest::newRow("half black") << QColor(0, 0, 0, 128) << 127 << 0;
    }
    void transparentReadsWhite()
    {
        QFETCH(QColor, colour);
        QFETCH(int, expectedRed);
        QFETCH(int, expectedBinaryRed);
        // Both a straight-alpha format and a premultiplied one must give the same result. The
        // tolerance of 1 allows for rounding after premultiplication.
        for (auto format : {QImage::Format_ARGB32, QImage::Format_RGBA8888_Premultiplied}) {
            QImage image(3, 2, format);
            image.fill(colour);
            QByteArray rgba = P::getRawBytesFromImage(image);
            QCOMPARE(rgba.size(), 3 * 2 * 4);
            QVERIFY(qAbs(red(rgba, 3, 2, 1) - expectedRed) <= 1);
            // Byte 3 is the first pixel's alpha. It must come out opaque even when the source is
            // fully transparent.
            QCOMPARE(uchar(rgba[3]), uchar(255));
            // Thresholding the composited red at 128 gives 127 → black and 200 → white.
            P::convertGrayToBinary(rgba, 3, 2, 128);
            QCOMPARE(red(rgba, 3, 2, 1), expectedBinaryRed);
        }
    }

    void rawBytesOfOpaqueImages()
    {
        QImage grey(5, 1, QImage::Format_Grayscale8);
        for (int x = 0; x < 5; ++x) {
            // Greys of 0, 60, 120, 180 and 240, stored in a one-channel format, must expand to
            // four-byte opaque pixels.
            grey.setPixel(x, 0, qRgb(x * 60, x * 60, x * 60));
        }
        const QByteArray rgba = P::getRawBytesFromImage(grey);
        QCOMPARE(rgba, greyPixels({0, 60, 120, 180, 240}));
        const QImage back = P::convertRawBytesToImage(rgba, 5, 1);
        QCOMPARE(back.size(), QSize(5, 1));
        QCOMPARE(back.pixel(3, 0), qRgb(180, 180, 180));
        // Converting bytes to an image and back must return the same bytes.
        QCOMPARE(P::getRawBytesFromImage(back), rgba);
    }

    // The one-pass black and white bytes are the two-step ones, whatever the picture's format
    // (grey, opaque, straight or premultiplied alpha, palette) and threshold.
    void binaryBytesInOnePass_data()
    {
        QTest::addColumn<QImage>("image");
        QImage colours(37, 11, QImage::Format_ARGB32);
        auto *random = QRandomGenerator::global();
        for (int y = 0; y < colours.height(); ++y) {
            for (int x = 0; x < colours.width(); ++x) {
                colours.setPixel(x, y, random->generate());
            }
        }
        // Every alpha with every red once, so every blend onto white is met.
        QImage blends(256, 256, QImage::Format_ARGB32);
        // Rows hold alpha and columns hold red, so the 256 × 256 image meets every pair of the two
        // once.
        for (int a = 0; a < 256; ++a) {
            for (int r = 0; r < 256; ++r) {
                blends.setPixel(r, a, qRgba(r, 255 - r, r / 2, a));
            }
        }
        QTest::newRow("straight alpha") << colours;
        QTest::newRow("every blend") << blends;
        QTest::newRow("premultiplied")
            << colours.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("rgba premultiplied")
            << blends.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        QTest::newRow("opaque") << colours.convertToFormat(QImage::Format_RGB32);
        QTest::newRow("rgb888") << colours.convertToFormat(QImage::Format_RGB888);
        QTest::newRow("grey") << blends.convertToFormat(QImage::Format_Grayscale8);
        QTest::newRow("palette") << colours.convertToFormat(QImage::Format_Indexed8);
        QTest::newRow("mono") << colours.convertToFormat(QImage::Format_Mono);
        // A 1 × 1 copy tests the smallest non-empty image.
        QTest::newRow("one pixel") << colours.copy(3, 4, 1, 1);
        // A null image has no pixels. The two-step path below skips conversion for it, so both
        // results are the raw bytes of the null image.
        QTest::newRow("null") << QImage();
    }

    void binaryBytesInOnePass()
    {
        QFETCH(QImage, image);
        // The thresholds of -1 and 256 lie outside 0–255 and must still give the same result on
        // both paths.
        for (const int threshold : {-1, 0, 1, 127, 128, 200, 255, 256}) {
            QByteArray expected = P::getRawBytesFromImage(image);
            if (!image.isNull()) {
                P::convertGrayToBinary(expected, image.width(), image.height(), threshold);
            }
            QCOMPARE(P::getBinaryBytesFromImage(image, threshold), expected);
        }
    }

    // The pages of a job pass their bytes on: a free array large enough is written over in
    // place; one held elsewhere (a page still being sent) or too small is left as it was. The
    // bytes are always those of a fresh conversion.
    void bytesWrittenIntoStorage_data()
    {
        QTest::addColumn<int>("storageBytes");
        QTest::addColumn<bool>("heldElsewhere");
        QTest::addColumn<bool>("reused");
        // A 37 × 11 page at four bytes per pixel is 1628 bytes; each storage size is measured
        // against that.
        const int page = 37 * 11 * 4;
        QTest::newRow("free, same size") << page << false << true;
        QTest::newRow("free, larger") << page + 400 << false << true;
        QTest::newRow("free, too small") << page - 4 << false << false;
        QTest::newRow("held by the page being sent") << page << true << false;
        QTest::newRow("none") << 0 << false << false;
    }
    void bytesWrittenIntoStorage()
    {
        QFETCH(int, storageBytes);
        QFETCH(bool, heldElsewhere);
        QFETCH(bool, reused);
        QImage image(37, 11, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Setting the top byte forces alpha to 255, so the premultiplied pixels are valid
                // and opaque.
                image.setPixel(x, y, QRandomGenerator::global()->generate() | 0xFF000000u);
            }
        }
        // The expected bytes come from calls without storage, so the storage-reusing calls must
        // produce the same fresh conversion.
        const QByteArray binary = P::getBinaryBytesFromImage(image, 128);
        const QByteArray raw = P::getRawBytesFromImage(image);
        using Convert = std::function<QByteArray(QByteArray)>;
        const QList<std::pair<Convert, QByteArray>> conversions = {
            {[&](QByteArray s) { return P::getBinaryBytesFromImage(image, 128, std::move(s)); },
             binary},
            {[&](QByteArray s) { return P::getRawBytesFromImage(image, std::move(s)); }, raw},
        };
        for (const auto &[convert, expected] : conversions) {
            // The filler byte 0x5a lets the test spot any write into storage the conversion was
            // not meant to reuse.
            QByteArray storage = storageBytes > 0 ? QByteArray(storageBytes, '\x5a') : QByteArray();
            // Copying a QByteArray shares its buffer, so storage is no longer the only holder. It
            // must then not be written, or the shared copy would change.
            const QByteArray other = heldElsewhere ? storage : QByteArray();
            // The buffer address is taken before the move, so it can be compared with the result's
            // address to tell reuse from a new allocation.
            const char *memory = storage.constData();
            const QByteArray bytes = convert(std::move(storage));
            QCOMPARE(bytes, expected);
            QCOMPARE(bytes.constData() == memory, reused);
            if (heldElsewhere) {
                QCOMPARE(other, QByteArray(storageBytes, '\x5a'));
            }
        }
    }

    void rotate_data()
    {
        QTest::addColumn<RotateType>("type");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("marker"); // where the source's top-left pixel lands
        // Rotate90 turns the 300 × 200 source into 200 × 300, and the top-left pixel lands at the
        // top-right, which is a clockwise turn.
        QTest::newRow("90") << RotateType::Rotate90 << QSize(200, 300) << QPoint(199, 0);
        QTest::newRow("180") << RotateType::Rotate180 << QSize(300, 200) << QPoint(299, 199);
        QTest::newRow("270") << RotateType::Rotate270 << QSize(200, 300) << QPoint(0, 299);
    }
    void rotate()
    {
        QFETCH(RotateType, type);
        QFETCH(QSize, size);
        QFETCH(QPoint, marker);
        QImage source(300, 200, QImage::Format_ARGB32_Premultiplied);
        source.fill(Qt::white);
        source.setPixel(0, 0, qRgb(255, 0, 0));
        const QImage turned = P::rotateImage(source, type);
        QCOMPARE(turned.size(), size);
        QCOMPARE(turned.pixel(marker), qRgb(255, 0, 0));
        int redCount = 0;
        for (int y = 0; y < turned.height(); ++y) {
            for (int x = 0; x < turned.width(); ++x) {
                redCount += turned.pixel(x, y) == qRgb(255, 0, 0);
            }
        }
        // Exactly one red pixel means the turn moved whole pixels and did not smear or blend the
        // marker.
        QCOMPARE(redCount, 1);
    }

    void rotateTypeNames()
    {
        QCOMPARE(toString(RotateType::Rotate270), QStringLiteral("RotateType.rotate270"));
        // Rotate270 maps to an angle of -π/2.
        QCOMPARE(rotateAngle(RotateType::Rotate270), -M_PI / 2);
    }

    void scale()
    {
        QImage source(4, 4, QImage::Format_ARGB32_Premultiplied);
        source.fill(Qt::black);
        const QImage scaled = P::scaleImage(source, 10, 6);
        QCOMPARE(scaled.size(), QSize(10, 6));
        // A flat black source must stay black at an inner sample after being stretched to 10 × 6.
        QCOMPARE(scaled.pixel(5, 3), qRgb(0, 0, 0));
        // A zero target width gives a null image rather than an exception.
        QVERIFY(P::scaleImage(source, 0, 6).isNull());
    }

    // Where the scaling runs must not change a dot: compared with the smooth draw made here.
    void scaleKeepsTheSmoothDots_data()
    {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::newRow("label down to print dots") << QSize(750, 450) << QSize(319, 239);
        QTest::newRow("label at 10 px/mm to 203 dpi") << QSize(500, 300) << QSize(399, 239);
        QTest::newRow("label up") << QSize(200, 120) << QSize(319, 239);
        // Around the band height: one band, one row over, a short last band.
        QTest::newRow("95 rows") << QSize(320, 200) << QSize(160, 95);
        QTest::newRow("96 rows") << QSize(320, 200) << QSize(160, 96);
        QTest::newRow("191 rows") << QSize(123, 457) << QSize(77, 191);
        QTest::newRow("turned label up") << QSize(120, 200) << QSize(239, 399);
        QTest::newRow("odd stretch") << QSize(333, 97) << QSize(401, 301);
        QTest::newRow("large page") << QSize(2400, 1800) << QSize(800, 600);
    }

    void scaleKeepsTheSmoothDots()
    {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        // Noise, partly see-through, under the shapes: every sample's weights show in the dots.
        QImage source(from, QImage::Format_ARGB32_Premultiplied);
        auto *random = QRandomGenerator::global();
        for (int y = 0; y < from.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(source.scanLine(y));
            for (int x = 0; x < from.width(); ++x) {
                // qPremultiply keeps each random colour valid for a premultiplied format: no
                // channel above its alpha.
                line[x] = qPremultiply(random->generate());
            }
        }
        {
            QPainter painter(&source);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(Qt::black);
            painter.drawEllipse(QRectF(from.width() * 0.5, from.height() * 0.3, from.width() * 0.3,
                                       from.height() * 0.5));
            for (int i = 0; i < 40; ++i) {
                painter.fillRect(QRectF(from.width() * (0.02 + i * 0.011), from.height() * 0.1,
                                        (i % 3) + 1, from.height() * 0.3),
                                 Qt::black);
            }
        }
        QImage expected(to, QImage::Format_ARGB32_Premultiplied);
        // The expected image starts transparent, so the smooth draw below fills it just as the
        // source's own alpha dictates.
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(QPointF(0, 0), QSizeF(to)), source, QRectF(source.rect()));
        }
        // Exact equality with a QPainter smooth draw of the whole source into the whole target.
        QCOMPARE(P::scaleImage(source, to.width(), to.height()), expected);
        // Also when asked from a thread of the pool.
        QImage fromPool;
        QSemaphore done;
        // The task captures locals by reference. acquire blocks until the task releases, so these
        // locals outlive the task.
        QThreadPool::globalInstance()->start([&] {
            fromPool = P::scaleImage(source, to.width(), to.height());
            done.release();
        });
        done.acquire();
        QCOMPARE(fromPool, expected);
    }

    void load()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.png"));
        QImage image(7, 3, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(path));
        QCOMPARE(P::loadImageFromPath(path).size(), QSize(7, 3));
        // A missing file and a file of non-image bytes must both throw std::runtime_error.
        // QTemporaryDir removes all three files when the test ends.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 P::loadImageFromPath(dir.filePath(QStringLiteral("none.png"))));
        QFile bad(dir.filePath(QStringLiteral("bad.png")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not an image");
        bad.close();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, P::loadImageFromPath(bad.fileName()));
    }
};

// Runs every private slot as a test without creating a GUI application object. The moc include
// that follows supplies the Q_OBJECT code for this class, which is declared in a .cpp file.
QTEST_GUILESS_MAIN(ZUNOImageProcessorTest)
#include "tst_zuno_image_processor.moc"
