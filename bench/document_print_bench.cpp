// Document printing's page preparation against ImageMagick, in one run (Release build, no
// sanitizers; imagemagick installed):
//   cmake --build build-release --target bench_document_print
//   build-release/bench/bench_document_print
// The pages: the document benchmark's 20 A4 pages rendered at three times their size (216 dpi),
// as the document page hands them on. Per page, in document mode on 102 × 152 mm paper: the USB
// preparation (threshold at 128, stretched to 815 × 1214, PNG) and the Bluetooth preparation at
// 300 dpi (threshold, laid on 1204 × 1795 by the fill arrangement, PNG), as the print settings
// screen does them. The peer runs, for each page file, `convert page.png -colorspace Gray
// -threshold 50% -resize 815x1214! out.png`; its figure is the whole run divided by the pages.
#include "benchmark_document.h"
#include "qt_benchmark_main.h"

#include <feature/document/editor/document_editor_bloc.h>
#include <feature/document/page_image_util.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tessivane;
using namespace tessivane::document;
using benchmark_document::kPages;

namespace {

const QSizeF kPaper(102, 152);

/// The rendered pages, once per run, decoded and as files for the peer.
struct Pages
{
    QTemporaryDir folder;
    QList<QByteArray> png;
    QList<ImageModel> decoded;
    QStringList files;
};

Pages &pages()
{
    static Pages loaded = [] {
        Pages made;
        made.png = PageImageUtil::renderPdf(benchmark_document::documentPath());
        for (int i = 0; i < made.png.size(); ++i) {
            made.decoded.append(ImageModel{PageImageUtil::decode(made.png[i]), {}});
            const QString file = made.folder.filePath(QStringLiteral("page%1.png").arg(i));
            QFile out(file);
            out.open(QIODevice::WriteOnly);
            out.write(made.png[i]);
            made.files.append(file);
        }
        return made;
    }();
    return loaded;
}

DocumentEditorState documentMode()
{
    return DocumentEditorState{}.copyWith({.paperSize = kPaper});
}

void UsbPage(benchmark::State &state)
{
    const DocumentEditorState settings = documentMode();
    // The pages are rendered before the clock runs: the first benchmark would otherwise count
    // the rendering of the whole document in its first page.
    pages();
    int page = 0;
    for (auto _ : state) {
        const QList<QImage> effect = DocumentEditorBloc::getPrintEffectList(settings, {pages().decoded[page]});
        benchmark::DoNotOptimize(DocumentEditorBloc::usbPages(effect, kPaper, PrintDirectionType::Rotate0,
                                                              settings.printArrangeType));
        page = (page + 1) % kPages;
    }
}
BENCHMARK(UsbPage)->Unit(benchmark::kMillisecond)->Iterations(kPages);

void BluetoothPage300Dpi(benchmark::State &state)
{
    const DocumentEditorState settings = documentMode();
    pages();
    int page = 0;
    for (auto _ : state) {
        const QList<QImage> effect = DocumentEditorBloc::getPrintEffectList(settings, {pages().decoded[page]});
        const QList<QImage> laid = DocumentEditorBloc::blePages(effect, kPaper, 300, PrintDirectionType::Rotate0,
                                                                PrintArrangeType::Fill);
        benchmark::DoNotOptimize(PageImageUtil::encodePng(laid.first()));
        page = (page + 1) % kPages;
    }
}
BENCHMARK(BluetoothPage300Dpi)->Unit(benchmark::kMillisecond)->Iterations(kPages);

/// The ImageMagick peer over every page file; the time per page.
void ImageMagickPage(benchmark::State &state)
{
    QTemporaryDir out;
    pages();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (const QString &file : pages().files) {
            QProcess process;
            process.start(QStringLiteral("convert"),
                          {file, QStringLiteral("-colorspace"), QStringLiteral("Gray"), QStringLiteral("-threshold"),
                           QStringLiteral("50%"), QStringLiteral("-resize"), QStringLiteral("815x1214!"),
                           out.filePath(QStringLiteral("out.png"))});
            if (!process.waitForFinished(120000) || process.exitCode() != 0) {
                qFatal("convert failed: %s", process.readAllStandardError().constData());
            }
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9 / kPages);
    }
}
BENCHMARK(ImageMagickPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QGuiApplication>(argc, argv);
}
