// Memory an editing history holds after 60 resizes of one picture (a 600 x 600 PNG in a box
// growing from 405 to 700 pixels), each taken as an undo step once its picture is in. The heap
// in use is read after the picture is loaded and after the last step, with the decoded-picture
// cache emptied, so that only what the document and its history keep is counted ("history_MB");
// "cache_MB" is what the cache held before it was emptied.
#include "qt_benchmark_main.h"

#include <zuno_editor/editor/label_editor_config.h>
#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/image/image_element_config.h>
#include <zuno_editor/element/image/image_element_controller.h>
#include <zuno_editor/public/decoded_picture_cache.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <qcoro/qcorotask.h>

#include <benchmark/benchmark.h>

#include <malloc.h>

using namespace zuno::editor;

namespace {

QString pictureData()
{
    QImage image(600, 600, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    for (int i = 0; i < 600; i += 20) {
        painter.fillRect(QRect(i, 0, 10, 600), QColor::fromHsv(i % 360, 200, 200));
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// All allocations, the thread pool's decodes included, are counted in one arena: heap in use
// plus the large blocks malloc maps on their own.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

void BM_SixtyImageResizesInHistory(benchmark::State &state)
{
    mallopt(M_ARENA_MAX, 1);
    const QString data = pictureData();
    for (auto _ : state) {
        LabelEditorConfigController document(std::make_shared<LabelEditorConfig>(),
                                             nullptr,
                                             nullptr);
        auto image = std::make_shared<ImageElementConfig>();
        image->imageData = data;
        image->width = image->height = 400;
        image->minWidth = image->minHeight = 50;
        document.addConfigList({image});
        auto &element = dynamic_cast<ImageElementController &>(
            document.getElementList().first()->controller());
        const qint64 loaded = heapInUse();
        for (int step = 1; step <= 60; ++step) {
            element.updateSize(400 + 5 * step, 0);
            QCoro::waitFor(element.lastResize());
            document.addRecords();
        }
        DecodedPictureCache &cache = DecodedPictureCache::shared();
        state.counters["cache_MB"] = double(cache.heldBytes()) / (1024 * 1024);
        cache.clear();
        const qint64 after = heapInUse();
        state.counters["history_MB"] = double(after - loaded) / (1024 * 1024);
        state.counters["records"] = double(document.recordList().size());
    }
}
BENCHMARK(BM_SixtyImageResizesInHistory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
