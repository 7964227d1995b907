// Editor canvas repaint of a busy label: 200 elements of every kind (ten QR codes of 1,000
// characters, PDF417 symbols, wrapped Chinese text, barcodes, shapes and lines) on a 100 x 80 mm
// label shown in a 1200 x 900 canvas. One iteration is one full paint of the canvas, as a repaint
// after a click or a clock tick; "after a move" first moves one element, as every step of a drag.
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

QByteArray object(const QString &body)
{
    return QStringLiteral("<DrawObject>%1</DrawObject>").arg(body).toUtf8();
}

QByteArray busyLabel()
{
    QByteArray objects;
    const QString longText = QString(1000, QLatin1Char('A')).replace(7, 20, QStringLiteral("tessivane-label-1234"));
    const QString chinese = QStringLiteral("标签打印测试，中文自动换行的文字内容，第%1行。");
    for (int i = 0; i < 200; ++i) {
        const double x = (i % 10) * 10;
        const double y = (i / 10) * 4;
        const QString box = QStringLiteral("<StartX>%1</StartX><StartY>%2</StartY>").arg(x).arg(y);
        if (i < 10) {
            objects += object(QStringLiteral("<Type>QRcode</Type>%1<Width>9</Width><Height>9</Height>"
                                             "<QrCodeType>1</QrCodeType><Data>%2%3</Data>")
                                  .arg(box, longText.left(996), QString::number(1000 + i)));
        } else if (i < 20) {
            objects += object(QStringLiteral("<Type>QRcode</Type>%1<Width>9</Width><Height>4</Height>"
                                             "<QrCodeType>2</QrCodeType><Data>PDF417 %2 TESSIVANE</Data>")
                                  .arg(box)
                                  .arg(i));
        } else if (i < 80) {
            objects += object(QStringLiteral("<Type>Text</Type>%1<Width>9.5</Width><Height>3.8</Height>"
                                             "<TextAutoLine>yes</TextAutoLine><Data>%2</Data>"
                                             "<Font FontSize=\"1.2\" FontFamily=\"WenQuanYi Micro Hei\"/>")
                                  .arg(box, chinese.arg(i)));
        } else if (i < 120) {
            objects += object(QStringLiteral("<Type>Barcode</Type>%1<Width>9.5</Width><Height>3.5</Height>"
                                             "<BarCodeType>1</BarCodeType><Data>TS-%2</Data>"
                                             "<BarcodeNumPosition>1</BarcodeNumPosition>"
                                             "<Font FontSize=\"1\" FontFamily=\"DejaVu Sans\"/>")
                                  .arg(box)
                                  .arg(100000 + i));
        } else if (i < 160) {
            objects += object(QStringLiteral("<Type>%1</Type>%2<Width>8</Width><Height>3</Height>"
                                             "<PenWidth>0.3</PenWidth>")
                                  .arg(i % 2 ? QStringLiteral("Ellipse") : QStringLiteral("Rectangle"), box));
        } else {
            objects += object(QStringLiteral("<Type>Line</Type><StartX>%1</StartX><StartY>%2</StartY>"
                                             "<EndX>%3</EndX><EndY>%4</EndY><PenWidth>0.3</PenWidth>"
                                             "<Dash>%5</Dash>")
                                  .arg(x)
                                  .arg(y + 1)
                                  .arg(x + 9)
                                  .arg(y + 3)
                                  .arg(i % 2 ? QStringLiteral("yes") : QStringLiteral("no")));
        }
    }
    return "<KvqLable><FileInfo><Height>80</Height><Width>100</Width></FileInfo><ObjectList>" + objects
           + "</ObjectList></KvqLable>";
}

struct Scene
{
    LabelEditorConfigController controller{std::make_shared<LabelEditorConfig>(), nullptr, nullptr};
    LabelEditorWidget canvas{controller};
    QImage frame{QSize(1200, 900), QImage::Format_ARGB32_Premultiplied};

    Scene()
    {
        canvas.resize(1200, 900);
        canvas.show();
        DataModelAppUtils::initEditorConfigController(controller, busyLabel());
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
