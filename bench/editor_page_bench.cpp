// The editor page while an element is dragged: the page in a 1920 x 1080 window (offscreen), on
// the canvas benchmark's 200-element label with two tables, two pictures and two dates on top, at
// zoom 1.0 and 0.7. One frame is one pointer move of a drag of the last picture sent through the
// canvas's event path, then the repaint it causes, done at once (the posted work and the update
// request of the window are handled before the frame ends). Mean and 99th percentile per frame in
// milliseconds.
//
// The peer, in the same run: a bare canvas (LabelEditorWidget) alone in a window of the page's
// canvas size, on the same label, dragged the same way.
//
// What the page paints besides its canvas is a figure of its own: "outside_canvas_paint_ms" is
// the time per frame spent in the paint events of widgets other than the canvas and the widgets
// inside it (the panels, rulers and bars around it), "outside_canvas_paints_per_frame" their
// number; "canvas_paint_ms" is the canvas's own share. The bare canvas has none outside.
#include "busy_label.h"
#include "qt_benchmark_main.h"

#include <portal/portal_app_fixture.h>

#include <common/navigator.h>
#include <common/provider.h>
#include <feature/editor/bloc/editor_bloc.h>
#include <feature/editor/view/editor_page.h>
#include <model/entity/template_data.h>

#include <zuno_editor/editor/label_editor_config.h>
#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/editor/label_editor_widget.h>
#include <zuno_editor/element/base/base_element_config.h>
#include <zuno_editor/element/base/base_element_widget.h>
#include <zuno_editor/element/image/image_element_widget.h>
#include <zuno_editor/file/data_model_app_utils.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <limits>
#include <numeric>

#include <benchmark/benchmark.h>

using namespace tessivane;
using zuno::editor::LabelEditorConfig;
using zuno::editor::LabelEditorConfigController;
using zuno::editor::LabelEditorWidget;

namespace {

constexpr QSize kWindow(1920, 1080);
/// Frames of one drag: the element goes 40 steps of 2 pixels right and back, over and over.
constexpr int kStepsOneWay = 40;
constexpr double kStep = 2;

QByteArray pageLabel()
{
    return bench::busyLabel(bench::tablesPicturesAndDates());
}

void settle(int milliseconds = 0)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (clock.elapsed() < milliseconds);
}

/// Counts the paints of one widget.
class PaintCounter final : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

/// Times the paint events of the application's widgets: inside the canvas being dragged and
/// elsewhere. A paint that happens within another (a widget drawn into a picture while it paints)
/// counts to the outer one.
class PaintTimingApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    static PaintTimingApplication &instance() { return *static_cast<PaintTimingApplication *>(qApp); }

    /// Starts counting for `canvas` (none: stops); zeroes the figures.
    void watch(QWidget *canvas)
    {
        m_canvas = canvas;
        canvasNs = outsideNs = 0;
        outsidePaints = 0;
    }

    qint64 canvasNs = 0;
    qint64 outsideNs = 0;
    int outsidePaints = 0;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || m_depth > 0 || m_canvas == nullptr || !receiver->isWidgetType()) {
            return QApplication::notify(receiver, event);
        }
        auto *widget = static_cast<QWidget *>(receiver);
        const bool inCanvas = widget == m_canvas || m_canvas->isAncestorOf(widget);
        ++m_depth;
        QElapsedTimer clock;
        clock.start();
        const bool handled = QApplication::notify(receiver, event);
        const qint64 took = clock.nsecsElapsed();
        --m_depth;
        if (inCanvas) {
            canvasNs += took;
        } else {
            outsideNs += took;
            ++outsidePaints;
        }
        return handled;
    }

private:
    QPointer<QWidget> m_canvas;
    int m_depth = 0;
};

/// Counts the paints of every widget of the application, by class, while it is installed.
class AllPaints final : public QObject
{
public:
    AllPaints() { QCoreApplication::instance()->installEventFilter(this); }
    ~AllPaints() override { QCoreApplication::instance()->removeEventFilter(this); }
    QHash<QByteArray, int> byClass;
    int total = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++byClass[watched->metaObject()->className()];
            ++total;
        }
        return false;
    }
};

/// The last picture of `canvas`'s elements (the dates come after it): null when it has none.
zuno::editor::ElementWidgetPtr lastPicture(LabelEditorWidget &canvas)
{
    const QList<zuno::editor::ElementWidgetPtr> elements = canvas.controller()->getElementList();
    for (auto it = elements.crbegin(); it != elements.crend(); ++it) {
        if (std::dynamic_pointer_cast<zuno::editor::ImageElementWidget>(*it)) {
            return *it;
        }
    }
    return nullptr;
}

/// Drags the last picture of `canvas` frame by frame.
class Drag
{
public:
    explicit Drag(LabelEditorWidget &canvas, zuno::editor::ElementWidgetPtr picture)
        : m_canvas(canvas)
        , m_view(std::move(picture))
    {
        const auto model = m_view->controller().value();
        m_start = canvas.placement().transform().map(
            QPointF(model->x + model->width / 2, model->y + model->height / 2));
        send(QEvent::MouseButtonPress, m_start, Qt::LeftButton, Qt::LeftButton);
        // Past the drag distance, so that every later move is a drag step.
        send(QEvent::MouseMove, m_start + QPointF(10, 0), Qt::NoButton, Qt::LeftButton);
        m_at = m_start + QPointF(10, 0);
        QCoreApplication::sendPostedEvents();
        m_canvas.installEventFilter(&m_paints);
    }
    ~Drag()
    {
        send(QEvent::MouseButtonRelease, m_at, Qt::LeftButton, Qt::NoButton);
        m_canvas.removeEventFilter(&m_paints);
    }

    /// One frame; returns its time in nanoseconds.
    qint64 frame()
    {
        const double dx = (m_frame / kStepsOneWay) % 2 == 0 ? kStep : -kStep;
        ++m_frame;
        m_at += QPointF(dx, 0);
        QElapsedTimer clock;
        clock.start();
        send(QEvent::MouseMove, m_at, Qt::NoButton, Qt::LeftButton);
        // The work the move posted, then the window's update request: the repaint.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        const qint64 took = clock.nsecsElapsed();
        const double x = m_view->controller().value()->x;
        m_leftmost = std::min(m_leftmost, x);
        m_rightmost = std::max(m_rightmost, x);
        return took;
    }

    /// How far the element went from side to side (canvas pixels): the drag did move it.
    double span() const { return m_rightmost - m_leftmost; }

    int frames() const { return m_frame; }
    int paints() const { return m_paints.paints; }

private:
    void send(QEvent::Type type, const QPointF &at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, m_canvas.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&m_canvas, &event);
    }

    LabelEditorWidget &m_canvas;
    zuno::editor::ElementWidgetPtr m_view;
    PaintCounter m_paints;
    double m_leftmost = std::numeric_limits<double>::max();
    double m_rightmost = std::numeric_limits<double>::lowest();
    QPointF m_start;
    QPointF m_at;
    int m_frame = 0;
};

double ms(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

void runFrames(benchmark::State &state, LabelEditorWidget &canvas)
{
    zuno::editor::ElementWidgetPtr picture = lastPicture(canvas);
    if (!picture) {
        state.SkipWithError("the label has no picture");
        return;
    }
    Drag drag(canvas, picture);
    std::vector<qint64> frames;
    AllPaints paints;
    PaintTimingApplication &timing = PaintTimingApplication::instance();
    timing.watch(&canvas);
    for (auto _ : state) {
        const qint64 took = drag.frame();
        state.SetIterationTime(double(took) / 1e9);
        frames.push_back(took);
    }
    state.counters["widget_paints_per_frame"] = double(paints.total) / double(drag.frames());
    state.counters["outside_canvas_paint_ms"] = ms(timing.outsideNs) / double(drag.frames());
    state.counters["outside_canvas_paints_per_frame"] = double(timing.outsidePaints) / double(drag.frames());
    state.counters["canvas_paint_ms"] = ms(timing.canvasNs) / double(drag.frames());
    timing.watch(nullptr);
    if (qEnvironmentVariableIsSet("BENCH_LIST_PAINTS")) {
        for (auto it = paints.byClass.cbegin(); it != paints.byClass.cend(); ++it) {
            qInfo("%s: %d", it.key().constData(), it.value());
        }
    }
    std::sort(frames.begin(), frames.end());
    state.counters["frame_mean_ms"] = ms(std::accumulate(frames.begin(), frames.end(), qint64(0)))
                                      / double(frames.size());
    state.counters["frame_p99_ms"] = ms(frames[std::min(frames.size() - 1, frames.size() * 99 / 100)]);
    state.counters["canvas_paints_per_frame"] = double(drag.paints()) / double(drag.frames());
    state.counters["drag_span_px"] = drag.span();
    state.counters["canvas_w"] = canvas.width();
    state.counters["canvas_h"] = canvas.height();
}

/// The size the page gives its canvas in the benchmark window (measured once).
QSize &pageCanvasSize()
{
    static QSize size;
    return size;
}

void BM_EditorPage_DragFrame(benchmark::State &state)
{
    const double zoom = double(state.range(0)) / 100;
    PortalAppFixture app;
    app.service().addSampleRoutes();
    app.start(QStringLiteral("en"));
    app.app->resize(kWindow);
    TemplateData record;
    record.name = QStringLiteral("Shelf label");
    record.width = QStringLiteral("100");
    record.height = QStringLiteral("80");
    app.app->navigator()->pushRoute(QStringLiteral("/editor"), record);
    auto *page = qobject_cast<editor::EditorPage *>(app.app->navigator()->currentRoute()->page());
    if (page == nullptr) {
        state.SkipWithError("the editor page did not open");
        return;
    }
    settle(300);
    zuno::editor::DataModelAppUtils::initEditorConfigController(*page->controller(), pageLabel());
    page->controller()->updateEditorScale(zoom);
    settle(300);
    pageCanvasSize() = page->canvas()->size();
    runFrames(state, *page->canvas());
    state.counters["elements"] = double(page->controller()->getElementList().size());
}
BENCHMARK(BM_EditorPage_DragFrame)
    ->Arg(100)
    ->Arg(70)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(400);

void BM_BareCanvas_DragFrame(benchmark::State &state)
{
    const double zoom = double(state.range(0)) / 100;
    const QSize size = pageCanvasSize().isValid() ? pageCanvasSize() : QSize(1500, 900);
    auto document = std::make_shared<LabelEditorConfig>();
    document->width = 100;
    document->height = 80;
    document->scale = zoom;
    document->padding = QMarginsF(20, 20, 20, 20);
    LabelEditorConfigController controller(document, nullptr, nullptr);
    LabelEditorWidget canvas(controller);
    canvas.resize(size);
    canvas.show();
    settle(100);
    zuno::editor::DataModelAppUtils::initEditorConfigController(controller, pageLabel());
    controller.updateEditorScale(zoom);
    settle(300);
    runFrames(state, canvas);
    state.counters["elements"] = double(controller.getElementList().size());
}
BENCHMARK(BM_BareCanvas_DragFrame)
    ->Arg(100)
    ->Arg(70)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(400);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<PaintTimingApplication>(argc, argv);
}
