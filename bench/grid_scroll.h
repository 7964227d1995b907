#pragma once

// What the benchmarks of the template card grids share: the scroll step they time, how they
// report its times, the bare icon-mode QListView they measure against, and resident memory.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QSize>

#include <algorithm>
#include <numeric>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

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

/// One step of `pixels` down (back to the top at the end) and the repaint it causes, with
/// whatever came in meanwhile; returns its time.
inline qint64 scrollStep(QAbstractScrollArea &view, int pixels)
{
    QScrollBar *bar = view.verticalScrollBar();
    QElapsedTimer clock;
    clock.start();
    bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + pixels);
    QApplication::processEvents();
    view.viewport()->repaint();
    return clock.nsecsElapsed();
}

/// The mean and the 99th percentile of the step times; `steps` comes back sorted.
inline void reportStepTimes(benchmark::State &state, std::vector<qint64> &steps)
{
    std::sort(steps.begin(), steps.end());
    const double mean = double(std::accumulate(steps.begin(), steps.end(), qint64(0)))
                        / double(steps.size());
    state.counters["step_mean_ms"] = ms(qint64(mean));
    state.counters["step_p99_ms"] = ms(steps[std::min(steps.size() - 1, steps.size() * 99 / 100)]);
}

/// The peer: a bare QListView in icon mode filling a window of `size`, scrolled by pixels.
inline QListView *iconListView(QWidget &window, QSize size)
{
    window.resize(size);
    auto *view = new QListView(&window);
    view->setViewMode(QListView::IconMode);
    view->setResizeMode(QListView::Adjust);
    view->setUniformItemSizes(true);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setGeometry(QRect(QPoint(0, 0), size));
    return view;
}

} // namespace bench
