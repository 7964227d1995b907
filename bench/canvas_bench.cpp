// Editor canvas repaint of a busy label: 200 elements of every kind (ten QR codes of 1,000
// characters, PDF417 symbols, wrapped Chinese text, barcodes, shapes and lines) on a 100 x 80 mm
// label shown in a 1200 x 900 canvas. One iteration is one full paint of the canvas, as a repaint
// after a click or a clock tick; "after a move" first moves one element, as every step of a drag.
#include "busy_label.h"
#include "qt_benchmark_main.h"

#include <zuno_editor/editor/label_editor_config.h>
#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/editor/label_editor_widget.h>
#include <zuno_editor/file/data_model_app_utils.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace zuno::editor;

namespace {

struct Scene
{
    LabelEditorConfigController controller{std::make_shared<LabelEditorConfig>(), nullptr, nullptr};
    LabelEditorWidget canvas{controller};
    QImage frame{QSize(1200, 900), QImage::Format_ARGB32_Premultiplied};

    Scene()
    {
        canvas.resize(1200, 900);
        canvas.show();
        DataModelAppUtils::initEditorConfigController(controller, bench::busyLabel());
        QApplication::processEvents();
    }
    void paint() { canvas.render(&frame); }
};

void BM_CanvasRepaint200Elements(benchmark::State &state)
{
    Scene scene;
    scene.paint();
    for (auto _ : state) {
        scene.paint();
        benchmark::DoNotOptimize(scene.frame.constBits());
    }
}
BENCHMARK(BM_CanvasRepaint200Elements)->Unit(benchmark::kMillisecond);

// The elements as the canvas drew them before it kept recordings: every view paints its content
// afresh (symbols encoded, text laid out) and its frame, under the canvas transform.
void BM_EveryElementDrawnAfresh(benchmark::State &state)
{
    Scene scene;
    scene.paint();
    const QSizeF box = scene.canvas.canvasBoxSize();
    for (auto _ : state) {
        QPainter painter(&scene.frame);
        painter.fillRect(scene.frame.rect(), Qt::lightGray);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(scene.canvas.placement().transform());
        painter.fillRect(QRectF(QPointF(0, 0), box), Qt::white);
        for (const ElementWidgetPtr &view : scene.controller.getElementList()) {
            const auto model = view->controller().value();
            painter.save();
            painter.translate(model->x, model->y);
            view->paint(painter, QSizeF(model->width, model->height), box);
            painter.restore();
        }
        painter.end();
        benchmark::DoNotOptimize(scene.frame.constBits());
    }
}
BENCHMARK(BM_EveryElementDrawnAfresh)->Unit(benchmark::kMillisecond);

void BM_CanvasRepaintAfterAMove(benchmark::State &state)
{
    Scene scene;
    scene.paint();
    const auto view = scene.controller.getElementList().at(100);
    double dx = 1;
    for (auto _ : state) {
        const auto model = view->controller().value();
        view->controller().updateXY(model->x + dx, model->y);
        dx = -dx;
        scene.paint();
        benchmark::DoNotOptimize(scene.frame.constBits());
    }
}
BENCHMARK(BM_CanvasRepaintAfterAMove)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
