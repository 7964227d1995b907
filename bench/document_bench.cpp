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
// "LargePage/*" prints the memory the application holds for one A0 page in colour (past the
// largest page image at 216 dpi): the page taken at the screen's size, as the viewer takes it;
// at its printing resolution with its PNG, as printing takes it; and the document dropped on the
// document page's state machine, which opens it once its viewer shows the first page. Each runs
// in a fresh copy of this program; its figures are the peak resident memory (getrusage) and its
// growth over the memory before the document was opened. "LongTrim/n" does the same for the
// automatic trim of a document of n pages like those of the 20-page document, dropped on the
// document page, its result handed to the page editor, which shows its first page; "LongCrop/n"
// for the custom crop of every page of it.
#include "benchmark_document.h"
#include "qt_benchmark_main.h"

#include <common/bloc.h>
#include <feature/document/page_image_util.h>
#include <feature/document/crop/document_crop_bloc.h>
#include <feature/document/editor/document_editor_bloc.h>
#include <feature/document/pdf/document_pdf_bloc.h>
#include <feature/document/pdf/document_pdf_controller.h>
#include <feature/document/pdf_renderer.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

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

/// Writes a PDF of one A0 page covered by a photo-like picture and returns its path.
QString writeLargePage(const QTemporaryDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("a0.pdf"));
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A0));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    QPainter painter(&writer);
    painter.drawImage(painter.viewport(), benchmark_document::photo());
    painter.end();
    return file;
}

double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    return double(statm.readAll().split(' ').value(1).toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

double peakResidentMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

/// Hooks that show and ask nothing: the state machines run without a window.
DocumentHooks quietHooks()
{
    const auto ignore = [](const auto &...) {};
    return {.warn = ignore,
            .error = ignore,
            .showLoading = ignore,
            .dismissLoading = ignore,
            .pickDocument = [] { return std::optional<QString>(); },
            .success = ignore};
}

/// Turns the event loop until `done` holds, for a few minutes at most.
bool waitUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    poll.start();
    if (!done()) {
        loop.exec();
    }
    return done();
}

/// The child's side of LargePage: one way of taking the A0 page (`viewer`, `print` or
/// `dropped`), its figures as "name value" lines.
int largePageChild(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray mode = argv[2];
    const QTemporaryDir dir;
    const QString path = writeLargePage(dir);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize shown = (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize();
    const double before = residentMb();
    QSize pixels;
    if (mode == "viewer" || mode == "print") {
        PdfRenderer renderer;
        if (QCoro::waitFor(renderer.open(path)) != 1) {
            std::fputs("the renderer did not open the page\n", stderr);
            return 1;
        }
        pixels = QCoro::waitFor(renderer.renderImage(0, mode == "viewer" ? shown : QSize())).size();
        if (mode == "print" && QCoro::waitFor(renderer.render(0)).isEmpty()) {
            return 1;
        }
    } else {
        auto bloc = tessivane::makeBloc<DocumentPdfBloc>(nullptr, quietHooks());
        bloc->add(DocumentPdfEvent::selectFile(SelectDocumentType::Drag, path));
        const bool shownPage = waitUntil([&] {
            const auto &controller = bloc->state().pdfController;
            return bloc->state().errorMsg
                   || (bloc->state().file && controller && !controller->pageImage().isNull());
        });
        if (!shownPage || bloc->state().errorMsg) {
            std::fputs("the document page did not show the page\n", stderr);
            return 1;
        }
        pixels = bloc->state().pdfController->pageImage().size();
        bloc->close();
    }
    std::printf("peak_rss_MB %.1f\n", peakResidentMb());
    std::printf("growth_MB %.1f\n", peakResidentMb() - before);
    std::printf("page_Mpx %.2f\n", double(pixels.width()) * pixels.height() / 1e6);
    return 0;
}

/// The child's side of LongTrim and LongCrop: a document of `argv[2]` pages dropped on the
/// document page, trimmed automatically (`argv[3]` "trim") or cut by the custom crop ("crop"),
/// and handed to the page editor; its figures as "name value" lines.
int longCutChild(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int kLongPages = QByteArray(argv[2]).toInt();
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.pdf"));
    benchmark_document::writeDocument(path, kLongPages);
    const double before = residentMb();
    auto bloc = tessivane::makeBloc<DocumentPdfBloc>(nullptr, quietHooks());
    bloc->add(DocumentPdfEvent::selectFile(SelectDocumentType::Drag, path));
    if (!waitUntil([&] { return bloc->state().errorMsg || bloc->state().file; }) || bloc->state().errorMsg) {
        std::fputs("the document did not open\n", stderr);
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    KeptPages cut;
    if (QByteArray(argv[3]) == "crop") {
        // As the custom crop dialog takes the pages and cuts every page to its frame.
        if (!QCoro::waitFor(bloc->renderToFolder())) {
            std::fputs("the pages were not rendered\n", stderr);
            return 1;
        }
        auto crop = tessivane::makeBloc<DocumentCropBloc>(quietHooks());
        crop->add(DocumentCropEvent::saveImageList(bloc->state().imageDataList, bloc->state().pageFolder));
        crop->add(DocumentCropEvent::confirmCrop());
        waitUntil([&] { return crop->state().cropImageList.size() == kLongPages; });
        cut = {crop->state().cropImageList, crop->state().cropFolder};
        crop->close();
    } else {
        bloc->add(DocumentPdfEvent::autoCrop());
        waitUntil([&] { return bloc->state().errorMsg || bloc->state().cropImageList.size() == kLongPages; });
        cut = {bloc->state().cropImageList, bloc->state().cropFolder};
    }
    if (cut.pages.size() != kLongPages) {
        std::fputs("the document was not cut\n", stderr);
        return 1;
    }
    const double cutSeconds = double(clock.nsecsElapsed()) / 1e9;
    auto editor = tessivane::makeBloc<DocumentEditorBloc>(nullptr, quietHooks());
    editor->add(DocumentEditorEvent::saveImageList(cut.pages, QStringLiteral("long"), bloc->state().pageRenderer,
                                                   cut.folder));
    if (!waitUntil([&] { return editor->state().errorMsg || !editor->state().paperSize.isEmpty(); })
        || editor->state().errorMsg) {
        std::fputs("the page editor did not take the pages\n", stderr);
        return 1;
    }
    std::printf("peak_rss_MB %.1f\n", peakResidentMb());
    std::printf("growth_MB %.1f\n", peakResidentMb() - before);
    std::printf("cut_s %.2f\n", cutSeconds);
    std::printf("file_MB %.1f\n", double(QFileInfo(path).size()) / (1 << 20));
    editor->close();
    bloc->close();
    return 0;
}

/// Runs this program again with `arguments` (a child mode) and gives the child's figures
/// to the benchmark. A shell starts it, so that its peak starts from the shell's few megabytes
/// and not from this process's.
void inChild(benchmark::State &state, const QStringList &arguments)
{
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral("/bin/sh"),
                    QStringList{QStringLiteral("-c"), QStringLiteral("\"$0\" \"$@\" & wait $!"),
                                QCoreApplication::applicationFilePath()}
                        + arguments);
        if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            state.SkipWithError("the child failed");
            return;
        }
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> field = line.split(' ');
            if (field.size() == 2) {
                state.counters[field.at(0).toStdString()] = field.at(1).toDouble();
            }
        }
    }
}

void LargePage(benchmark::State &state, const char *mode)
{
    inChild(state, {QStringLiteral("--large-page"), QString::fromLatin1(mode)});
}
BENCHMARK_CAPTURE(LargePage, viewer, "viewer")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(LargePage, print, "print")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(LargePage, dropped, "dropped")->Unit(benchmark::kMillisecond)->Iterations(1);

void LongTrim(benchmark::State &state)
{
    inChild(state, {QStringLiteral("--long-cut"), QString::number(state.range(0)), QStringLiteral("trim")});
}
// Two lengths: the memory a page adds is the difference.
BENCHMARK(LongTrim)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(1);

void LongCrop(benchmark::State &state)
{
    inChild(state, {QStringLiteral("--long-cut"), QString::number(state.range(0)), QStringLiteral("crop")});
}
BENCHMARK(LongCrop)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--large-page") {
        return largePageChild(argc, argv);
    }
    if (argc == 4 && QByteArray(argv[1]) == "--long-cut") {
        return longCutChild(argc, argv);
    }
    return runQtBenchmarks<QGuiApplication>(argc, argv);
}
