// The one picture reader against Qt's QImageReader asked for the same scaled size, on pictures
// of 8000 x 8000 drawn into a 400-pixel box, read from bytes in memory: a PNG, a JPEG, a GIF
// and a BMP (palette, 8 bits a pixel), and a PNG whose pixel data comes in 1-byte chunks (the
// reader's cost per read shows there). Each iteration decodes the picture both ways, in turn;
// "ratio" is the reader's time over Qt's.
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
}
BENCHMARK_CAPTURE(BM_ReaderAgainstQt, png, std::string("png"))->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReaderAgainstQt, png_one_byte_chunks, std::string("chunks"))
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReaderAgainstQt, jpeg, std::string("jpeg"))->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReaderAgainstQt, gif, std::string("gif"))->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReaderAgainstQt, bmp, std::string("bmp"))->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QGuiApplication>(argc, argv);
}
