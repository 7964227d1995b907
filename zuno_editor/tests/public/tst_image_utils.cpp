/*
 * Tests the editor's picture loader, whose calls return a `QFuture`. The calls cover decoding
 * base64 text at a size, resizing, the first frame of an animated picture, a PNG base64 round
 * trip, inputs that must fail with a reason, asset paths and web fetches under network limits. The
 * `await` helper runs the event loop until the future ends and returns its image or the text of
 * its failure. `init` restores the default network limits before each test function, so one
 * function's limits never reach the next.
 */
#include <zuno_editor/public/image_utils.h>

#include <loopback_server.h>
#include <png_bytes.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace zuno::editor;
using testsupport::httpOk;
using testsupport::LoopbackServer;
using testsupport::pngBytes;
using testsupport::pngClaiming;

namespace {

// Waits (running the event loop) for a future and returns its value or the failure text.
template<typename T>
std::pair<std::optional<T>, QString> await(QFuture<T> future, int timeoutMs = 10000)
{
    // Polls in slices of up to 20 ms of event processing so that queued work and network replies
    // advance; it gives up after `timeoutMs`.
    QElapsedTimer clock;
    clock.start();
    while (!future.isFinished() && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if (!future.isFinished()) {
        // A marker distinct from any loader failure, so callers can tell a hang from a refusal.
        return {std::nullopt, QStringLiteral("<never finished>")};
    }
    try {
        // `result()` rethrows an exception the future holds; only `ImageLoadException` is caught,
        // and any other exception leaves the test.
        return {future.result(), QString()};
    } catch (const ImageLoadException &e) {
        return {std::nullopt, QString::fromStdString(e.what())};
    }
}

QImage solid(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace

class ImageUtilsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt runs `init` before every test function; `{}` gives the default limits after `fetchLimits`
    // sets its own.
    void init() { ImageUtils::loader().setNetworkLimits({}); }

    void base64DecodesToExactTruncatedSize_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QSize>("expected");
        // Fractions are cut, not rounded: 100.9 x 50.2 gives 100 x 50, 7.99 gives 7. The 10 x 30
        // source may be enlarged to 300 wide.
        QTest::newRow("fractions truncate") << QSizeF(100.9, 50.2) << QSize(100, 50);
        QTest::newRow("enlarging allowed") << QSizeF(300, 7.99) << QSize(300, 7);
        QTest::newRow("shrinking") << QSizeF(1.5, 1.5) << QSize(1, 1);
    }
    void base64DecodesToExactTruncatedSize()
    {
        QFETCH(QSizeF, size);
        QFETCH(QSize, expected);
        // A 10 x 30 red PNG as base64 text; only the size asked for changes between rows.
        const QString text = QString::fromLatin1(pngBytes(solid(10, 30, Qt::red)).toBase64());
        auto [image, error] = await(ImageUtils::loader().base64ToUIImageWithSize(text, size));
        QVERIFY2(image, qPrintable(error));
        QCOMPARE(image->size(), expected);
        QCOMPARE(QColor(image->pixel(0, 0)), QColor(Qt::red));
    }

    void resizeRoundsAndScalesWholeImage()
    {
        QImage source = solid(10, 10, Qt::blue);
        // Left half blue, right half green (x from 5 to 9), so the checks below show the whole
        // image was scaled and not cropped.
        for (int y = 0; y < 10; ++y) {
            for (int x = 5; x < 10; ++x) {
                source.setPixel(x, y, qRgb(0, 255, 0));
            }
        }
        // Unlike base64 decoding, resizing rounds: 100.5 gives 101 and 49.4 gives 49.
        auto [image, error] = await(ImageUtils::loader().resizeImage(source, {100.5, 49.4}));
        QVERIFY2(image, qPrintable(error));
        QCOMPARE(image->size(), QSize(101, 49));
        // x = 10 of 101 lies in the left half and x = 90 in the right half.
        QCOMPARE(QColor(image->pixel(10, 20)), QColor(Qt::blue));
        QCOMPARE(QColor(image->pixel(90, 20)), QColor(0, 255, 0));
    }

    void animatedPictureYieldsFirstFrame()
    {
        QFile file(QStringLiteral(TEST_DATA_DIR "/two_frames.gif"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Both routes, bytes in memory and a file path, must give the same 6 x 4 first frame.
        for (auto future : {ImageUtils::loader().loadImageByUint8List(bytes),
                            ImageUtils::loader().fileImageToUIImage(file.fileName())}) {
            auto [image, error] = await(future);
            QVERIFY2(image, qPrintable(error));
            QCOMPARE(image->size(), QSize(6, 4));
            QCOMPARE(QColor(image->pixel(2, 2)), QColor(Qt::red));
        }
    }

    void pngBase64RoundTrip()
    {
        QImage source = solid(3, 2, QColor(10, 20, 30));
        // One odd pixel at (2, 1) makes a flipped or reordered round trip fail.
        source.setPixel(2, 1, qRgba(200, 100, 50, 255));
        auto [text, error] = await(ImageUtils::loader().uiImageToBase64(source));
        QVERIFY2(text, qPrintable(error));
        // The text is one line, with no line breaks.
        QVERIFY(!text->contains(u'\n'));
        // The decoded bytes begin with the PNG signature.
        QVERIFY(QByteArray::fromBase64(text->toLatin1()).startsWith("\x89PNG"));
        auto [back, error2] = await(ImageUtils::loader().loadImageByUint8List(
            QByteArray::fromBase64(text->toLatin1())));
        QVERIFY2(back, qPrintable(error2));
        // Both sides are converted to ARGB32, since the decoded format may differ from the
        // source's.
        QCOMPARE(back->convertToFormat(QImage::Format_ARGB32),
                 source.convertToFormat(QImage::Format_ARGB32));
    }

    void brokenInputsFail_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("bytes that are no picture") << 0;
        QTest::newRow("base64 text that is not base64") << 1;
        QTest::newRow("missing file") << 2;
        QTest::newRow("missing packaged asset") << 3;
        QTest::newRow("header claiming 60000x60000") << 4;
        QTest::newRow("target size beyond the decode limit") << 5;
        QTest::newRow("zero target size") << 6;
    }
    void brokenInputsFail()
    {
        QFETCH(int, kind);
        auto &u = ImageUtils::loader();
        const QString png = QString::fromLatin1(pngBytes(solid(2, 2, Qt::red)).toBase64());
        QFuture<QImage> future;
        switch (kind) {
        case 0: future = u.loadImageByUint8List("definitely not an image"); break;
        // The `%` signs are outside the base64 alphabet.
        case 1: future = u.base64ToUIImageWithSize(QStringLiteral("%%%not base64"), {10, 10}); break;
        case 2: future = u.fileImageToUIImage(QStringLiteral("/nonexistent/picture.png")); break;
        case 3: future = u.imagePathToUIImage(QStringLiteral("assets/none.png")); break;
        // A header that claims 60000 x 60000 must be refused.
        case 4: future = u.loadImageByUint8List(pngClaiming(QSize(60000, 60000))); break;
        case 5: future = u.base64ToUIImageWithSize(png, {60000, 60000}); break;
        // A width of 0.5 is cut to 0, leaving a target size of zero.
        case 6: future = u.base64ToUIImageWithSize(png, {0.5, 10}); break;
        }
        auto [image, error] = await(future);
        QVERIFY(!image);
        QVERIFY(!error.isEmpty());
        // Every broken input must end with a failure and a reason, never hang until `await` gives
        // up.
        QVERIFY(error != u"<never finished>");
    }

    // A packaged-asset path must never read an ordinary file from disk.
    void assetPathIsNotAFilePath()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.png"));
        // A real PNG on disk; handed in as an asset path, it still must give no image.
        QVERIFY(solid(2, 2, Qt::red).save(path));
        auto [image, error] = await(ImageUtils::loader().imagePathToUIImage(path));
        QVERIFY(!image);
    }

    void onlyWebAddressesAreFetched_data()
    {
        QTest::addColumn<QString>("address");
        // Each address here is refused with a message containing "not allowed", while the loopback
        // server's address in `fetchesFromLoopback` is fetched.
        QTest::newRow("file") << QStringLiteral("file:///etc/hostname");
        QTest::newRow("qrc") << QStringLiteral("qrc:/x.png");
        QTest::newRow("data") << QStringLiteral("data:image/png;base64,AAAA");
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/x.png");
        QTest::newRow("no scheme") << QStringLiteral("/etc/hostname");
    }
    void onlyWebAddressesAreFetched()
    {
        QFETCH(QString, address);
        auto [image, error] = await(ImageUtils::loader().networkImageToUIImage(QUrl(address)));
        QVERIFY(!image);
        QVERIFY2(error.contains(u"not allowed"), qPrintable(error));
    }

    void fetchesFromLoopback()
    {
        const QByteArray body = pngBytes(solid(5, 7, Qt::green));
        // The server answers every request with the same PNG reply, whatever was asked.
        LoopbackServer server([&](const QByteArray &) { return httpOk(body); });
        auto [image, error] = await(ImageUtils::loader().networkImageToUIImage(server.url("/a.png")));
        QVERIFY2(image, qPrintable(error));
        QCOMPARE(image->size(), QSize(5, 7));
    }

    void fetchLimits_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // Rows 2 and 3 expect an empty message, which every error text contains, so for them only
        // the failure itself is checked.
        QTest::newRow("claimed size over the cap") << 0 << QStringLiteral("too large");
        QTest::newRow("body over the cap") << 1 << QStringLiteral("too large");
        QTest::newRow("server never answers") << 2 << QStringLiteral("");
        QTest::newRow("redirect to a local file") << 3 << QStringLiteral("");
        QTest::newRow("not found") << 4 << QStringLiteral("failed");
    }
    void fetchLimits()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        // Only the silent server is ended by the time limit; the others fail for their own
        // reason however slowly a busy machine serves them.
        ImageUtils::loader().setNetworkLimits({.timeoutMs = kind == 2 ? 500 : 120000, .maxBytes = 1000});
        // A 400 x 400 PNG plus 4000 more bytes, well past the 1000-byte cap.
        const QByteArray big = pngBytes(solid(400, 400, Qt::red)) + QByteArray(4000, 'x');
        LoopbackServer server([&](const QByteArray &) -> QByteArray {
            switch (kind) {
            // The reply claims 50'000'000 bytes while it carries 10.
            case 0: return httpOk(QByteArray(10, 'x'), 50'000'000);
            // A reply with no length given, so the cap can only be met while reading the body.
            case 1: return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big;
            case 2: return {};
            // A redirect to a `file:` address, which must not be followed.
            case 3: return "HTTP/1.1 302 Found\r\nLocation: file:///etc/hostname\r\n"
                           "Content-Length: 0\r\nConnection: close\r\n\r\n";
            default: return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
            }
        });
        // 60000 ms is below the 120000 ms bound, so a fetch that never ends shows up as "<never
        // finished>" instead of stalling the run.
        auto [image, error] = await(ImageUtils::loader().networkImageToUIImage(server.url("/x")),
                                    60000);
        QVERIFY(!image);
        QVERIFY2(error != u"<never finished>", "a failed fetch must complete");
        QVERIFY2(error.contains(message), qPrintable(error));
    }
};

QTEST_MAIN(ImageUtilsTest)
#include "tst_image_utils.moc"
