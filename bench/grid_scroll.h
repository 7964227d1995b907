#pragma once

// What the benchmarks of the template card grids share: the scroll step they time, how they
// report its times, the bare icon-mode QListViews they measure against (one with the default
// cells of its text items, one with cells of the cards' size), and resident memory.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QPaintEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSize>
#include <QStyle>

#include <algorithm>
#include <numeric>
#include <vector>

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>
#include <widget/template_list_widget.h>

namespace bench {

/// Resident memory of this process in MiB (0 where /proc cannot be read).
inline double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

inline double ms(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

/// CPU time of the calling thread (the window's thread) in nanoseconds.
inline qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

/// The CPU time the window's thread spent in the steps so far: on a shared machine it moves
/// less with the load than the wall time does.
inline qint64 &stepCpuNs()
{
    static qint64 total = 0;
    return total;
}

/// Counts the paint events a viewport gets and the area they cover, to show how much of the
/// view a step repaints.
class PaintCounter final : public QObject
{
public:
    static PaintCounter &instance()
    {
        static PaintCounter counter;
        return counter;
    }
    void watch(QWidget *viewport)
    {
        if (m_watched != viewport) {
            m_watched = viewport;
            paints = 0;
            screens = 0;
            viewport->installEventFilter(this);
        }
    }
    int paints = 0;
    double screens = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_watched && event->type() == QEvent::Paint) {
            ++paints;
            qint64 area = 0;
            for (const QRect &rect : static_cast<QPaintEvent *>(event)->region()) {
                area += qint64(rect.width()) * rect.height();
            }
            const QSize size = m_watched->size();
            screens += double(area) / std::max<qint64>(1, qint64(size.width()) * size.height());
        }
        return false;
    }

private:
    QPointer<QWidget> m_watched;
};

/// One step of `pixels` down (back to the top at the end) and the repaint it causes, with
/// whatever came in meanwhile; returns its time.
inline qint64 scrollStep(QAbstractScrollArea &view, int pixels)
{
    QScrollBar *bar = view.verticalScrollBar();
    PaintCounter::instance().watch(view.viewport());
    const qint64 cpu = threadCpuNs();
    QElapsedTimer clock;
    clock.start();
    bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + pixels);
    QApplication::processEvents();
    view.viewport()->repaint();
    const qint64 took = clock.nsecsElapsed();
    stepCpuNs() += threadCpuNs() - cpu;
    return took;
}

/// The mean and the 99th percentile of the step times, and the mean CPU time of the window's
/// thread per step (since the last report); `steps` comes back sorted.
inline void reportStepTimes(benchmark::State &state, std::vector<qint64> &steps)
{
    std::sort(steps.begin(), steps.end());
    const double mean = double(std::accumulate(steps.begin(), steps.end(), qint64(0)))
                        / double(steps.size());
    state.counters["step_mean_ms"] = ms(qint64(mean));
    state.counters["step_p99_ms"] = ms(steps[std::min(steps.size() - 1, steps.size() * 99 / 100)]);
    state.counters["step_cpu_mean_ms"] = ms(stepCpuNs()) / double(steps.size());
    stepCpuNs() = 0;
    // Paint events of the viewport per step and the share of the viewport they covered (the
    // step's own full repaint is one screen of it).
    PaintCounter &painted = PaintCounter::instance();
    state.counters["paints_per_step"] = double(painted.paints) / double(steps.size());
    state.counters["painted_screens_per_step"] = painted.screens / double(steps.size());
    painted.paints = 0;
    painted.screens = 0;
}

/// The peer: a bare QListView in icon mode filling a window of `size`, scrolled by pixels. Without
/// `gridSize` its cells are as small as its text items (5,000 of them fit into a few screens,
/// and a step paints hundreds); with the cards' cell stride it lays out and paints as many cells
/// a screen as the card grid, over the same scroll range.
inline QListView *iconListView(QWidget &window, QSize size, QSize gridSize = {})
{
    window.resize(size);
    auto *view = new QListView(&window);
    view->setViewMode(QListView::IconMode);
    view->setResizeMode(QListView::Adjust);
    view->setUniformItemSizes(true);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    if (gridSize.isValid()) {
        view->setGridSize(gridSize);
    }
    view->setGeometry(QRect(QPoint(0, 0), size));
    return view;
}

/// The cell stride of `grid` (its cell and the gap to the next), its columns and its size: the
/// card-sized peer's window and cells.
struct CardCells
{
    QSize window;
    QSize stride;
    int columns = 1;
};

inline CardCells cardCells(const tessivane::TemplateListWidget &grid)
{
    CardCells cells;
    cells.window = grid.size();
    cells.columns = grid.columnCount();
    // Hover-free cards stand the same inset inside their cells: their distances are the stride.
    const QRect first = grid.cardRect(0);
    cells.stride = QSize(grid.cardRect(1).x() - first.x(), grid.cardRect(cells.columns).y() - first.y());
    return cells;
}

/// The peer with the grid's cells: a bare icon-mode QListView of the grid's size whose grid size
/// is the cards' cell stride, so that it shows the same columns and rows and scrolls the same
/// range. Its platform scroll bar is wider than the grid's thin one: where the columns would not
/// fit beside it, its cells are made that little narrower (never lower).
inline QListView *cardSizedListView(QWidget &window, const CardCells &cells)
{
    QListView *view = iconListView(window, cells.window);
    const int room = cells.window.width() - 2 * view->frameWidth()
                     - view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    view->setGridSize(QSize(std::min(cells.stride.width(), room / cells.columns), cells.stride.height()));
    return view;
}

/// What shows that a peer covers the grid's range and columns.
inline void reportLayout(benchmark::State &state, QAbstractItemView &view)
{
    state.counters["scroll_max_px"] = view.verticalScrollBar()->maximum();
    int columns = 1;
    while (view.model() != nullptr && columns < view.model()->rowCount()
           && view.visualRect(view.model()->index(columns, 0)).top() == view.visualRect(view.model()->index(0, 0)).top()) {
        ++columns;
    }
    state.counters["columns"] = columns;
}

} // namespace bench
