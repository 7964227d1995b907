// Document printing's page images against pdftoppm, in one run (Release build, no sanitizers):
//   cmake --build build-release --target bench_document && build-release/bench/bench_document
// The document: 20 A4 pages written by QPdfWriter, each with text, a photo-like picture and a
// gradient. Per page: rendering at three times the page size (216 dpi) onto white and encoding
// the PNG, as the document page does; the rendering alone; the trim of a rendered page.
// The peer renders the same file with `pdftoppm -r 216 -png` and with `-r 216` (PPM, no
// encoding); its figures are the whole run divided by the number of pages, as is
// "Document/QtPdfPng", the application's whole-document rendering.
#include "qt_benchmark_main.h"

#include <feature/document/page_image_util.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tessivane::document;

namespace {

constexpr int kPages = 20;

/// A photo-like picture: smooth colour fields with noise, which compresses like a photograph.
QImage photo()
{
    QImage image(1200, 800, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random.bounded(24u));
            line[x] = qRgb((x * 255 / image.width() + noise) % 256, (y * 200 / image.height() + noise) % 256,
                           (128 + (x + y) / 16 + noise) % 256);
        }
    }
    return image;
}

/// The 20-page document, written once per run.
const QString &documentPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("document.pdf"));
        QPdfWriter writer(file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(300);
        const QImage picture = photo();
        QPainter painter(&writer);
        const QRect page = painter.viewport();
        for (int i = 0; i < kPages; ++i) {
            if (i > 0) {
                writer.newPage();
            }
            QLinearGradient gradient(page.topLeft(), page.bottomRight());
            gradient.setColorAt(0, QColor(0xFFE8F0FFu));
            gradient.setColorAt(1, QColor(0xFFFFF4E0u));
            painter.fillRect(QRect(150, 150, page.width() - 300, 500), gradient);
            QFont font = painter.font();
            font.setPointSize(20);
            font.setBold(true);
            painter.setFont(font);
            painter.drawText(QPointF(200, 450), QStringLiteral("Page %1 of the benchmark document").arg(i + 1));
            painter.drawImage(QRect(150, 750, 1500, 1000), picture);
            font.setPointSize(10);
            font.setBold(false);
            painter.setFont(font);
            for (int line = 0; line < 40; ++line) {
                painter.drawText(QPointF(150, 1900 + line * 45),
                                 QStringLiteral("Line %1: the quick brown fox jumps over the lazy dog, 0123456789.")
                                     .arg(line + 1));
            }
        }
        painter.end();
        return file;
    }();
    return path;
}

QPdfDocument &document()
{
    static QPdfDocument loaded;
    if (loaded.status() != QPdfDocument::Status::Ready) {
        loaded.load(documentPath());
    }
    return loaded;
}

void RenderAndPng(benchmark::State &state)
{
    int page = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PageImageUtil::renderPage(document(), page));
        page = (page + 1) % kPages;
    }
}
BENCHMARK(RenderAndPng)->Unit(benchmark::kMillisecond)->Iterations(kPages);

void RenderOnly(benchmark::State &state)
{
    int page = 0;
    for (auto _ : state) {
        const QSize size = PageImageUtil::renderSize(document().pagePointSize(page)).pixels;
        benchmark::DoNotOptimize(document().render(page, size));
        page = (page + 1) % kPages;
    }
}
BENCHMARK(RenderOnly)->Unit(benchmark::kMillisecond)->Iterations(kPages);

void Trim(benchmark::State &state)
{
    const QByteArray rendered = PageImageUtil::renderPage(document(), 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PageImageUtil::trimPages({rendered}));
    }
}
BENCHMARK(Trim)->Unit(benchmark::kMillisecond)->Iterations(kPages);

/// Runs `work` over the whole document and reports the time per page.
void perPage(benchmark::State &state, const std::function<void()> &work)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        work();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9 / kPages);
    }
}

void pdftoppm(const QStringList &format)
{
    QTemporaryDir out;
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
                  QStringList{QStringLiteral("-r"), QStringLiteral("216")} + format
                      + QStringList{documentPath(), out.filePath(QStringLiteral("page"))});
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        qFatal("pdftoppm failed");
    }
}

void Document_QtPdfPng(benchmark::State &state)
{
    perPage(state, [] { benchmark::DoNotOptimize(PageImageUtil::renderPdf(documentPath())); });
}
BENCHMARK(Document_QtPdfPng)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void Document_PdftoppmPng(benchmark::State &state)
{
    perPage(state, [] { pdftoppm({QStringLiteral("-png")}); });
}
BENCHMARK(Document_PdftoppmPng)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void Document_PdftoppmPpm(benchmark::State &state)
{
    perPage(state, [] { pdftoppm({}); });
}
BENCHMARK(Document_PdftoppmPpm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QGuiApplication>(argc, argv);
}
