// Document printing's page images against pdftoppm, in one run (Release build, no sanitizers):
//   cmake --build build-release --target bench_document && build-release/bench/bench_document
// The document: 20 A4 pages written by QPdfWriter, each with text, a photo-like picture and a
// gradient. Per page: rendering at three times the page size (216 dpi) onto white and encoding
// the PNG, as the document page does; the rendering alone; the trim of a rendered page.
// The peer renders the same file with `pdftoppm -r 216 -png`, with `-r 216` (PPM, no encoding)
// and with `-r 216 -gray`; its figures are the whole run divided by the number of pages, as are
// "Document/QtPdfPng", the whole-document rendering in this process, and "Document_Renderer*",
// the document opened and every page fetched through the renderer process as a user's PDF goes:
// the page as the viewer takes it, and as a PNG as the pages are kept for printing.
#include "benchmark_document.h"
#include "qt_benchmark_main.h"

#include <feature/document/page_image_util.h>
#include <feature/document/pdf_renderer.h>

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
#include <qcoro/qcorotask.h>

using namespace tessivane::document;

namespace {

using benchmark_document::documentPath;
using benchmark_document::kPages;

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

/// Opens the document in a renderer process and fetches every page with `fetch`.
template<typename Fetch>
void throughRenderer(Fetch fetch)
{
    PdfRenderer renderer;
    if (QCoro::waitFor(renderer.open(documentPath())) != kPages) {
        qFatal("the renderer did not open the document");
    }
    for (int page = 0; page < kPages; ++page) {
        benchmark::DoNotOptimize(QCoro::waitFor(fetch(renderer, page)));
    }
}

void Document_RendererImage(benchmark::State &state)
{
    perPage(state, [] { throughRenderer([](PdfRenderer &renderer, int page) { return renderer.renderImage(page); }); });
}
BENCHMARK(Document_RendererImage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void Document_RendererPng(benchmark::State &state)
{
    perPage(state, [] { throughRenderer([](PdfRenderer &renderer, int page) { return renderer.render(page); }); });
}
BENCHMARK(Document_RendererPng)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void Document_PdftoppmGray(benchmark::State &state)
{
    perPage(state, [] { pdftoppm({QStringLiteral("-gray")}); });
}
BENCHMARK(Document_PdftoppmGray)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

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
