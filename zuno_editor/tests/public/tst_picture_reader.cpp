// The one reader of pictures: what it refuses before reading or decoding (pipes, devices,
// folders, pictures past their budget, JPEGs of endless scans), the size it decodes at, the
// text chunks it keeps from the decoder, its time bound and its stop, PNGs of every pixel type
// (their colours at every size, and their memory), and that loads still pending never keep the
// program alive after main returns. It has its own main(): a copy of the test, started with
// "--pending-pictures" or "--read-picture", is that program.
#include <zuno_editor/public/image_utils.h>
#include <zuno_editor/public/picture_reader.h>
#include <zuno_editor/utils/work_pool.h>

#include <bmp_bytes.h>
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

#include <sys/stat.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <semaphore>

Q_DECLARE_METATYPE(testsupport::PngLayout)

using namespace zuno::editor;
using testsupport::pngBytes;
using testsupport::pngChunk;
using testsupport::pngClaiming;
using testsupport::PngLayout;
using testsupport::pngOf;
using testsupport::BmpLayout;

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

/// The channels of a row of `layout`'s colour type.
int channelsOf(const PngLayout &layout)
{
    return std::array{1, 0, 3, 1, 2, 0, 4}[size_t(layout.colourType)];
}

/// `layout` with a palette of as many entries as its depth indexes (and a tRNS chunk giving each
/// its own alpha, when `transparent`), or a tRNS chunk naming the grey or colour at half the
/// samples' range.
PngLayout withTransparency(PngLayout layout, bool transparent)
{
    const int entries = 1 << layout.depth;
    if (layout.colourType == 3) {
        for (int i = 0; i < entries; ++i) {
            layout.palette.append(char(i * 53 % 256)).append(char(i * 101 % 256)).append(char(255 - i * 7 % 256));
            if (transparent) {
                layout.transparency.append(char(i * 37 % 256));
            }
        }
    } else if (transparent) {
        const quint16 half = quint16(((1 << layout.depth) - 1) / 2);
        for (int c = 0; c < channelsOf(layout); ++c) {
            layout.transparency.append(char(half >> 8)).append(char(half & 0xFF));
        }
    }
    return layout;
}

/// Rows of `size` in `layout` with every kind of content: gradients across and down, blocks of
/// full and no intensity, blocks at half the range (which a tRNS chunk of `withTransparency`
/// makes transparent), alpha falling from one corner to the other, palette entries in turn.
testsupport::PngRow patterned(QSize size, const PngLayout &layout)
{
    return [size, layout](int y, quint16 *samples) {
        const int top = (1 << layout.depth) - 1;
        const int channels = channelsOf(layout);
        const bool alpha = layout.colourType == 4 || layout.colourType == 6;
        const int colours = channels - (alpha ? 1 : 0);
        for (int x = 0; x < size.width(); ++x, samples += channels) {
            if (layout.colourType == 3) {
                samples[0] = quint16((x / 10 + y / 10 * 3) % (top + 1));
                continue;
            }
            const int block = (x / 30 + y / 21) % 3;
            const int across = x * top / (size.width() - 1);
            const int down = y * top / (size.height() - 1);
            for (int c = 0; c < colours; ++c) {
                const int value = block == 1 ? top / 2 : (c == 0 ? across : c == 1 ? top - down : (block == 0 ? 0 : top));
                samples[c] = quint16(value);
            }
            if (alpha) {
                samples[colours] = quint16(qint64(x + y) * top / (size.width() + size.height() - 2));
            }
        }
    };
}

/// Rows of `size` in `layout` of two halves, the left one at a third of the samples' range and the
/// right one full (palette entries 0 and 1): a picture of 8000 x 8000 takes a few hundred KB.
testsupport::PngRow halves(QSize size, const PngLayout &layout)
{
    return [size, layout](int, quint16 *samples) {
        const int top = (1 << layout.depth) - 1;
        const int channels = channelsOf(layout);
        for (int x = 0; x < size.width(); ++x) {
            for (int c = 0; c < channels; ++c) {
                const bool left = x < size.width() / 2;
                samples[qsizetype(x) * channels + c]
                    = quint16(layout.colourType == 3 ? (left ? 0 : 1) : (left ? top / 3 : top));
            }
        }
    };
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

/// The program's memory from /proc/self/status in KB: `field` "VmRSS:" now, "VmHWM:" at its peak
/// (-1 when unknown).
qint64 memoryKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(field)) {
                return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
            }
        }
    }
    return -1;
}

/// The program a copy of this test runs to measure one reading: reads the picture file given as
/// an editor's picture (drawn into a square box when a third argument gives its side) and
/// prints its fault, the picture's size, the capacity of the bytes the file was read into, the
/// program's peak memory while decoding and its memory before, in KB. The peak is counted from
/// the decoding's start (the kernel is asked to forget the one before): what the start-up of
/// the program and the reading of the file took is not the decoder's. The decoding has no
/// time bound: it is measured for its memory, however slow the machine.
int readPicture(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString file = QString::fromLocal8Bit(argv[2]);
    const int side = argc > 3 ? QByteArray(argv[3]).toInt() : 0;
    const PictureReader::FileBytes bytes = PictureReader::readFile(file, PictureReader::Budget().maxBytes);
    PictureReader::Request request{.box = side > 0 ? QSize(side, side) : QSize()};
    request.budget.timeoutMs = -1;
    // Where clear_refs cannot be written, the peak may be the start-up's: a reading then seems
    // to take more, never less.
    QFile peak(QStringLiteral("/proc/self/clear_refs"));
    if (peak.open(QIODevice::WriteOnly)) {
        peak.write("5");
        peak.close();
    }
    const qint64 beforeKb = memoryKb("VmRSS:");
    const PictureReader::Result result = bytes.fault != PictureFault::None
                                             ? PictureReader::Result{{}, bytes.fault, bytes.detail}
                                             : PictureReader::decode(bytes.bytes, request);
    std::printf("%d %d %d %lld %lld %lld\n", int(result.fault), result.image.width(), result.image.height(),
                qint64(bytes.bytes.capacity()), memoryKb("VmHWM:"), beforeKb);
    return 0;
}

/// A picture of `size` whose pixel (x, y) is one of `count` opaque colours; for no count, a
/// gradient through every colour, translucent towards its right when `alpha`.
QImage patterned(QSize size, int count, bool alpha = false)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (count > 0) {
                const int i = (x * 7 + y * 3) % count;
                image.setPixel(x, y, qRgb(i * 37 % 256, i * 91 % 256, 255 - i * 53 % 256));
            } else {
                const int a = alpha ? 255 - x * 200 / size.width() : 255;
                image.setPixel(x, y, qRgba(x * 255 / size.width(), y * 255 / size.height(), (x + y) * 5 % 256, a));
            }
        }
    }
    return image;
}

/// A picture of `size` in four quarters of the colours given, left to right, top to bottom.
QImage quarters(QSize size, const QList<QRgb> &colours)
{
    QImage image(size, QImage::Format_ARGB32);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    for (int i = 0; i < 4; ++i) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                image.setPixel(i % 2 * w + x, i / 2 * h + y, colours.at(i));
            }
        }
    }
    return image;
}

/// Sixteen colours, the palette of the run-length bitmaps; index i is written as its hex digit.
QList<QRgb> sixteenColours()
{
    QList<QRgb> colours;
    for (int i = 0; i < 16; ++i) {
        colours.append(qRgb(i * 16, 255 - i * 16, (i * 97) % 256));
    }
    return colours;
}

/// The picture `rows` describe, top row first: a hex digit is that colour of `sixteenColours`,
/// a dot a pixel the bitmap does not give (transparent).
QImage described(const QStringList &rows)
{
    const QList<QRgb> colours = sixteenColours();
    QImage image(int(rows.first().size()), int(rows.size()), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QChar c = rows.at(y).at(x);
            image.setPixel(x, y, c == u'.' ? 0u : colours.at(QString(c).toInt(nullptr, 16)));
        }
    }
    return image;
}

QImage premultiplied(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

/// Checks that `bytes`, cut short so that read to their end they are refused, end as timed out
/// once their time bound has passed and as stopped when the stop says so at its `stopAt`th look,
/// with no picture either way: the bound and the stop are looked at while no row comes. Gives
/// how often the stop was looked at.
void endsAtTheBoundAndTheStop(const QByteArray &bytes, int stopAt, int *looked = nullptr)
{
    QCOMPARE(PictureReader::decode(bytes, {}).fault, PictureFault::Unreadable);

    PictureReader::Request late;
    late.budget.timeoutMs = 0;
    const PictureReader::Result timedOut = PictureReader::decode(bytes, late);
    QCOMPARE(timedOut.fault, PictureFault::TimedOut);
    QVERIFY(timedOut.image.isNull());

    int looks = 0;
    const PictureReader::Result stopped
        = PictureReader::decode(bytes, {.stopped = [&looks, stopAt] { return ++looks >= stopAt; }});
    QCOMPARE(stopped.fault, PictureFault::Stopped);
    QVERIFY(stopped.image.isNull());
    if (looked) {
        *looked = looks;
    }
}

} // namespace

Q_DECLARE_METATYPE(BmpLayout)
Q_DECLARE_METATYPE(testsupport::GifFrame)

class PictureReaderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;

    QString path(const QString &name) const { return m_files.filePath(name); }

    /// What a copy of this test said of one reading.
    struct ChildReading
    {
        PictureFault fault = PictureFault::None;
        QSize size;
        qint64 capacity = 0; // of the bytes the file was read into
        qint64 peakMb = 0; // of the program while decoding
        qint64 decodingKb = 0; // what the decoding added to the program's memory at its peak
    };

    /// `bytes` read from a file by a copy of this test, drawn into a square `box` (0: at their own
    /// size).
    ChildReading readInChild(const QByteArray &bytes, int box)
    {
        const QString file = path(QStringLiteral("measured.picture"));
        writeFile(file, bytes);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--read-picture"), file, QString::number(box)});
        // No time limit of its own: a copy that never ends is the test's time limit's to end.
        [&] {
            QVERIFY(child.waitForStarted());
            QVERIFY(child.waitForFinished(-1));
            QCOMPARE(child.exitCode(), 0);
        }();
        QFile::remove(file);
        const QList<QByteArray> read = child.readAllStandardOutput().trimmed().split(' ');
        if (QTest::currentTestFailed()) {
            return {};
        }
        if (read.size() != 6) {
            QTest::qFail("the copy of the test printed no reading", __FILE__, __LINE__);
            return {};
        }
        return {PictureFault(read.at(0).toInt()), QSize(read.at(1).toInt(), read.at(2).toInt()),
                read.at(3).toLongLong(), read.at(4).toLongLong() / 1024, read.at(4).toLongLong() - read.at(5).toLongLong()};
    }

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
        const ChildReading read = readInChild(bytes, 0);
        if (QTest::currentTestFailed()) {
            return;
        }
        QCOMPARE(read.fault, fault);
        QCOMPARE(read.size, fault == PictureFault::None ? size : QSize(0, 0));
        // A few hundred MB for the program and the largest picture (256 MB); what is claimed
        // would be gigabytes.
        QVERIFY2(read.peakMb < 400, qPrintable(QStringLiteral("peak %1 MB").arg(read.peakMb)));
        QVERIFY2(read.capacity >= bytes.size() && read.capacity < bytes.size() + 1024,
                 qPrintable(QString::number(read.capacity)));
    }

    // A large PNG of any pixel type drawn into a box is decoded into that box at little more than
    // the box's cost, never converted whole first: grey of 16, 8 and 1 bits, a palette, 16 bits a
    // channel with alpha, an interlaced one (held whole at 8 bits in its own channels first, 4 MB
    // here). Each is read as an editor's picture by a copy of this test that measures what its
    // decoding adds to the program's memory: less than half of the whole picture at 32 bits a
    // pixel (16 MB), which the image reader took for each and more.
    void pixelTypesAreDrawnWithinMemory_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<PngLayout>("layout");
        QTest::addColumn<int>("box");
        QTest::addColumn<QSize>("drawn");
        const QSize large(2000, 2000);
        QTest::newRow("RGB 8-bit") << large << PngLayout{.depth = 8, .colourType = 2} << 512 << QSize(512, 512);
        QTest::newRow("grey 16-bit") << large << PngLayout{.depth = 16, .colourType = 0} << 512 << QSize(512, 512);
        QTest::newRow("grey 8-bit") << large << PngLayout{.depth = 8, .colourType = 0} << 512 << QSize(512, 512);
        QTest::newRow("palette 8-bit") << large << withTransparency({.depth = 8, .colourType = 3}, false) << 512
                                       << QSize(512, 512);
        QTest::newRow("grey 1-bit") << large << PngLayout{.depth = 1, .colourType = 0} << 512 << QSize(512, 512);
        QTest::newRow("RGBA 16-bit") << large << PngLayout{.depth = 16, .colourType = 6} << 512 << QSize(512, 512);
        QTest::newRow("interlaced grey 16-bit, in a 100 box")
            << large << PngLayout{.depth = 16, .colourType = 0, .interlaced = true} << 100 << QSize(100, 100);
    }
    void pixelTypesAreDrawnWithinMemory()
    {
        QFETCH(QSize, picture);
        QFETCH(PngLayout, layout);
        QFETCH(int, box);
        QFETCH(QSize, drawn);
        const ChildReading read = readInChild(pngOf(picture, layout, halves(picture, layout)), box);
        if (QTest::currentTestFailed()) {
            return;
        }
        QCOMPARE(read.fault, PictureFault::None);
        QCOMPARE(read.size, drawn);
        const qint64 wholeKb = qint64(picture.width()) * picture.height() * 4 / 1024;
        QVERIFY2(read.decodingKb < wholeKb / 2,
                 qPrintable(QStringLiteral("decoding took %1 KB, the whole picture %2 KB").arg(read.decodingKb).arg(wholeKb)));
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
        PictureReader::Request request{.exact = exact, .box = box};
        // Its colours are what is looked at: no time bound that a slow machine might meet.
        request.budget.timeoutMs = -1;
        const PictureReader::Result result = PictureReader::decode(testsupport::deepPng(picture), request);
        QCOMPARE(result.fault, PictureFault::None);
        QCOMPARE(result.image.size(), decoded);
        QVERIFY(!result.image.hasAlphaChannel() || result.image.pixelColor(0, 0).alpha() == 255);
        const QImage image = result.image.convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.pixel(0, decoded.height() / 2), qRgb(0x80, 0xC0, 0xFF));
        QCOMPARE(image.pixel(decoded.width() - 1, decoded.height() / 2), qRgb(0x90, 0x10, 0x10));
    }

    // Every pixel type, interlaced or not, shows what Qt's decoding at full size shows, at its
    // own size and drawn in a box (a mean of each target pixel's share, alpha and colours
    // alike: a half transparent picture is as transparent at every size).
    void pixelTypesKeepTheirColours_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("box");
        const QSize picture(300, 210);
        const std::pair<const char *, PngLayout> layouts[] = {
            {"grey 1-bit", {.depth = 1, .colourType = 0}},
            {"grey 2-bit", {.depth = 2, .colourType = 0}},
            {"grey 4-bit", {.depth = 4, .colourType = 0}},
            {"grey 8-bit", {.depth = 8, .colourType = 0}},
            {"grey 16-bit", {.depth = 16, .colourType = 0}},
            {"grey 8-bit with tRNS", withTransparency({.depth = 8, .colourType = 0}, true)},
            {"grey 16-bit with tRNS", withTransparency({.depth = 16, .colourType = 0}, true)},
            {"grey and alpha 8-bit", {.depth = 8, .colourType = 4}},
            {"grey and alpha 16-bit", {.depth = 16, .colourType = 4}},
            {"RGB 8-bit", {.depth = 8, .colourType = 2}},
            {"RGB 16-bit", {.depth = 16, .colourType = 2}},
            {"RGB 8-bit with tRNS", withTransparency({.depth = 8, .colourType = 2}, true)},
            {"palette 1-bit", withTransparency({.depth = 1, .colourType = 3}, false)},
            {"palette 4-bit", withTransparency({.depth = 4, .colourType = 3}, false)},
            {"palette 8-bit with tRNS", withTransparency({.depth = 8, .colourType = 3}, true)},
            {"RGBA 8-bit", {.depth = 8, .colourType = 6}},
            {"RGBA 16-bit", {.depth = 16, .colourType = 6}},
        };
        for (const auto &[name, layout] : layouts) {
            for (const bool interlaced : {false, true}) {
                PngLayout stored = layout;
                stored.interlaced = interlaced;
                const QByteArray bytes = pngOf(picture, stored, patterned(picture, stored));
                const char *order = interlaced ? "interlaced " : "";
                QTest::addRow("%s%s at its size", order, name) << bytes << 0;
                QTest::addRow("%s%s in a 100 box", order, name) << bytes << 100;
                QTest::addRow("%s%s in a 64 box", order, name) << bytes << 64;
            }
        }
        // Red at half alpha, 16 bits a channel: alpha 0x8080, 128 at 8 bits, at every size.
        const PngLayout deep{.depth = 16, .colourType = 6};
        const QByteArray half = pngOf(QSize(300, 300), deep, [](int, quint16 *samples) {
            for (int x = 0; x < 300; ++x, samples += 4) {
                samples[0] = 0xFFFF;
                samples[1] = samples[2] = 0;
                samples[3] = 0x8080;
            }
        });
        QTest::newRow("red 16-bit at half alpha at its size") << half << 0;
        QTest::newRow("red 16-bit at half alpha in a 100 box") << half << 100;
    }
    void pixelTypesKeepTheirColours()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, box);
        const PictureReader::Result result = PictureReader::decode(bytes, {.box = QSize(box, box)});
        QCOMPARE(result.fault, PictureFault::None);
        // Qt decodes the whole picture; scaled premultiplied, as a painter draws it.
        QImage expected = QImage::fromData(bytes).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY(!expected.isNull());
        if (box > 0) {
            expected = expected.scaled(QSize(box, box), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        QCOMPARE(result.image.size(), expected.size());
        const QImage image = result.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // At its own size the same, but for Qt premultiplying 16 bits a channel before rounding
        // them to 8; smaller, Qt's smooth scaling weighs the parts of each share in fewer bits.
        const int tolerance = box > 0 ? 2 : 1;
        for (int y = 0; y < image.height(); ++y) {
            const auto *got = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            const auto *want = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int off = std::max({std::abs(qRed(got[x]) - qRed(want[x])), std::abs(qGreen(got[x]) - qGreen(want[x])),
                                          std::abs(qBlue(got[x]) - qBlue(want[x])), std::abs(qAlpha(got[x]) - qAlpha(want[x]))});
                if (off > tolerance) {
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3, Qt %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(got[x], 8, 16, QLatin1Char('0'))
                                         .arg(want[x], 8, 16, QLatin1Char('0'))));
                }
            }
        }
    }

    // The resolution and the plain texts a PNG carries (a page's dots per metre and its "dpi"
    // text) are kept at every size it is decoded at.
    void resolutionAndTextsAreKept_data()
    {
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("exact");
        QTest::newRow("at its size") << QSize() << QSize();
        QTest::newRow("in a box") << QSize(50, 50) << QSize();
        QTest::newRow("at an exact size") << QSize() << QSize(500, 20);
    }
    void resolutionAndTextsAreKept()
    {
        QFETCH(QSize, box);
        QFETCH(QSize, exact);
        QImage page = banded(QSize(200, 100), QImage::Format_Grayscale8);
        page.setDotsPerMeterX(11811);
        page.setDotsPerMeterY(5906);
        page.setText(QStringLiteral("dpi"), QStringLiteral("300"));
        const PictureReader::Result result = PictureReader::decode(pngBytes(page), {.exact = exact, .box = box});
        QCOMPARE(result.fault, PictureFault::None);
        QCOMPARE(result.image.dotsPerMeterX(), 11811);
        QCOMPARE(result.image.dotsPerMeterY(), 5906);
        QCOMPARE(result.image.text(QStringLiteral("dpi")), QStringLiteral("300"));
    }

    // A PNG's decoding ends between rows, interlaced or not, when its time bound has passed or
    // it is told to stop: the stop is asked before each row.
    void pngDecodingEndsBetweenRows_data()
    {
        QTest::addColumn<bool>("interlaced");
        QTest::addColumn<int>("rows"); // rows handed over, counting each pass
        QTest::newRow("in order") << false << 2000;
        QTest::newRow("interlaced") << true << 7 * 2000;
    }
    void pngDecodingEndsBetweenRows()
    {
        QFETCH(bool, interlaced);
        QFETCH(int, rows);
        const QSize size(2000, 2000);
        const PngLayout layout{.depth = 16, .colourType = 0, .interlaced = interlaced};
        const QByteArray bytes = pngOf(size, layout, patterned(size, layout));
        const QSize box(100, 100);

        int asked = 0;
        const PictureReader::Result whole
            = PictureReader::decode(bytes, {.box = box, .stopped = [&asked] { return ++asked < 0; }});
        QCOMPARE(whole.fault, PictureFault::None);
        QCOMPARE(whole.image.size(), box);
        QVERIFY2(asked >= rows, qPrintable(QString::number(asked)));

        asked = 0;
        const PictureReader::Result stopped
            = PictureReader::decode(bytes, {.box = box, .stopped = [&asked] { return ++asked > 3; }});
        QCOMPARE(stopped.fault, PictureFault::Stopped);
        QVERIFY(stopped.image.isNull());
        QCOMPARE(asked, 4);

        PictureReader::Request late{.box = box};
        late.budget.timeoutMs = 0;
        const PictureReader::Result timedOut = PictureReader::decode(bytes, late);
        QCOMPARE(timedOut.fault, PictureFault::TimedOut);
        QVERIFY(timedOut.image.isNull());
    }

    // A PNG whose pixels end early is refused, never taken with rows that were not read:
    // interlaced and cut in half, without its last piece of pixel data, without its end.
    void cutPngsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PictureFault>("fault");
        const QSize size(300, 210);
        PngLayout layout{.depth = 8, .colourType = 2, .interlaced = true, .idatBytes = 256};
        const QByteArray interlaced = pngOf(size, layout, patterned(size, layout));
        layout.interlaced = false;
        const QByteArray plain = pngOf(size, layout, patterned(size, layout));
        const qsizetype lastData = plain.lastIndexOf("IDAT") - 4;
        QTest::newRow("whole, in pieces") << plain << PictureFault::None;
        QTest::newRow("whole, interlaced") << interlaced << PictureFault::None;
        QTest::newRow("interlaced, cut in half") << interlaced.left(interlaced.size() / 2) << PictureFault::Unreadable;
        QTest::newRow("last piece of pixels left out")
            << plain.left(lastData) + plain.right(12) << PictureFault::Unreadable;
        QTest::newRow("end left out") << plain.left(plain.size() - 12) << PictureFault::Unreadable;
    }
    void cutPngsAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(PictureFault, fault);
        for (const QSize box : {QSize(), QSize(50, 50)}) {
            const PictureReader::Result result = PictureReader::decode(bytes, {.box = box});
            QCOMPARE(result.fault, fault);
            QCOMPARE(result.image.isNull(), fault != PictureFault::None);
        }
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
        // Stretched, each side on its own: the side the box would enlarge stays, the other is
        // still drawn smaller.
        QTest::newRow("PNG stretched smaller both ways") << "png" << QSize(400, 200) << QSize(100, 100)
                                                         << Qt::IgnoreAspectRatio << QSize() << QSize(100, 100);
        QTest::newRow("tall PNG stretched into a wider box") << "png" << QSize(100, 8000) << QSize(301, 301)
                                                             << Qt::IgnoreAspectRatio << QSize() << QSize(100, 301);
        QTest::newRow("wide PNG stretched into a taller box") << "png" << QSize(8000, 100) << QSize(301, 301)
                                                              << Qt::IgnoreAspectRatio << QSize() << QSize(301, 100);
        QTest::newRow("tall JPEG stretched into a wider box") << "jpg" << QSize(100, 8000) << QSize(301, 301)
                                                              << Qt::IgnoreAspectRatio << QSize() << QSize(100, 301);
        QTest::newRow("tall BMP stretched into a wider box") << "bmp" << QSize(24, 20000) << QSize(301, 199)
                                                             << Qt::IgnoreAspectRatio << QSize() << QSize(24, 199);
        QTest::newRow("wide BMP stretched into a taller box") << "bmp" << QSize(20000, 24) << QSize(301, 199)
                                                              << Qt::IgnoreAspectRatio << QSize() << QSize(301, 24);
    }
    void decodedAtTheDrawnSize()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, picture);
        QFETCH(QSize, box);
        QFETCH(Qt::AspectRatioMode, aspect);
        QFETCH(QSize, exact);
        QFETCH(QSize, decoded);
        const QByteArray bytes = kind == u"jpg"   ? jpegBytes(banded(picture, QImage::Format_Grayscale8), false)
                                 : kind == u"bmp" ? testsupport::bmpOf(banded(picture), BmpLayout{})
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

    // No WebP decoder is installed: a WebP is refused as unreadable, with a text that names
    // only the formats that are read.
    void webpIsRefused()
    {
        static const char bytes[] = "RIFF\x1a\0\0\0WEBPVP8L\x0d\0\0\0\x2f\0\0\0\x10\x07\x10\x11\x11\x88\x88\xfe\x07\0";
        const QByteArray webp(bytes, sizeof bytes - 1);
        const PictureReader::Result result = PictureReader::decode(webp, {});
        QCOMPARE(result.fault, PictureFault::Unreadable);
        QCOMPARE(result.detail, QStringLiteral("not a PNG, JPEG, GIF or BMP picture"));
        QVERIFY(!PictureReader::sizeOf(webp).isValid());
    }

    // A bitmap of every layout shows the colours it holds at its size (as Qt's own decoder
    // shows them, where that keeps every bit of a channel), and the same colours, alpha too,
    // drawn into a box.
    void bitmapsShowTheirColours_data()
    {
        QTest::addColumn<BmpLayout>("layout");
        QTest::addColumn<int>("colours"); // 0: a gradient of every colour
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<int>("slack"); // how far a channel may be from the picture written
        const std::array<quint32, 4> none = {0, 0, 0, 0};
        const std::array<quint32, 4> argb = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
        QTest::newRow("1 bit") << BmpLayout{40, 1, 0, false, none} << 2 << false << 0;
        QTest::newRow("4 bits") << BmpLayout{40, 4, 0, false, none} << 16 << false << 0;
        QTest::newRow("8 bits") << BmpLayout{40, 8, 0, false, none} << 200 << false << 0;
        QTest::newRow("8 bits, top-down") << BmpLayout{40, 8, 0, true, none} << 200 << false << 0;
        QTest::newRow("8 bits, core header") << BmpLayout{12, 8, 0, false, none} << 100 << false << 0;
        QTest::newRow("24 bits") << BmpLayout{40, 24, 0, false, none} << 0 << false << 0;
        QTest::newRow("24 bits, top-down") << BmpLayout{40, 24, 0, true, none} << 0 << false << 0;
        QTest::newRow("24 bits, core header") << BmpLayout{12, 24, 0, false, none} << 0 << false << 0;
        QTest::newRow("32 bits") << BmpLayout{40, 32, 0, false, none} << 0 << false << 0;
        QTest::newRow("32 bits with alpha, V4 header") << BmpLayout{108, 32, 3, false, argb} << 0 << true << 0;
        QTest::newRow("32 bits with alpha, V5 header, top-down") << BmpLayout{124, 32, 3, true, argb} << 0 << true << 0;
        QTest::newRow("32 bits with alpha, V5 header without fields") << BmpLayout{124, 32, 0, false, argb} << 0 << true << 0;
        // Qt drops the low bits of these (white comes out 248) or shows none.
        QTest::newRow("16 bits, 5-5-5") << BmpLayout{40, 16, 0, false, none} << 0 << false << 4;
        QTest::newRow("16 bits, 5-6-5 fields") << BmpLayout{40, 16, 3, false, {0xF800, 0x7E0, 0x1F, 0}} << 0 << false << 4;
        QTest::newRow("32 bits, 10-10-10 fields") << BmpLayout{56, 32, 3, false, {0x3FF00000, 0xFFC00, 0x3FF, 0}}
                                                  << 0 << false << 1;
    }
    void bitmapsShowTheirColours()
    {
        QFETCH(BmpLayout, layout);
        QFETCH(int, colours);
        QFETCH(bool, alpha);
        QFETCH(int, slack);
        // At its own size, rows padded to whole words.
        const QImage picture = premultiplied(patterned(QSize(37, 23), colours, alpha));
        const QByteArray bmp = testsupport::bmpOf(picture, layout);
        const PictureReader::Result own = PictureReader::decode(bmp, {});
        QCOMPARE(own.fault, PictureFault::None);
        QCOMPARE(own.image.hasAlphaChannel(), alpha);
        QCOMPARE(PictureReader::sizeOf(bmp), QSize(37, 23));
        const QImage shown = premultiplied(own.image);
        if (slack == 0) {
            QCOMPARE(shown, premultiplied(QImage::fromData(bmp, "bmp")));
        }
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb a = shown.pixel(x, y);
                const QRgb b = picture.pixel(x, y);
                QVERIFY2(std::abs(qRed(a) - qRed(b)) <= slack && std::abs(qGreen(a) - qGreen(b)) <= slack
                             && std::abs(qBlue(a) - qBlue(b)) <= slack && qAlpha(a) == qAlpha(b),
                         qPrintable(QStringLiteral("%1 for %2 at %3, %4").arg(a, 8, 16).arg(b, 8, 16).arg(x).arg(y)));
            }
        }

        // Drawn into a box: each pixel of the box covers 4 x 4 of one quarter.
        const QImage quartered = quarters(QSize(40, 24), colours == 2 ? QList<QRgb>{0xFF102030, 0xFFE0D0C0, 0xFFE0D0C0, 0xFF102030}
                                                                    : QList<QRgb>{0xFF102030, 0x80E0D0C0, 0xFF40FF40, 0xC0FF0000});
        const QByteArray bytes = testsupport::bmpOf(alpha ? quartered : quartered.convertToFormat(QImage::Format_RGB32), layout);
        const QImage whole = premultiplied(PictureReader::decode(bytes, {}).image);
        const PictureReader::Result boxed = PictureReader::decode(bytes, {.box = QSize(10, 10)});
        QCOMPARE(boxed.fault, PictureFault::None);
        QCOMPARE(boxed.image.size(), QSize(10, 6));
        QCOMPARE(boxed.image.hasAlphaChannel(), alpha);
        const QImage small = premultiplied(boxed.image);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 10; ++x) {
                QCOMPARE(small.pixel(x, y), whole.pixel(x * 4 + 2, y * 4 + 2));
            }
        }
    }

    // A GIF shows its first frame as Qt's own decoder does: on its screen, the background
    // colour around it (transparent when the frame has a transparent colour), interlaced or
    // not, cut to the screen; where its codes end early, its background, never what memory held.
    void gifsShowTheirFirstFrame_data()
    {
        QTest::addColumn<testsupport::GifFrame>("gif");
        QTest::addColumn<QStringList>("shown"); // when its codes end early; else as Qt shows it
        const auto frame = [](QSize screen, QRect rect) {
            testsupport::GifFrame gif{screen, rect, sixteenColours(), {}};
            for (int i = 0; i < rect.width() * rect.height(); ++i) {
                gif.indexes.append(char((i * 7 + i / rect.width()) % 16));
            }
            gif.background = 5;
            return gif;
        };
        QTest::newRow("whole screen") << frame(QSize(7, 5), QRect(0, 0, 7, 5)) << QStringList();
        QTest::newRow("frame within its screen") << frame(QSize(7, 5), QRect(2, 1, 3, 3)) << QStringList();
        testsupport::GifFrame transparent = frame(QSize(7, 5), QRect(2, 1, 3, 3));
        transparent.transparent = 7;
        QTest::newRow("transparent colour") << transparent << QStringList();
        testsupport::GifFrame interlaced = frame(QSize(6, 11), QRect(0, 0, 6, 11));
        interlaced.interlaced = true;
        QTest::newRow("interlaced") << interlaced << QStringList();
        QTest::newRow("frame past its screen") << frame(QSize(4, 3), QRect(1, 1, 6, 6)) << QStringList();
        testsupport::GifFrame early = frame(QSize(4, 3), QRect(0, 0, 4, 3));
        early.indexes = QByteArray::fromHex("0102030405060708090A0B0C");
        early.given = 6;
        QTest::newRow("codes ending early") << early << QStringList{"1234", "5655", "5555"};
        early.interlaced = true;
        QTest::newRow("interlaced codes ending early") << early << QStringList{"1234", "5555", "9A55"};
    }
    void gifsShowTheirFirstFrame()
    {
        QFETCH(testsupport::GifFrame, gif);
        QFETCH(QStringList, shown);
        const QByteArray bytes = testsupport::gifFile(gif);
        const PictureReader::Result result = PictureReader::decode(bytes, {});
        QCOMPARE(result.fault, PictureFault::None);
        QCOMPARE(result.image.hasAlphaChannel(), gif.transparent >= 0);
        QCOMPARE(PictureReader::sizeOf(bytes), gif.screen);
        QCOMPARE(premultiplied(result.image), shown.isEmpty() ? premultiplied(QImage::fromData(bytes, "gif")) : described(shown));
        // Cut short, it is refused.
        QCOMPARE(PictureReader::decode(bytes.left(bytes.size() - 8), {}).fault, PictureFault::Unreadable);
    }

    // A GIF drawn into a box shows the colours it shows at its size, transparency too.
    void gifsKeepTheirColoursInABox()
    {
        for (const int transparent : {-1, 3}) {
            testsupport::GifFrame gif{QSize(40, 24), QRect(0, 0, 40, 24), sixteenColours(), {}};
            gif.transparent = transparent;
            for (int y = 0; y < 24; ++y) {
                for (int x = 0; x < 40; ++x) {
                    gif.indexes.append(char(y / 12 * 2 + x / 20 + 1));
                }
            }
            const QByteArray bytes = testsupport::gifFile(gif);
            const QImage whole = premultiplied(PictureReader::decode(bytes, {}).image);
            const PictureReader::Result boxed = PictureReader::decode(bytes, {.box = QSize(10, 10)});
            QCOMPARE(boxed.fault, PictureFault::None);
            QCOMPARE(boxed.image.size(), QSize(10, 6));
            const QImage small = premultiplied(boxed.image);
            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < 10; ++x) {
                    QCOMPARE(small.pixel(x, y), whole.pixel(x * 4 + 2, y * 4 + 2));
                }
            }
            QCOMPARE(small.pixel(0, 5) == 0, transparent == 3); // the lower left quarter
        }
    }

    // A GIF is drawn as its LZW codes say, whatever its encoder chose: every code size from 1
    // (two colours, whose first table entry already needs a wider code) to 8, strings of the
    // table, the code of the string being made (a run), strings longer than a row, a table of
    // 4096 strings kept and used on or cleared, clear codes before the pixels, interlaced.
    // Qt's own decoder reads the same codes the same way, but for a code size of 1.
    void gifsDrawTheirCodes_data()
    {
        QTest::addColumn<testsupport::GifFrame>("gif");
        QTest::addColumn<QList<int>>("reaches"); // which counts of the codes are not 0
        const auto frame = [](QSize size, int codeSize, const std::function<int(int x, int y)> &index) {
            testsupport::GifFrame gif{size, QRect(QPoint(0, 0), size), {}, {}};
            gif.codeSize = codeSize;
            for (int i = 0; i < 256; ++i) {
                gif.table.append(qRgb(i, (i * 97) % 256, 255 - (i * 37) % 256));
            }
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x) {
                    gif.indexes.append(char(index(x, y) % (1 << codeSize)));
                }
            }
            return gif;
        };
        // Runs (strings of one index), then repeating stripes of every index.
        const auto striped = [](int x, int y) { return y < 3 ? 1 : (x / 3 + y / 2) ^ (y % 5); };
        // Pseudo-random indexes: short strings, so that the table fills soon.
        const auto noise = [](int x, int y) {
            quint32 mixed = quint32(x) * 73856093u ^ quint32(y) * 19349663u;
            mixed ^= mixed >> 13;
            mixed *= 0x5BD1E995u;
            return int((mixed ^ (mixed >> 15)) >> 8);
        };
        enum Reach { Table, BeingMade, Widest, FullKept, ClearedWhenFull };
        for (int codeSize = 1; codeSize <= 8; ++codeSize) {
            QTest::addRow("code size %d", codeSize) << frame(QSize(37, 29), codeSize, striped) << QList<int>{Table, BeingMade};
        }
        testsupport::GifFrame kept = frame(QSize(160, 120), 8, noise);
        kept.keepFullTable = true;
        QTest::newRow("full table kept") << kept << QList<int>{Table, Widest, FullKept};
        testsupport::GifFrame cleared = kept;
        cleared.keepFullTable = false;
        QTest::newRow("full table cleared") << cleared << QList<int>{Table, Widest, ClearedWhenFull};
        testsupport::GifFrame twoBits = frame(QSize(200, 200), 2, noise);
        twoBits.keepFullTable = true;
        QTest::newRow("full table of 2-bit codes kept") << twoBits << QList<int>{Table, BeingMade, Widest, FullKept};
        QTest::newRow("runs longer than a row") << frame(QSize(5, 300), 1, [](int, int y) { return y / 150; })
                                                << QList<int>{Table, BeingMade};
        testsupport::GifFrame clears = frame(QSize(37, 29), 3, striped);
        clears.clearsFirst = 5000;
        QTest::newRow("clear codes first") << clears << QList<int>{Table, BeingMade};
        testsupport::GifFrame interlaced = frame(QSize(37, 29), 3, striped);
        interlaced.interlaced = true;
        QTest::newRow("interlaced") << interlaced << QList<int>{Table, BeingMade};
    }
    void gifsDrawTheirCodes()
    {
        QFETCH(testsupport::GifFrame, gif);
        QFETCH(QList<int>, reaches);
        testsupport::GifCodeCounts counts;
        const QByteArray bytes = testsupport::gifFile(gif, &counts);
        const QList<qint64> reached{counts.tableCodes, counts.entryBeingMade, counts.widestCodes, counts.withFullTable,
                                    counts.clearsWhenFull};
        for (const int reach : reaches) {
            QVERIFY2(reached.at(reach) > 0, qPrintable(QStringLiteral("the codes never reach case %1").arg(reach)));
        }
        QImage expected(gif.screen, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < gif.screen.height(); ++y) {
            for (int x = 0; x < gif.screen.width(); ++x) {
                expected.setPixel(x, y, gif.table.at(uchar(gif.indexes.at(qsizetype(y) * gif.screen.width() + x))));
            }
        }
        const PictureReader::Result result = PictureReader::decode(bytes, {});
        QCOMPARE(result.fault, PictureFault::None);
        QCOMPARE(premultiplied(result.image), expected);
        // (Qt's decoder never widens codes of a code size of 1: past the first pixel it draws
        // the background.)
        if (gif.codeSize > 1) {
            QCOMPARE(premultiplied(QImage::fromData(bytes, "gif")), expected);
        }
    }

    // Code sizes past 8 bits, or of none, are refused.
    void gifsOfNoCodeSizeAreRefused()
    {
        testsupport::GifFrame gif{QSize(4, 4), QRect(0, 0, 4, 4), sixteenColours(), QByteArray(16, '\3')};
        const QByteArray bytes = testsupport::gifFile(gif);
        const qsizetype codeSizeAt = 13 + 3 * 16 + 10; // after the screen, its table and the frame's header
        QCOMPARE(bytes.at(codeSizeAt), char(4));
        for (const int codeSize : {0, 9, 12, 255}) {
            QByteArray broken = bytes;
            broken[codeSizeAt] = char(codeSize);
            const PictureReader::Result result = PictureReader::decode(broken, {});
            QCOMPARE(result.fault, PictureFault::Unreadable);
            QVERIFY(result.image.isNull());
        }
    }

    // Work between rows reaches the time bound and the stop too: comments before the frame (in
    // blocks, or empty), clear codes (which give no pixel) by the thousand, frame rows outside the
    // screen (which draw none). Each GIF is cut short, so that read to its end without a look
    // it is refused for that.
    void gifsEndWhenNoRowComes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        testsupport::GifFrame clears{QSize(100, 100), QRect(0, 0, 100, 100), sixteenColours(), QByteArray(100 * 100, '\2')};
        clears.clearsFirst = 1000 * 1000;
        QByteArray cut = testsupport::gifFile(clears);
        QTest::newRow("clear codes") << cut.left(cut.size() / 2);
        const QByteArray comment = QByteArray("\x21\xFE", 2) + QByteArray("\x01\x41", 2).repeated(1 << 20) + '\0';
        const QByteArray commented = cut.left(13 + 3 * 16) + comment; // after the screen and its table
        QTest::newRow("comment before the frame") << commented.left(commented.size() / 2);
        const QByteArray empty = cut.left(13 + 3 * 16) + QByteArray("\x21\xFE\x00", 3).repeated(1 << 20);
        QTest::newRow("empty comments before the frame") << empty;
        const auto outside = [](QSize screen, QRect frame) {
            testsupport::GifFrame gif{screen, frame, sixteenColours(), {}};
            for (int i = 0; i < frame.width() * frame.height(); ++i) {
                gif.indexes.append(char((quint32(i) * 2654435761u) >> 28));
            }
            const QByteArray bytes = testsupport::gifFile(gif);
            return bytes.left(bytes.size() / 2);
        };
        QTest::newRow("frame below its screen") << outside(QSize(4, 4), QRect(0, 4, 300, 300));
        QTest::newRow("frame past a screen of one pixel") << outside(QSize(1, 1), QRect(0, 0, 300, 300));
    }
    void gifsEndWhenNoRowComes()
    {
        QFETCH(QByteArray, bytes);
        endsAtTheBoundAndTheStop(bytes, 3);
    }

    // A run-length bitmap shows the pixels its codes give and, where they skip pixels (a row
    // ended short, a jump, the bitmap ended early), transparency, never what memory held; at
    // its size and at an exact size. Codes that end before the bitmap, and pixels said to start
    // past the end of the file, are refused.
    void runLengthBitmapsShowOnlyTheirPixels_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<QByteArray>("codes"); // of a bitmap of 6 x 3, bottom row first
        QTest::addColumn<QStringList>("shown"); // top row first; empty: refused
        QTest::addColumn<bool>("startsPastTheEnd");
        const auto codes = [](std::initializer_list<int> bytes) {
            QByteArray codes;
            for (const int b : bytes) {
                codes.append(char(b));
            }
            return codes;
        };
        QTest::newRow("RLE8 whole rows, runs and an absolute run")
            << 8 << codes({6, 1, 0, 0, 3, 2, 3, 3, 0, 0, 0, 6, 1, 2, 3, 4, 5, 6, 0, 0, 0, 1})
            << QStringList{"123456", "222333", "111111"} << false;
        QTest::newRow("RLE8 row ended short") << 8 << codes({2, 1, 0, 0, 6, 2, 0, 0, 6, 3, 0, 1})
                                              << QStringList{"333333", "222222", "11...."} << false;
        QTest::newRow("RLE8 bitmap ended early") << 8 << codes({6, 1, 0, 0, 0, 1})
                                                 << QStringList{"......", "......", "111111"} << false;
        QTest::newRow("RLE8 jump") << 8 << codes({2, 1, 0, 2, 2, 1, 2, 4, 0, 0, 6, 5, 0, 1})
                                   << QStringList{"555555", "....44", "11...."} << false;
        QTest::newRow("RLE8 jump within a row") << 8 << codes({1, 1, 0, 2, 3, 0, 2, 7, 0, 0, 6, 5, 0, 0, 6, 6, 0, 1})
                                                << QStringList{"666666", "555555", "1...77"} << false;
        QTest::newRow("RLE8 jump past the last row") << 8 << codes({6, 1, 0, 2, 0, 5})
                                                     << QStringList{"......", "......", "111111"} << false;
        QTest::newRow("RLE8 absolute run of odd length")
            << 8 << codes({0, 3, 7, 8, 9, 0, 3, 10, 0, 0, 6, 1, 0, 0, 6, 2, 0, 1})
            << QStringList{"222222", "111111", "789AAA"} << false;
        QTest::newRow("RLE8 run past the row's end") << 8 << codes({9, 1, 0, 0, 6, 2, 0, 0, 6, 3, 0, 1})
                                                     << QStringList{"333333", "222222", "111111"} << false;
        QTest::newRow("RLE8 last row without end of bitmap") << 8 << codes({6, 1, 0, 0, 6, 2, 0, 0, 6, 3, 0, 0})
                                                             << QStringList{"333333", "222222", "111111"} << false;
        QTest::newRow("RLE4 runs and an odd absolute run")
            << 4 << codes({6, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 1, 0x80, 0, 0, 3, 0x9A, 0, 1})
            << QStringList{"9A9...", "345678", "121212"} << false;
        QTest::newRow("RLE4 row ended short") << 4 << codes({2, 0xBB, 0, 0, 6, 0xCD, 0, 0, 6, 0xEF, 0, 1})
                                              << QStringList{"EFEFEF", "CDCDCD", "BB...."} << false;
        QTest::newRow("RLE8 codes ending before the bitmap") << 8 << codes({6, 1, 0, 0}) << QStringList() << false;
        QTest::newRow("RLE8 absolute run past the end") << 8 << codes({0, 6, 1, 2}) << QStringList() << false;
        QTest::newRow("RLE8 pixels past the end") << 8 << codes({6, 1, 0, 1}) << QStringList() << true;
        QTest::newRow("RLE4 pixels past the end") << 4 << codes({6, 0x11, 0, 1}) << QStringList() << true;
    }
    void runLengthBitmapsShowOnlyTheirPixels()
    {
        QFETCH(int, bits);
        QFETCH(QByteArray, codes);
        QFETCH(QStringList, shown);
        QFETCH(bool, startsPastTheEnd);
        const BmpLayout layout{40, bits, bits == 8 ? 1u : 2u, false, {}};
        const QList<QRgb> palette = sixteenColours();
        const QByteArray plain = testsupport::bmpFile(QSize(6, 3), layout, palette, codes);
        const QByteArray bmp = startsPastTheEnd
                                   ? testsupport::bmpFile(QSize(6, 3), layout, palette, codes, quint32(plain.size() + 64))
                                   : plain;
        for (const QSize exact : {QSize(), QSize(3, 3)}) {
            const PictureReader::Result result = PictureReader::decode(bmp, {.exact = exact});
            if (shown.isEmpty()) {
                QCOMPARE(result.fault, PictureFault::Unreadable);
                QVERIFY(result.image.isNull());
                continue;
            }
            QCOMPARE(result.fault, PictureFault::None);
            const QImage expected = described(shown);
            QCOMPARE(result.image.hasAlphaChannel(), shown.join(QString()).contains(u'.'));
            if (!exact.isValid()) {
                QCOMPARE(premultiplied(result.image), expected);
                continue;
            }
            // Pairs of pixels averaged.
            const QImage half = premultiplied(result.image);
            QCOMPARE(half.size(), exact);
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < 3; ++x) {
                    const QRgb a = expected.pixel(2 * x, y);
                    const QRgb b = expected.pixel(2 * x + 1, y);
                    const QRgb mean = qRgba((qRed(a) + qRed(b) + 1) / 2, (qGreen(a) + qGreen(b) + 1) / 2,
                                            (qBlue(a) + qBlue(b) + 1) / 2, (qAlpha(a) + qAlpha(b) + 1) / 2);
                    QCOMPARE(half.pixel(x, y), mean);
                }
            }
        }
    }

    // A top-down bitmap (a negative height) is held to its budget and its box as its
    // bottom-up twin is, and shows the same picture.
    void topDownBitmapsKeepTheirBounds()
    {
        const QImage picture = patterned(QSize(24, 16), 0);
        const QByteArray upward = testsupport::bmpOf(picture, BmpLayout{});
        const QByteArray downward = testsupport::bmpOf(picture, BmpLayout{.topDown = true});
        for (const QByteArray &bmp : {upward, downward}) {
            QCOMPARE(PictureReader::sizeOf(bmp), QSize(24, 16));
            PictureReader::Request tight;
            tight.budget.maxPixels = 257;
            const PictureReader::Result refused = PictureReader::decode(bmp, tight);
            QCOMPARE(refused.fault, PictureFault::TooLarge);
            QVERIFY(refused.image.isNull());
            PictureReader::Request exact = tight;
            exact.exact = QSize(10, 10);
            QCOMPARE(PictureReader::decode(bmp, exact).fault, PictureFault::TooLarge);
        }
        const PictureReader::Result up = PictureReader::decode(upward, {.box = QSize(10, 10)});
        const PictureReader::Result down = PictureReader::decode(downward, {.box = QSize(10, 10)});
        QCOMPARE(down.fault, PictureFault::None);
        QCOMPARE(down.image.size(), QSize(10, 6));
        QCOMPARE(down.image, up.image);
        QCOMPARE(PictureReader::decode(downward, {}).image, PictureReader::decode(upward, {}).image);
    }

    // Run-length codes that never end a row (runs and absolute runs past the end of a row of
    // one pixel, jumps along it) still reach the time bound and the stop: a bitmap of a hundred
    // thousand of them, and no end, ends as timed out or stopped when its bound is short or it
    // is told to stop, not read to its end (where, with time to spare, it is refused as cut
    // short).
    void runLengthCodesReachTheBounds_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<QByteArray>("code"); // repeated in a bitmap of 1 x 1
        QTest::newRow("RLE8 runs past the row") << 8 << QByteArray("\xFF\x01", 2);
        QTest::newRow("RLE4 runs past the row") << 4 << QByteArray("\xFF\x12", 2);
        QTest::newRow("RLE8 absolute runs past the row") << 8 << QByteArray("\x00\x03\x01\x02\x03\x00", 6);
        QTest::newRow("RLE8 jumps along the row") << 8 << QByteArray("\x00\x02\x01\x00", 4);
    }
    void runLengthCodesReachTheBounds()
    {
        QFETCH(int, bits);
        QFETCH(QByteArray, code);
        const BmpLayout layout{40, bits, bits == 8 ? 1u : 2u, false, {}};
        const QByteArray bmp = testsupport::bmpFile(QSize(1, 1), layout, sixteenColours(), code.repeated(100000));
        int looked = 0;
        endsAtTheBoundAndTheStop(bmp, 2, &looked);
        QCOMPARE(looked, 2);
    }

    // Bitmap headers that do not hold together. Bit fields that are not channels of their own
    // (a mask with a gap, two masks sharing bits, an alpha mask over a colour) are refused. An
    // alpha mask that a 32-bit bitmap without bit fields names over its colour bytes, or on
    // part of its fourth byte, is not read: its colours are opaque, as Qt shows them. Pixels
    // said to start within the headers or the colour table are read from the end of the table,
    // as Qt reads them, never the headers drawn as pixels.
    void inconsistentBitmapHeaders_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QImage>("shown"); // the picture the file holds; null: refused
        const QImage translucent = patterned(QSize(16, 24), 0, true);
        QImage opaque = translucent.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < opaque.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(opaque.scanLine(y));
            for (int x = 0; x < opaque.width(); ++x) {
                line[x] |= 0xFF000000;
            }
        }
        opaque.reinterpretAsFormat(QImage::Format_RGB32);
        const auto fields = [&translucent](int headerSize, int bits, std::array<quint32, 4> masks) {
            return testsupport::bmpOf(translucent, BmpLayout{headerSize, bits, 3, false, masks});
        };
        QTest::newRow("red field sharing green's bits")
            << fields(124, 32, {0xFFFF00, 0xFF00, 0xFF, 0xFF000000}) << QImage();
        QTest::newRow("red field with a gap") << fields(124, 32, {0xF0F000, 0xF00, 0xFF, 0xFF000000}) << QImage();
        QTest::newRow("alpha field over blue") << fields(108, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF0000FF}) << QImage();
        QTest::newRow("16-bit blue field sharing green's bits")
            << fields(56, 16, {0xF800, 0x7E0, 0x3F, 0}) << QImage();
        QTest::newRow("16-bit green field with a gap") << fields(40, 16, {0xF800, 0x6E0, 0x1F, 0}) << QImage();
        const auto plain = [&translucent](int headerSize, quint32 alpha) {
            return testsupport::bmpOf(translucent, BmpLayout{headerSize, 32, 0, false, {0xFF0000, 0xFF00, 0xFF, alpha}});
        };
        QTest::newRow("no bit fields, alpha mask over the colours") << plain(124, 0xFF00FF00) << opaque;
        QTest::newRow("no bit fields, alpha mask of four bits") << plain(108, 0xF0000000) << opaque;
        QTest::newRow("no bit fields, alpha mask of the fourth byte") << plain(124, 0xFF000000) << translucent;

        const auto startingAt = [](QByteArray bmp, quint32 at) {
            for (int i = 0; i < 4; ++i) {
                bmp[10 + i] = char((at >> (8 * i)) & 0xFF);
            }
            return bmp;
        };
        const QImage colours = patterned(QSize(16, 24), 200).convertToFormat(QImage::Format_RGB32);
        const QByteArray palette = testsupport::bmpOf(colours, BmpLayout{40, 8, 0, false, {}});
        QTest::newRow("pixels said to start within the colour table") << startingAt(palette, 14 + 40 + 100) << colours;
        QTest::newRow("pixels said to start within the header") << startingAt(palette, 20) << colours;
        QTest::newRow("pixels said to start at 0") << startingAt(palette, 0) << colours;
        const QImage rgb = patterned(QSize(16, 24), 0).convertToFormat(QImage::Format_RGB32);
        QTest::newRow("24-bit pixels said to start within the header")
            << startingAt(testsupport::bmpOf(rgb, BmpLayout{}), 30) << rgb;
        QTest::newRow("bit fields, pixels said to start within the masks")
            << startingAt(fields(40, 32, {0xFF0000, 0xFF00, 0xFF, 0}), 14 + 40 + 4) << opaque;
        const QByteArray codes("\x06\x01\x00\x00\x06\x02\x00\x00\x06\x03\x00\x01", 12);
        const QByteArray runs = testsupport::bmpFile(QSize(6, 3), BmpLayout{40, 8, 1, false, {}}, sixteenColours(), codes);
        QTest::newRow("RLE8 said to start within the colour table")
            << startingAt(runs, 14 + 40 + 8) << described({"333333", "222222", "111111"}).convertToFormat(QImage::Format_RGB32);
    }
    void inconsistentBitmapHeaders()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QImage, shown);
        for (const QSize box : {QSize(), QSize(8, 8)}) {
            const PictureReader::Result result = PictureReader::decode(bytes, {.box = box});
            if (shown.isNull()) {
                QCOMPARE(result.fault, PictureFault::Unreadable);
                QVERIFY(result.image.isNull());
                QVERIFY(!PictureReader::sizeOf(bytes).isValid());
                continue;
            }
            QCOMPARE(result.fault, PictureFault::None);
            QCOMPARE(result.image.hasAlphaChannel(), shown.hasAlphaChannel());
            if (box.isValid()) {
                QVERIFY(result.image.width() <= box.width() && result.image.height() <= box.height());
                continue;
            }
            QCOMPARE(premultiplied(result.image), premultiplied(shown));
            QCOMPARE(premultiplied(result.image), premultiplied(QImage::fromData(bytes, "bmp")));
        }
    }

    // A PNG wider or taller than the PNG library's own limit of a million pixels a side is held
    // to the reader's budget like any other: past it, too large (never damaged); within it, read.
    // Its size is told from its header either way.
    void pngSidesPastAMillion_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("declared");
        QTest::addColumn<qint64>("maxPixels");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<PictureFault>("fault");
        QTest::addColumn<QSize>("decoded");
        const qint64 budget = PictureReader::Budget().maxPixels;
        for (const QSize claimed : {QSize(1000001, 70), QSize(70, 1000001)}) {
            QTest::addRow("header of %d x %d", claimed.width(), claimed.height())
                << pngClaiming(claimed) << claimed << budget << QSize() << PictureFault::TooLarge << QSize();
        }
        const QSize wide(1000001, 1);
        const PngLayout grey{.depth = 8, .colourType = 0};
        const QByteArray line = pngOf(wide, grey, halves(wide, grey));
        QTest::newRow("1000001 x 1 past a budget of a million pixels")
            << line << wide << qint64(1000000) << QSize() << PictureFault::TooLarge << QSize();
        QTest::newRow("1000001 x 1 at its size") << line << wide << budget << QSize() << PictureFault::None << wide;
        QTest::newRow("1000001 x 1 in a box") << line << wide << budget << QSize(1000, 1000) << PictureFault::None
                                              << QSize(1000, 1);
    }
    void pngSidesPastAMillion()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, maxPixels);
        QFETCH(QSize, box);
        QFETCH(PictureFault, fault);
        QFETCH(QSize, decoded);
        QFETCH(QSize, declared);
        PictureReader::Request request{.box = box};
        request.budget.maxPixels = maxPixels;
        QCOMPARE(PictureReader::sizeOf(bytes), declared);
        const PictureReader::Result result = PictureReader::decode(bytes, request);
        QCOMPARE(result.fault, fault);
        QCOMPARE(result.image.size(), decoded.isValid() ? decoded : QSize(0, 0));
        if (fault == PictureFault::None) {
            // The left half at a third, the right half full.
            const QImage image = result.image.convertToFormat(QImage::Format_Grayscale8);
            QCOMPARE(image.pixelColor(0, 0), QColor(85, 85, 85));
            QCOMPARE(image.pixelColor(image.width() - 1, 0), QColor(255, 255, 255));
        }
    }

    // Large palette, 1-bit and grey pictures (BMP, GIF, JPEG) drawn into a box take little more
    // than the box: each is read in a copy of this test that measures what its decoding adds to
    // the program's memory. Decoded whole in 32 bits first, a BMP or GIF of 2000 x 2000 would add
    // 16 MB, twice what it may. A grey JPEG is read at the size its decoder scales it to (2100 x
    // 2100 of a 4200 x 4200 one drawn in an 1100 box) in grey: it adds less than that picture
    // takes in 32 bits (17 MB), which the image reader's own way adds beside the box and more.
    void largePicturesFitTheirBox_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("box");
        QTest::addColumn<qint64>("allowedKb"); // the most its decoding may add
        const QSize size(2000, 2000);
        const int box = 512;
        const qint64 allowedKb = qint64(size.width()) * size.height() * 4 / 2 / 1024;
        const QList<QRgb> bands = {qRgb(0, 0, 255), qRgb(255, 255, 0)};
        for (const int bits : {1, 4, 8}) {
            const qsizetype stride = (qsizetype(size.width()) * bits + 31) / 32 * 4;
            QByteArray rows(stride * size.height(), '\0');
            // The lower half (the rows stored first) of the second colour.
            std::memset(rows.data(), bits == 1 ? 0xFF : bits == 4 ? 0x11 : 0x01, size_t(stride * size.height() / 2));
            QTest::addRow("BMP of %d bits", bits)
                << testsupport::bmpFile(size, BmpLayout{40, bits, 0, false, {}}, bands, rows) << box << allowedKb;
        }
        QByteArray codes;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); x += 250) {
                codes += QByteArray(1, char(250)) + char(y < size.height() / 2 ? 1 : 0);
            }
            codes += QByteArray(2, '\0');
        }
        codes += QByteArray("\0\1", 2);
        QTest::newRow("RLE8 BMP") << testsupport::bmpFile(size, BmpLayout{40, 8, 1, false, {}}, bands, codes) << box
                                  << allowedKb;
        testsupport::GifFrame gif{size, QRect(QPoint(0, 0), size), bands, QByteArray(qsizetype(size.width()) * size.height(), '\1')};
        std::memset(gif.indexes.data(), 0, size_t(gif.indexes.size() / 2));
        QTest::newRow("GIF") << testsupport::gifFile(gif) << box << allowedKb;
        QTest::newRow("grey JPEG") << jpegBytes(banded(QSize(4200, 4200), QImage::Format_Grayscale8), false) << 1100
                                   << qint64(2100) * 2100 * 4 / 1024;
    }
    void largePicturesFitTheirBox()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, box);
        QFETCH(qint64, allowedKb);
        const ChildReading read = readInChild(bytes, box);
        if (QTest::currentTestFailed()) {
            return;
        }
        QCOMPARE(read.fault, PictureFault::None);
        QCOMPARE(read.size, QSize(box, box));
        QVERIFY2(read.decodingKb < allowedKb,
                 qPrintable(QStringLiteral("decoding took %1 KB of the %2 allowed").arg(read.decodingKb).arg(allowedKb)));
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

        // So do the bitmaps and GIFs the reader decodes itself, row by row, at their size or
        // into a box.
        const QImage picture = banded(QSize(300, 200));
        testsupport::GifFrame gif{QSize(300, 200), QRect(0, 0, 300, 200), {qRgb(255, 255, 255)},
                                  QByteArray(300 * 200, '\0')};
        for (const QByteArray &own : {testsupport::bmpOf(picture, BmpLayout{}), testsupport::gifFile(gif)}) {
            for (const QSize box : {QSize(), QSize(30, 30)}) {
                QCOMPARE(PictureReader::decode(own, {.box = box}).fault, PictureFault::None);
                late.box = box;
                QCOMPARE(PictureReader::decode(own, late).fault, PictureFault::TimedOut);
                asked = 0;
                stopped.box = box;
                const PictureReader::Result ended = PictureReader::decode(own, stopped);
                QCOMPARE(ended.fault, PictureFault::Stopped);
                QVERIFY(ended.image.isNull());
            }
        }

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
    // As the application does at start: a test function run alone finds the limit set too.
    PictureReader::setUpDecoding();
    PictureReaderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_picture_reader.moc"
