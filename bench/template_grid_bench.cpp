// The template grid at scale: 5,000 templates in a 1200 x 675 window, each with a label preview
// (a 400 x 240 PNG, as the fake service draws them) served over HTTP from a thread of its own,
// through the picture loader and its file cache. Beside it, as peers, bare QListViews in icon
// mode with 5,000 plain text items, in the same window and run: "CardCells" with the grid size of
// the cards' cells (the same columns, rows and scroll range as the grid: the fair peer), and
// "TextCells" with the default cells of its text items (5,000 fit into a few screens, so a step
// paints hundreds of them and walks a range some 50 times shorter; kept to compare with older
// figures).
//
// - First screen: from the list's arrival (the reply) to the first painted screen, cards with
//   their placeholders; for the grid also to the first screen with every preview in it.
// - Scroll step: one step of 120 pixels and the repaint it causes, with the previews that came
//   meanwhile, walking the whole list top to bottom; mean and 99th percentile in milliseconds.
// - Memory: resident memory after the first screen, after scrolling through all 5,000 cards, and
//   the difference ("growth_MB"); "previews_held" is what the grid keeps decoded at the end.
#include "grid_scroll.h"
#include "qt_benchmark_main.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <numeric>

#include <benchmark/benchmark.h>
#include <model/entity/template_data.h>
#include <unistd.h>
#include <widget/network_image_loader.h>
#include <widget/template_list_widget.h>

using namespace tessivane;
using bench::ms;
using bench::residentMb;

namespace {

constexpr int kTemplates = 5000;
constexpr QSize kWindow(1200, 675);
constexpr int kStepPixels = 120;

QByteArray previewPng()
{
    QImage image(400, 240, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int x = 24; x < 240; x += 6) {
        painter.fillRect(QRect(x, 140, (x / 6) % 3 + 1, 76), Qt::black);
    }
    painter.fillRect(QRect(24, 24, 200, 24), QColor(40, 40, 40));
    painter.fillRect(QRect(24, 64, 140, 24), QColor(40, 40, 40));
    painter.fillRect(QRect(280, 120, 96, 96), QColor(40, 40, 40));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// Answers every GET with the preview, on a thread of its own (keep-alive connections).
class PreviewServer final : public QTcpServer
{
public:
    PreviewServer()
        : m_png(previewPng())
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_buffers[socket] += socket->readAll();
                    QByteArray &received = m_buffers[socket];
                    qsizetype end;
                    while ((end = received.indexOf("\r\n\r\n")) >= 0) {
                        received.remove(0, end + 4);
                        ++served;
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n"
                                      "Cache-Control: max-age=3600\r\nContent-Length: "
                                      + QByteArray::number(m_png.size()) + "\r\n\r\n");
                        socket->write(m_png);
                    }
                });
                connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    m_buffers.remove(socket);
                    socket->deleteLater();
                });
            }
        });
    }

    /// Previews sent (each card's address is its own, so each is one fetch).
    std::atomic_int served = 0;

private:
    QByteArray m_png;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

struct ServerThread
{
    QThread thread;
    PreviewServer *server = nullptr;
    quint16 port = 0;

    ServerThread()
    {
        thread.start();
        server = new PreviewServer;
        server->moveToThread(&thread);
        QMetaObject::invokeMethod(
            server,
            [this] {
                server->listen(QHostAddress::LocalHost);
                port = server->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServerThread()
    {
        QMetaObject::invokeMethod(
            server, [this] { delete server; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
};

ServerThread &server()
{
    static ServerThread instance;
    return instance;
}

QList<TemplateData> templates(const QString &run)
{
    QList<TemplateData> list;
    list.reserve(kTemplates);
    for (int i = 0; i < kTemplates; ++i) {
        TemplateData data;
        data.name = QStringLiteral("Template %1").arg(i);
        data.width = QString::number(30 + i % 70);
        data.height = QString::number(20 + i % 50);
        data.imageAddress
            = QStringLiteral("http://127.0.0.1:%1/%2/%3.png").arg(server().port).arg(run).arg(i);
        list.append(data);
    }
    return list;
}

/// One step down (back to the top at the end) and the repaint it causes; returns its time.
qint64 step(QAbstractScrollArea &view)
{
    return bench::scrollStep(view, kStepPixels);
}

void reportSteps(benchmark::State &state, std::vector<qint64> steps)
{
    bench::reportStepTimes(state, steps);
    state.counters["step_max_ms"] = ms(steps.back());
    state.counters["steps"] = double(steps.size());
}

/// The cells of the grid in the benchmark window.
const bench::CardCells &cardCells()
{
    static const bench::CardCells cells = [] {
        QWidget window;
        window.resize(kWindow);
        QList<TemplateData> list(kTemplates);
        auto *grid = new TemplateListWidget(list, {}, {}, &window);
        grid->setGeometry(QRect(QPoint(0, 0), kWindow));
        window.show();
        QApplication::processEvents();
        return bench::cardCells(*grid);
    }();
    return cells;
}

/// A peer filling the window, scrolled by pixels: with the cards' cells or with its own.
QListView *iconListView(QWidget &window, bool cardCells)
{
    return cardCells ? bench::cardSizedListView(window, ::cardCells()) : bench::iconListView(window, kWindow);
}

void reportMemory(benchmark::State &state, double before)
{
    const double after = residentMb();
    state.counters["rss_first_screen_MB"] = before;
    state.counters["rss_after_MB"] = after;
    state.counters["growth_MB"] = after - before;
}

/// Steps through the list once per iteration, then reports the steps and the memory it took.
void walkThrough(benchmark::State &state, QAbstractScrollArea &view)
{
    const double before = residentMb();
    std::vector<qint64> steps;
    for (auto _ : state) {
        const qint64 took = step(view);
        state.SetIterationTime(double(took) / 1e9);
        steps.push_back(took);
    }
    reportSteps(state, steps);
    reportMemory(state, before);
}

int heldPreviews(TemplateListWidget &grid)
{
    int held = 0;
    for (int i = 0; i < grid.model()->rowCount(); ++i) {
        held += grid.model()
                        ->index(i, 0)
                        .data(TemplateListWidget::PreviewRole)
                        .value<QImage>()
                        .isNull()
                    ? 0
                    : 1;
    }
    return held;
}

bool previewsShown(TemplateListWidget &grid)
{
    const auto [first, last] = grid.visibleRange();
    for (int i = first; i <= last; ++i) {
        if (grid.model()->index(i, 0).data(TemplateListWidget::PreviewRole).value<QImage>().isNull()) {
            return false;
        }
    }
    return last >= first;
}

/// From the list's arrival to the first painted screen; previews from the network (a new
/// address set each time, so nothing comes from the cache).
void BM_Grid_FirstScreen(benchmark::State &state)
{
    QTemporaryDir cache;
    NetworkImageLoader::instance().setCacheDirectory(cache.path());
    QWidget window;
    window.resize(kWindow);
    auto *grid = new TemplateListWidget({}, {}, {}, &window);
    grid->setGeometry(QRect(QPoint(0, 0), kWindow));
    window.show();
    QApplication::processEvents();
    int run = 0;
    std::vector<double> withPreviews;
    for (auto _ : state) {
        state.PauseTiming();
        QList<TemplateData> list = templates(QStringLiteral("first%1").arg(run++));
        grid->setTemplates({});
        QApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        grid->setTemplates(std::move(list));
        grid->viewport()->repaint();
        state.PauseTiming();
        while (!previewsShown(*grid) && clock.elapsed() < 10000) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        grid->viewport()->repaint();
        withPreviews.push_back(ms(clock.nsecsElapsed()));
        state.ResumeTiming();
    }
    state.counters["with_previews_ms"] = std::accumulate(withPreviews.begin(),
                                                         withPreviews.end(),
                                                         0.0)
                                         / double(withPreviews.size());
}
BENCHMARK(BM_Grid_FirstScreen)->Unit(benchmark::kMillisecond)->Iterations(10);

void listViewFirstScreen(benchmark::State &state, bool cardCells)
{
    QWidget window;
    QListView *view = iconListView(window, cardCells);
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        view->setModel(nullptr);
        auto model = std::make_unique<QStandardItemModel>();
        QList<QStandardItem *> items;
        for (int i = 0; i < kTemplates; ++i) {
            items.append(new QStandardItem(QStringLiteral("Template %1").arg(i)));
        }
        QApplication::processEvents();
        state.ResumeTiming();
        model->appendColumn(items);
        view->setModel(model.get());
        view->viewport()->repaint();
        state.PauseTiming();
        view->setModel(nullptr);
        model.reset();
        state.ResumeTiming();
    }
}
void BM_ListView_CardCells_FirstScreen(benchmark::State &state)
{
    listViewFirstScreen(state, true);
}
BENCHMARK(BM_ListView_CardCells_FirstScreen)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ListView_TextCells_FirstScreen(benchmark::State &state)
{
    listViewFirstScreen(state, false);
}
BENCHMARK(BM_ListView_TextCells_FirstScreen)->Unit(benchmark::kMillisecond)->Iterations(10);

/// Walks the whole grid top to bottom in steps, previews loading as it goes.
void BM_Grid_ScrollStep(benchmark::State &state)
{
    QTemporaryDir cache;
    NetworkImageLoader::instance().setCacheDirectory(cache.path());
    QWidget window;
    window.resize(kWindow);
    auto *grid = new TemplateListWidget(templates(QStringLiteral("scroll")), {}, {}, &window);
    grid->setGeometry(QRect(QPoint(0, 0), kWindow));
    window.show();
    QElapsedTimer clock;
    clock.start();
    while (!previewsShown(*grid) && clock.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    const int servedBefore = server().server->served;
    const int drawnBefore = grid->cardPicturesDrawn();
    walkThrough(state, *grid);
    state.counters["previews_fetched"] = server().server->served - servedBefore;
    // Card pictures drawn anew: one per card that came into view, and one more for each
    // preview that arrived while its card was in view.
    state.counters["card_pictures_drawn"] = grid->cardPicturesDrawn() - drawnBefore;
    bench::reportLayout(state, *grid);
    state.counters["previews_held"] = heldPreviews(*grid);
}
// One pass through the whole list: 5,000 cards in 5 columns, 1,000 rows of about 290 pixels.
BENCHMARK(BM_Grid_ScrollStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2400);

void listViewScrollStep(benchmark::State &state, bool cardCells)
{
    QWidget window;
    QListView *view = iconListView(window, cardCells);
    QStandardItemModel model;
    for (int i = 0; i < kTemplates; ++i) {
        model.appendRow(new QStandardItem(QStringLiteral("Template %1").arg(i)));
    }
    view->setModel(&model);
    window.show();
    QApplication::processEvents();
    walkThrough(state, *view);
    bench::reportLayout(state, *view);
}

void BM_ListView_CardCells_ScrollStep(benchmark::State &state)
{
    listViewScrollStep(state, true);
}
BENCHMARK(BM_ListView_CardCells_ScrollStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2400);

void BM_ListView_TextCells_ScrollStep(benchmark::State &state)
{
    listViewScrollStep(state, false);
}
BENCHMARK(BM_ListView_TextCells_ScrollStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2400);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
