// The one reader of pictures: what it refuses before reading or decoding (pipes, devices,
// folders, pictures past their budget, JPEGs of endless scans), the size it decodes at, the
// text chunks it keeps from the decoder, its time bound and its stop, and that loads still
// pending never keep the program alive after main returns. It has its own main(): a copy of
// the test, started with "--pending-pictures", is that program.
#include <zuno_editor/public/image_utils.h>
#include <zuno_editor/public/picture_reader.h>
#include <zuno_editor/utils/work_pool.h>

#include <hostile_pictures.h>
#include <png_bytes.h>

#include <QApplication>
#include <QGuiApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <sys/resource.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <semaphore>

using namespace zuno::editor;
using testsupport::pngBytes;
using testsupport::pngChunk;
using testsupport::pngClaiming;

namespace {

QImage banded(QSize size, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(Qt::white);
    QPainter(&image).fillRect(0, size.height() / 4, size.width(), size.height() / 2, Qt::darkBlue);
    return image;
}

/// `image` as a JPEG, progressive or not, with the last scan given again `extraScans` times (a
/// decoder passes over the whole picture once more for each).
QByteArray jpegBytes(const QImage &image, bool progressive, int extraScans = 0)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    if (extraScans > 0) {
        const qsizetype lastScan = bytes.lastIndexOf(QByteArray("\xFF\xDA", 2));
        const QByteArray scan = bytes.mid(lastScan, bytes.size() - 2 - lastScan);
        const QByteArray end = bytes.right(2);
        bytes.chop(2);
        for (int i = 0; i < extraScans; ++i) {
            bytes += scan;
        }
        bytes += end;
    }
    return bytes;
}

/// `png` with text chunks after its header: a plain one and a compressed one that inflates to
/// 4 MB.
QByteArray withTexts(QByteArray png)
{
    const QByteArray inflated(4 << 20, 'a');
    QByteArray compressed(int(compressBound(uLong(inflated.size()))), '\0');
    uLongf length = uLongf(compressed.size());
    compress2(reinterpret_cast<Bytef *>(compressed.data()), &length,
              reinterpret_cast<const Bytef *>(inflated.constData()), uLong(inflated.size()), 9);
    compressed.resize(qsizetype(length));
    const qsizetype afterHeader = 8 + 25;
    png.insert(afterHeader, pngChunk("tEXt", QByteArray("Title\0plain", 11))
                                + pngChunk("zTXt", QByteArray("Comment\0\0", 9) + compressed));
    return png;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

/// The program a copy of this test runs: starts loads that cannot finish soon (pipes named as
/// pictures, one for every thread of the work pool and one more, and work that holds a thread
/// of the pool) and returns from main at once.
int pendingPictures(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const int count = workPool()->maxThreadCount() + 1;
    QList<QFuture<QImage>> loads;
    for (int i = 0; i < count; ++i) {
        const QString pipe = QDir(folder).filePath(QStringLiteral("pipe%1.png").arg(i));
        if (::mkfifo(QFile::encodeName(pipe).constData(), 0600) != 0) {
            return 2;
        }
        loads.append(ImageUtils::loader().fileImageToUIImage(pipe));
    }
    workPool()->start([] {
        std::binary_semaphore never(0);
        never.acquire();
    });
    return 0;
}

/// The program a copy of this test runs to measure one reading: reads the picture file given as
/// an editor's picture and prints its fault, the picture's size, the capacity of the bytes the
/// file was read into and the program's peak memory in KB.
int readPicture(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString file = QString::fromLocal8Bit(argv[2]);
    const PictureReader::FileBytes bytes = PictureReader::readFile(file, PictureReader::Budget().maxBytes);
    const PictureReader::Result result = PictureReader::read(file, {});
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%d %d %d %lld %ld\n", int(result.fault), result.image.width(), result.image.height(),
                qint64(bytes.bytes.capacity()), usage.ru_maxrss);
    return 0;
}

} // namespace

class PictureReaderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;

    QString path(const QString &name) const { return m_files.filePath(name); }

private Q_SLOTS:
    // Refused before anything blocks or is decoded, each with its reason: a pipe (an open would
    // wait for a writer for good), a device (it never ends), a folder, a file past its byte
    // budget, a header claiming more pixels than the budget, a JPEG whose scans would take
    // minutes; a missing file and bytes that are no picture cannot be read.
    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<PictureFault>("fault");
        QTest::newRow("pipe named png") << "pipe.png" << PictureFault::NotAFile;
        QTest::newRow("link to /dev/zero named png") << "zero.png" << PictureFault::NotAFile;
        QTest::newRow("folder named png") << "folder.png" << PictureFault::NotAFile;
        QTest::newRow("file past its byte budget") << "long.png" << PictureFault::TooLarge;
        QTest::newRow("PNG header of 100000 x 100000") << "wide.png" << PictureFault::TooLarge;
        QTest::newRow("JPEG of 4000 x 4000 in 300 scans") << "scans.jpg" << PictureFault::TimedOut;
        QTest::newRow("missing file") << "none.png" << PictureFault::Unreadable;
        QTest::newRow("bytes that are no picture") << "text.png" << PictureFault::Unreadable;
    }
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(PictureFault, fault);
        const QString file = path(name);
        PictureReader::Request request;
        if (name == u"pipe.png") {
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (name == u"zero.png") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
        } else if (name == u"folder.png") {
            QVERIFY(QDir(m_files.path()).mkdir(name));
        } else if (name == u"long.png") {
            writeFile(file, pngBytes(banded(QSize(200, 200))));
            request.budget.maxBytes = 100;
        } else if (name == u"wide.png") {
            writeFile(file, pngClaiming(QSize(100000, 100000)));
        } else if (name == u"scans.jpg") {
            writeFile(file, jpegBytes(banded(QSize(4000, 4000), QImage::Format_Grayscale8), true, 300));
        } else if (name == u"text.png") {
            writeFile(file, "not a picture at all");
        }
        const PictureReader::Result result = PictureReader::read(file, request);
        QCOMPARE(result.fault, fault);
        QVERIFY(result.image.isNull());
        QVERIFY(!result.detail.isEmpty());
    }

    // Bytes that claim far more than they hold are refused before anything is allocated for
    // what they claim, and a deep picture is said to be too large, never damaged: each file is
    // read as an editor's picture by a copy of this test whose peak memory is measured. A PNG
    // of 44 bytes whose chunk claims 2 GiB (whatever its type), drawings named as pictures (a
    // gzip-compressed one inflates to 300 MB); a picture of 16 bits a channel whose decoding
    // at that depth would take 512 MB opens at 8 bits a channel, a smaller one as it is. Every
    // file is kept in as many bytes as it has, not in its budget's.
    void claimsAreRefusedWithinMemory_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PictureFault>("fault");
        QTest::addColumn<QSize>("size"); // of the picture taken
        for (const char *type : {"tEXt", "zTXt", "iTXt", "iCCP", "teXs"}) {
            QTest::addRow("PNG of 44 bytes whose %s chunk claims 2 GiB", type)
                << testsupport::pngChunkPastTheEnd(type, 0x7FFFFFFF) << PictureFault::Unreadable << QSize();
        }
        QTest::newRow("gzip-compressed drawing of 300 MB named png")
            << testsupport::gzipDrawing(qint64(300) << 20) << PictureFault::Unreadable << QSize();
        QTest::newRow("drawing named png") << testsupport::drawing() << PictureFault::Unreadable << QSize();
        QTest::newRow("PNG of 8000 x 8000 at 16 bits a channel")
            << testsupport::deepPng(QSize(8000, 8000)) << PictureFault::None << QSize(8000, 8000);
        QTest::newRow("PNG of 2000 x 2000 at 16 bits a channel")
            << testsupport::deepPng(QSize(2000, 2000)) << PictureFault::None << QSize(2000, 2000);
        QTest::newRow("PNG of 3 x 4") << pngBytes(banded(QSize(3, 4))) << PictureFault::None << QSize(3, 4);
    }
    void claimsAreRefusedWithinMemory()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(PictureFault, fault);
        QFETCH(QSize, size);
        const QString file = path(QStringLiteral("claims.png"));
        writeFile(file, bytes);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read-picture"), file});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitCode(), 0);
        const QList<QByteArray> read = child.readAllStandardOutput().trimmed().split(' ');
        QCOMPARE(read.size(), 5);
        QCOMPARE(PictureFault(read.at(0).toInt()), fault);
        QCOMPARE(QSize(read.at(1).toInt(), read.at(2).toInt()), fault == PictureFault::None ? size : QSize(0, 0));
        // A few hundred MB for the program and the largest picture (256 MB); what is claimed
        // would be gigabytes.
        const qint64 peakMb = read.at(4).toLongLong() / 1024;
        QVERIFY2(peakMb < 400, qPrintable(QStringLiteral("peak %1 MB").arg(peakMb)));
        const qint64 capacity = read.at(3).toLongLong();
        QVERIFY2(capacity >= bytes.size() && capacity < bytes.size() + 1024, read.at(3).constData());
    }

    // A picture of 16 bits a channel shows the same colours whether the image reader decodes
    // it or, past the reader's limit, it is decoded at 8 bits a channel; either is drawn at the
    // size asked.
    void deepPicturesKeepTheirColours_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("exact");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("2000 x 2000 at its size") << QSize(2000, 2000) << QSize() << QSize() << QSize(2000, 2000);
        QTest::newRow("6000 x 6000 at its size") << QSize(6000, 6000) << QSize() << QSize() << QSize(6000, 6000);
        QTest::newRow("6000 x 6000 in a 150 box") << QSize(6000, 6000) << QSize(150, 150) << QSize() << QSize(150, 150);
        QTest::newRow("6000 x 6000 at 300 x 100") << QSize(6000, 6000) << QSize() << QSize(300, 100) << QSize(300, 100);
    }
    void deepPicturesKeepTheirColours()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, box);
        QFETCH(QSize, exact);
        QFETCH(QSize, decoded);
        const PictureReader::Result result
            = PictureReader::decode(testsupport::deepPng(picture), {.exact = exact, .box = box});
        QCOMPARE(result.fault, PictureFault::None);
        QCOMPARE(result.image.size(), decoded);
        QVERIFY(!result.image.hasAlphaChannel() || result.image.pixelColor(0, 0).alpha() == 255);
        const QImage image = result.image.convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.pixel(0, decoded.height() / 2), qRgb(0x80, 0xC0, 0xFF));
        QCOMPARE(image.pixel(decoded.width() - 1, decoded.height() / 2), qRgb(0x90, 0x10, 0x10));
    }

    // A picture that ends before its pixels is refused (its decoder would leave the rows it
    // never read as the memory held them); the whole picture is taken, bands where they were.
    void cutPicturesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("whole");
        QTest::addColumn<qsizetype>("kept"); // bytes of it read; all of them: the whole picture
        QImage picture(24, 16, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QPainter(&picture).fillRect(0, 8, 24, 8, Qt::yellow);
        const QImage larger = picture.scaled(400, 300);
        const QByteArray bmp = testsupport::encoded(picture, "bmp"); // 54 bytes of headers, rows of 72
        const QByteArray gif = testsupport::gifBytes(larger);
        const QByteArray jpeg = testsupport::encoded(larger, "jpg");
        const QByteArray progressive = jpegBytes(larger, true);
        const QByteArray png = pngBytes(larger);
        for (const auto &[name, bytes] : {std::pair{"BMP", bmp}, std::pair{"GIF", gif}, std::pair{"JPEG", jpeg},
                                         std::pair{"progressive JPEG", progressive}, std::pair{"PNG", png}}) {
            QTest::addRow("whole %s", name) << bytes << bytes.size();
        }
        QTest::newRow("BMP cut within a row") << bmp << bmp.size() / 2;
        QTest::newRow("BMP cut after its eighth row") << bmp << qsizetype(54 + 72 * 8);
        QTest::newRow("GIF cut in half") << gif << gif.size() / 2;
        QTest::newRow("JPEG cut at 95 %") << jpeg << jpeg.size() * 95 / 100;
        QTest::newRow("progressive JPEG cut at 60 %") << progressive << progressive.size() * 60 / 100;
        QTest::newRow("PNG cut in half") << png << png.size() / 2;
    }
    void cutPicturesAreRefused()
    {
        QFETCH(QByteArray, whole);
        QFETCH(qsizetype, kept);
        const PictureReader::Result result = PictureReader::decode(whole.left(kept), {});
        if (kept < whole.size()) {
            QCOMPARE(result.fault, PictureFault::Unreadable);
            QVERIFY(result.image.isNull());
            return;
        }
        QCOMPARE(result.fault, PictureFault::None);
        const QImage image = result.image.convertToFormat(QImage::Format_RGB32);
        const QRgb top = image.pixel(image.width() / 2, 1);
        const QRgb bottom = image.pixel(image.width() / 2, image.height() - 2);
        QVERIFY2(qBlue(top) > 200 && qRed(top) < 60 && qGreen(top) < 60, qPrintable(QString::number(top, 16)));
        QVERIFY2(qRed(bottom) > 200 && qGreen(bottom) > 200 && qBlue(bottom) < 60,
                 qPrintable(QString::number(bottom, 16)));
    }

    // A picture is decoded at the size it is drawn at, never enlarged; an exact size is kept.
    void decodedAtTheDrawnSize_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<Qt::AspectRatioMode>("aspect");
        QTest::addColumn<QSize>("exact");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("JPEG of 8000 x 8000 in a 150 box")
            << "jpg" << QSize(8000, 8000) << QSize(150, 150) << Qt::KeepAspectRatio << QSize() << QSize(150, 150);
        QTest::newRow("JPEG of 8000 x 8000 stretched into 150 x 60")
            << "jpg" << QSize(8000, 8000) << QSize(150, 60) << Qt::IgnoreAspectRatio << QSize() << QSize(150, 60);
        QTest::newRow("PNG fitted") << "png" << QSize(400, 200) << QSize(100, 100) << Qt::KeepAspectRatio << QSize()
                                    << QSize(100, 50);
        QTest::newRow("PNG covering") << "png" << QSize(400, 200) << QSize(100, 100)
                                      << Qt::KeepAspectRatioByExpanding << QSize() << QSize(200, 100);
        QTest::newRow("small picture not enlarged") << "png" << QSize(20, 10) << QSize(100, 100)
                                                    << Qt::KeepAspectRatio << QSize() << QSize(20, 10);
        QTest::newRow("no box: own size") << "png" << QSize(30, 20) << QSize() << Qt::KeepAspectRatio << QSize()
                                          << QSize(30, 20);
        QTest::newRow("exact size, enlarged") << "png" << QSize(30, 20) << QSize() << Qt::KeepAspectRatio
                                              << QSize(90, 10) << QSize(90, 10);
    }
    void decodedAtTheDrawnSize()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, picture);
        QFETCH(QSize, box);
        QFETCH(Qt::AspectRatioMode, aspect);
        QFETCH(QSize, exact);
        QFETCH(QSize, decoded);
        const QByteArray bytes = kind == u"jpg" ? jpegBytes(banded(picture, QImage::Format_Grayscale8), false)
                                                : pngBytes(banded(picture));
        const PictureReader::Result result
            = PictureReader::decode(bytes, {.exact = exact, .box = box, .aspect = aspect});
        QCOMPARE(result.fault, PictureFault::None);
        QCOMPARE(result.image.size(), decoded);
        // The band is where it was.
        const QImage shown = result.image;
        QVERIFY(qGray(shown.pixel(shown.width() / 2, shown.height() / 2)) < 100);
        QVERIFY(qGray(shown.pixel(shown.width() / 2, 0)) > 200);

        // The loader of the editor's pictures decodes a file the same way.
        const QString file = path(QStringLiteral("drawn.") + kind);
        writeFile(file, bytes);
        if (exact.isValid()) {
            return;
        }
        QFuture<QImage> loading
            = ImageUtils::loader().loadImageByProvider({ImageSource::File{.path = file, .drawnSize = box, .aspect = aspect}});
        loading.waitForFinished();
        QCOMPARE(loading.result().size(), decoded);
    }

    // The compressed text chunks of a PNG never reach the decoder (it would inflate them
    // however large they say they are); plain text stays, and the picture and its size are
    // read as ever.
    void compressedTextIsNotInflated()
    {
        const QImage image = banded(QSize(3, 4));
        const QByteArray plain = pngBytes(image);
        const QByteArray texts = withTexts(plain);
        // The decoder would read them.
        QCOMPARE(QImage::fromData(texts).text(QStringLiteral("Comment")).size(), 4 << 20);

        const QByteArray kept = PictureReader::withoutCompressedText(texts);
        QVERIFY(!kept.contains("zTXt"));
        QCOMPARE(kept.size(), plain.size() + 12 + 11);
        QCOMPARE(PictureReader::withoutCompressedText(plain), plain);
        QCOMPARE(PictureReader::sizeOf(texts), QSize(3, 4));
        const PictureReader::Result result = PictureReader::decode(texts, {});
        QCOMPARE(result.fault, PictureFault::None);
        QCOMPARE(result.image.textKeys(), QStringList{QStringLiteral("Title")});
        QCOMPARE(result.image.text(QStringLiteral("Title")), QStringLiteral("plain"));
        QCOMPARE(result.image.convertToFormat(QImage::Format_RGB32), image);
        // Bytes that are not a PNG are left as they are.
        const QByteArray jpeg = jpegBytes(image, false);
        QCOMPARE(PictureReader::withoutCompressedText(jpeg), jpeg);
    }

    // Scans are counted from the markers, not from stray bytes.
    void jpegScansAreCounted()
    {
        const QImage grey = banded(QSize(64, 64), QImage::Format_Grayscale8);
        QCOMPARE(PictureReader::jpegScanCount(jpegBytes(grey, false)), 1);
        const int progressive = PictureReader::jpegScanCount(jpegBytes(grey, true));
        QVERIFY2(progressive > 1 && progressive < 20, qPrintable(QString::number(progressive)));
        QCOMPARE(PictureReader::jpegScanCount(jpegBytes(grey, true, 2000)), progressive + 2000);
        QCOMPARE(PictureReader::jpegScanCount(pngBytes(grey)), 0);
        // A progressive picture of many scans over few pixels is decoded.
        const PictureReader::Result small = PictureReader::decode(jpegBytes(grey, true, 2000), {});
        QCOMPARE(small.fault, PictureFault::None);
        QCOMPARE(small.image.size(), QSize(64, 64));
    }

    // Decoding ends when its time bound has passed or it is told to stop, and says which.
    void decodingIsBoundedAndStops()
    {
        const QByteArray bytes = jpegBytes(banded(QSize(1600, 1600)), true, 20);
        QCOMPARE(PictureReader::decode(bytes, {}).fault, PictureFault::None);

        PictureReader::Request late;
        late.budget.timeoutMs = 0;
        const PictureReader::Result timedOut = PictureReader::decode(bytes, late);
        QCOMPARE(timedOut.fault, PictureFault::TimedOut);
        QVERIFY(timedOut.image.isNull());

        PictureReader::Request stopped;
        int asked = 0;
        stopped.stopped = [&asked] { return ++asked > 2; };
        const PictureReader::Result stop = PictureReader::decode(bytes, stopped);
        QCOMPARE(stop.fault, PictureFault::Stopped);
        QVERIFY(stop.image.isNull());

        // A stop set for a file being loaded ends it the same way.
        const QString file = path(QStringLiteral("stopped.jpg"));
        writeFile(file, bytes);
        auto flag = std::make_shared<std::atomic_bool>(true);
        QFuture<QImage> loading = ImageUtils::loader().loadImageByProvider({ImageSource::File{.path = file, .stop = flag}});
        try {
            loading.waitForFinished();
            QFAIL("a stopped load was decoded");
        } catch (const ImageLoadException &e) {
            QCOMPARE(e.fault(), PictureFault::Stopped);
        }
    }

    // Loads of pipes, one for every thread of the work pool and one more, are each refused
    // with their reason, and meanwhile a scaled paint on this thread (which hands parts of its
    // work to Qt's shared pool) returns. Qt's process-wide allocation limit is the one set at
    // start, whatever was decoded.
    void pipesNeverHoldAThread()
    {
        const int count = workPool()->maxThreadCount() + 1;
        QList<QFuture<QImage>> loads;
        for (int i = 0; i < count; ++i) {
            const QString pipe = path(QStringLiteral("held%1.png").arg(i));
            QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
            loads.append(ImageUtils::loader().fileImageToUIImage(pipe));
        }
        QImage canvas(2000, 2000, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(canvas.rect(), banded(QSize(3000, 3000)));
        painter.end();
        for (QFuture<QImage> &load : loads) {
            try {
                load.waitForFinished();
                QFAIL("a pipe was decoded");
            } catch (const ImageLoadException &e) {
                QCOMPARE(e.fault(), PictureFault::NotAFile);
            }
        }
        QCOMPARE(QImageReader::allocationLimit(), PictureReader::kAllocationLimitMb);
    }

    // Loads still pending never keep the program alive after main returns.
    void pendingLoadsEndWithTheProgram()
    {
        QTemporaryDir folder;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--pending-pictures"), folder.path()});
        QVERIFY(child.waitForStarted());
        // Generous: a program that ends at all ends within it on any machine.
        QVERIFY2(child.waitForFinished(60000), "the program did not end after main returned");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }
};

int main(int argc, char **argv)
{
    if (argc > 2 && QByteArray(argv[1]) == "--pending-pictures") {
        return pendingPictures(argc, argv);
    }
    if (argc > 2 && QByteArray(argv[1]) == "--read-picture") {
        return readPicture(argc, argv);
    }
    QApplication app(argc, argv);
    PictureReaderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_picture_reader.moc"
