// The one picture reader against Qt's QImageReader asked for the same scaled size, on pictures
// of 8000 x 8000 drawn into a 400-pixel box, read from bytes in memory: a PNG, a JPEG, GIFs
// (one byte a code, and of LZW strings: a detailed one of 256 colours and one of two flat
// bands, "make_ms" the time the test support takes to code it) and a BMP (palette, 8 bits a
// pixel), and a PNG whose pixel data comes in 1-byte chunks (the reader's cost per read shows
// there). Each iteration decodes the picture both ways, in turn; "ratio" is the reader's time
// over Qt's. Then how soon a time bound of 50 ms ends GIFs whose work gives no row: about 120 MB
// of clear codes over 100 x 100 pixels, as many bytes of a comment's 1-byte blocks before a
// frame of 100 x 100, and an 8000 x 8000 frame on a screen of 1 x 1;
// "bounded_ms" against "unbounded_ms", the time without a bound, and "timed_out" the share of
// bounded readings the bound ended.
#include "qt_benchmark_main.h"

#include <zuno_editor/public/picture_reader.h>

#include <hostile_pictures.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>

using namespace zuno::editor;

namespace {

constexpr int kSide = 8000;
constexpr int kBox = 400;

/// A picture of some detail: gradients, rings and a faint grain, compressed about as a
/// photograph of few colours is (a PNG of 40 to 60 MB).
QImage detailed()
{
    QImage image(kSide, kSide, QImage::Format_RGB32);
    for (int y = 0; y < kSide; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < kSide; ++x) {
            const int ring = ((x - kSide / 2) * (x - kSide / 2) + (y - kSide / 3) * (y - kSide / 3)) / 9000;
            const int grain = int((quint32(x) * 2654435761u ^ quint32(y) * 40503u) >> 30);
            row[x] = qRgb((x * 255 / kSide + grain) & 0xFF, (y * 255 / kSide + ring) & 0xFF, (ring * 3) & 0xFF);
        }
    }
    return image;
}

QByteArray written(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

/// `png` with its pixel data in chunks of one byte each.
QByteArray inOneByteChunks(const QByteArray &png)
{
    QByteArray data;
    QByteArray head;
    QByteArray tail;
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        if (type == "IDAT") {
            data += png.mid(at + 8, length);
        } else if (data.isEmpty()) {
            head += png.mid(at, 12 + length);
        } else {
            tail += png.mid(at, 12 + length);
        }
        at += 12 + length;
    }
    QByteArray out = png.left(8) + head;
    out.reserve(out.size() + data.size() * 13 + tail.size());
    for (const char byte : std::as_const(data)) {
        out += testsupport::pngChunk("IDAT", QByteArray(1, byte));
    }
    return out + tail;
}

/// The picture of `detailed` in 256 colours, as a GIF of LZW strings.
QByteArray detailedGif()
{
    testsupport::GifFrame gif{QSize(kSide, kSide), QRect(0, 0, kSide, kSide), {}, {}};
    gif.codeSize = 8;
    for (int i = 0; i < 256; ++i) {
        gif.table.append(qRgb(i & 0xF0, (i & 0x0F) << 4, (i * 7) & 0xFF));
    }
    gif.indexes.resize(qsizetype(kSide) * kSide);
    auto *index = reinterpret_cast<uchar *>(gif.indexes.data());
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const int ring = ((x - kSide / 2) * (x - kSide / 2) + (y - kSide / 3) * (y - kSide / 3)) / 9000;
            const int grain = int((quint32(x) * 2654435761u ^ quint32(y) * 40503u) >> 30);
            *index++ = uchar((((x * 255 / kSide + grain) & 0xF0)) | (((y * 255 / kSide + ring) >> 4) & 0x0F));
        }
    }
    return testsupport::gifFile(gif);
}

/// A frame of two flat bands, its upper half of the first colour, on a screen of `screen`.
QByteArray bandsGif(QSize screen)
{
    testsupport::GifFrame gif{screen, QRect(0, 0, kSide, kSide), {qRgb(0, 0, 255), qRgb(255, 255, 0)},
                              QByteArray(qsizetype(kSide) * kSide, '\1')};
    std::memset(gif.indexes.data(), 0, size_t(gif.indexes.size() / 2));
    return testsupport::gifFile(gif);
}

/// The time the test support took to code each GIF of LZW strings.
std::map<std::string, double> &makeMs()
{
    static std::map<std::string, double> made;
    return made;
}

const QByteArray &picture(const std::string &kind)
{
    static std::map<std::string, QByteArray> made;
    auto found = made.find(kind);
    if (found != made.end()) {
        return found->second;
    }
    QByteArray bytes;
    if (kind == "png") {
        bytes = written(detailed(), "png", 70); // zlib level 2, the library's filters
    } else if (kind == "jpeg") {
        bytes = written(detailed(), "jpeg", 90);
    } else if (kind == "gif") {
        bytes = testsupport::gifBytes(detailed());
    } else if (kind == "gif_lzw" || kind == "gif_bands" || kind == "gif_outside_screen") {
        QElapsedTimer timer;
        timer.start();
        bytes = kind == "gif_lzw"     ? detailedGif()
                : kind == "gif_bands" ? bandsGif(QSize(kSide, kSide))
                                      : bandsGif(QSize(1, 1));
        makeMs()[kind] = double(timer.nsecsElapsed()) / 1e6;
    } else if (kind == "gif_extensions") {
        // A comment of 1-byte sub-blocks before the frame.
        testsupport::GifFrame gif{QSize(100, 100), QRect(0, 0, 100, 100), {qRgb(0, 0, 0)}, QByteArray(100 * 100, '\0')};
        const QByteArray small = testsupport::gifFile(gif);
        const qsizetype frameAt = 13 + 3 * 16; // after the screen and its table
        const QByteArray comment = QByteArray("\x21\xFE", 2) + QByteArray("\x01\x41", 2).repeated(60 * 1000 * 1000) + '\0';
        bytes = small.left(frameAt) + comment + small.mid(frameAt);
    } else if (kind == "gif_clear_codes") {
        testsupport::GifFrame gif{QSize(100, 100), QRect(0, 0, 100, 100), {qRgb(0, 0, 0)}, QByteArray(100 * 100, '\0')};
        gif.codeSize = 8; // codes of 9 bits: 8 in 9 bytes
        gif.clearsFirst = qint64(120) * 1000 * 1000 / 9 * 8;
        bytes = testsupport::gifFile(gif);
    } else if (kind == "bmp") {
        bytes = written(detailed().convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither), "bmp", -1);
    } else {
        // Bands of a few hundred rows each: little pixel data, in about two million chunks.
        const testsupport::PngLayout layout{.depth = 8, .colourType = 2};
        bytes = inOneByteChunks(testsupport::pngOf(QSize(kSide, kSide), layout, [](int y, quint16 *samples) {
            for (int x = 0; x < kSide; ++x, samples += 3) {
                samples[0] = quint16(x * 255 / kSide);
                samples[1] = quint16((y / 300) * 37 % 256);
                samples[2] = quint16((x / 500 + y / 300) % 2 * 255);
            }
        }));
    }
    return made.emplace(kind, std::move(bytes)).first->second;
}

QImage readByQt(const QByteArray &bytes, QSize scaled)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setScaledSize(scaled);
    return reader.read();
}

void BM_ReaderAgainstQt(benchmark::State &state, const std::string &kind)
{
    PictureReader::setUpDecoding();
    const QByteArray &bytes = picture(kind);
    qint64 readerNs = 0;
    qint64 qtNs = 0;
    QSize drawn;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const PictureReader::Result result = PictureReader::decode(bytes, {.box = QSize(kBox, kBox)});
        readerNs += timer.nsecsElapsed();
        if (result.fault != PictureFault::None) {
            state.SkipWithError(qPrintable(result.detail));
            return;
        }
        drawn = result.image.size();
        timer.start();
        const QImage qt = readByQt(bytes, drawn);
        qtNs += timer.nsecsElapsed();
        if (qt.size() != drawn) {
            state.SkipWithError("Qt's reader read no picture");
            return;
        }
    }
    const double iterations = double(state.iterations());
    state.counters["reader_ms"] = double(readerNs) / 1e6 / iterations;
    state.counters["qt_ms"] = double(qtNs) / 1e6 / iterations;
    state.counters["ratio"] = double(readerNs) / double(qtNs);
    state.counters["file_MB"] = double(bytes.size()) / (1 << 20);
    if (makeMs().count(kind)) {
        state.counters["make_ms"] = makeMs()[kind];
    }
}
BENCHMARK_CAPTURE(BM_ReaderAgainstQt, png, std::string("png"))->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReaderAgainstQt, png_one_byte_chunks, std::string("chunks"))
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReaderAgainstQt, jpeg, std::string("jpeg"))->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReaderAgainstQt, gif, std::string("gif"))->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReaderAgainstQt, gif_lzw, std::string("gif_lzw"))->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReaderAgainstQt, gif_bands, std::string("gif_bands"))->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReaderAgainstQt, bmp, std::string("bmp"))->Iterations(4)->Unit(benchmark::kMillisecond);

void BM_GifBoundWithoutRows(benchmark::State &state, const std::string &kind)
{
    PictureReader::setUpDecoding();
    const QByteArray &bytes = picture(kind);
    qint64 boundedNs = 0;
    qint64 unboundedNs = 0;
    int timedOut = 0;
    for (auto _ : state) {
        PictureReader::Request bounded;
        bounded.budget.timeoutMs = 50;
        QElapsedTimer timer;
        timer.start();
        const PictureReader::Result result = PictureReader::decode(bytes, bounded);
        boundedNs += timer.nsecsElapsed();
        timedOut += result.fault == PictureFault::TimedOut ? 1 : 0;
        timer.start();
        const PictureReader::Result whole = PictureReader::decode(bytes, {});
        unboundedNs += timer.nsecsElapsed();
        if (whole.fault != PictureFault::None) {
            state.SkipWithError(qPrintable(whole.detail));
            return;
        }
    }
    const double iterations = double(state.iterations());
    state.counters["bounded_ms"] = double(boundedNs) / 1e6 / iterations;
    state.counters["unbounded_ms"] = double(unboundedNs) / 1e6 / iterations;
    state.counters["file_MB"] = double(bytes.size()) / (1 << 20);
    // The share of bounded readings that ended by the bound (1: all), not by their end.
    state.counters["timed_out"] = double(timedOut) / iterations;
}
BENCHMARK_CAPTURE(BM_GifBoundWithoutRows, clear_codes, std::string("gif_clear_codes"))
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GifBoundWithoutRows, extension_blocks, std::string("gif_extensions"))
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GifBoundWithoutRows, frame_outside_screen, std::string("gif_outside_screen"))
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QGuiApplication>(argc, argv);
}
