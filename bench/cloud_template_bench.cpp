// The cloud template page at scale, through its state machine and the in-process fake web
// service: a folder of 5,000 templates, each with its own preview address, in a 1200 x 675
// window. Beside it, as peers, bare QListViews in icon mode with 5,000 plain text items: "CardCells"
// of the search results grid's size with the grid size of its cards' cells (the same columns, rows
// and scroll range: the fair peer), and "TextCells" in the whole window with the default cells of
// its text items (5,000 fit into a few screens and a step paints hundreds of them; kept to compare
// with older figures).
//
// - Search first screen: a search answered with all 5,000 templates; from the moment the answer
//   reaches the state to the first painted screen of cards.
// - Scroll step: one 120-pixel step through the search results and its repaint, with the previews
//   that came meanwhile; mean and 99th percentile; resident memory before and after.
// - Page change: a page of the 5,000-template folder asked for, from the pager's event to the
//   painted page (the fake's answer included).
// - previews_fetched: preview requests the fake received after the first screen settled (only
//   the visible cards should ask).
#include "event_wait.h"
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
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

#include <benchmark/benchmark.h>
#include <common/provider.h>
#include <fake_backend.h>
#include <fake_service/editor_samples.h>
#include <fake_service/fake_service.h>
#include <feature/app/app_bloc.h>
#include <feature/cloud/template/cloud_template_main_bloc.h>
#include <feature/cloud/template/cloud_template_main_page.h>
#include <model/entity/client_entity.h>
#include <model/repository/resource_repository.h>
#include <unistd.h>
#include <widget/network_image_loader.h>
#include <widget/template_list_widget.h>

using namespace tessivane;
using bench::ms;
using bench::residentMb;
using namespace tessivane::cloud_template;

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
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void reportSteps(benchmark::State &state, std::vector<qint64> steps)
{
    bench::reportStepTimes(state, steps);
}

qint64 step(QAbstractScrollArea &view)
{
    return bench::scrollStep(view, kStepPixels);
}

/// The page in a window of its own over the fake service, signed in, its first page shown.
class Setup
{
public:
    Setup()
    {
        NetworkImageLoader::instance().setCacheDirectory(m_cache.path());
        service().addSampleRoutes();
        auto &samples = *fake::EditorSamples::of(service());
        const QByteArray png = previewPng();
        samples.templates.clear();
        for (int i = 0; i < kTemplates; ++i) {
            const QString key = QStringLiteral("bench/%1.png").arg(i);
            service().addFile(QStringLiteral("storage/files/") + key, png, "image/png");
            samples.templates.append({10000 + i,
                                      1,
                                      QStringLiteral("Bench %1").arg(i, 4, 10, QLatin1Char('0')),
                                      QString::number(30 + i % 70),
                                      QString::number(20 + i % 50),
                                      key,
                                      QStringLiteral("samples/shelf_label.tkvq"),
                                      {}});
        }
        m_backend.showFirstScreen(QStringLiteral("bench-token"));
        auto resources = std::make_shared<ResourceRepository>(m_backend.businessService());
        ProviderScope *scope = ProviderScope::attach(&window);
        scope->provide<AppBloc>(
            [] { return makeBloc<AppBloc>(std::nullopt, std::nullopt, PackageInfo{}); });
        scope->provide<CloudTemplateMainBloc>([resources] {
            return makeBloc<CloudTemplateMainBloc>(resources, CloudTemplateNotices{});
        });
        window.resize(kWindow);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        bloc = readShared<CloudTemplateMainBloc>(&window);
        // Heard before the page hears it: the moment a state arrives.
        bloc->listen(&m_first,
                     [this](const CloudTemplateMainState &, const CloudTemplateMainState &) {
                         m_arrived.start();
                     });
        page = new CloudTemplateMainDesktopWidget(&window);
        layout->addWidget(page);
        // Heard after the page rebuilt itself: paint and take the time.
        bloc->listen(&m_last,
                     [this](const CloudTemplateMainState &previous,
                            const CloudTemplateMainState &now) {
                         if (m_armed && m_armed(previous, now)) {
                             window.repaint();
                             m_took = m_arrived.nsecsElapsed();
                             m_armed = {};
                         }
                     });
        window.show();
        auto user = std::make_shared<ClientEntity>();
        user->clientId = 5;
        user->userId = QStringLiteral("5");
        bloc->add(CloudTemplateMainEvent::clientEntityChange(user));
        bloc->add(CloudTemplateMainEvent::getFolderList());
        // The page asked for the folders itself before the user was known; that load is
        // superseded by this one, so the first page shown is the signed-in user's folder.
        ready = bench::Wait().on(bloc.get(), &BlocBase::stateChanged).until([this] {
            const CloudTemplateMainState &now = bloc->state();
            return now.pageLoadCount > 0 && !now.loadMsg && now.cloudTemplateData.count == kTemplates;
        }, 20000);
    }

    fake::FakeService &service() { return m_backend.service(); }
    int previewRequests()
    {
        int count = 0;
        for (const fake::RecordedRequest &request : service().requests()) {
            count += request.path.startsWith(QLatin1String("storage/files/bench/")) ? 1 : 0;
        }
        return count;
    }
    /// Arms the timing for the next state that `when` accepts; gives its time once it came.
    void arm(std::function<bool(const CloudTemplateMainState &, const CloudTemplateMainState &)> when)
    {
        m_took = -1;
        m_armed = std::move(when);
    }
    /// The time of the state `arm` asked for, in nanoseconds; -1 when it did not come in a minute.
    qint64 waitForTiming()
    {
        // Taken by a listener, which runs before the state machine signals the new state.
        if (!bench::Wait().on(bloc.get(), &BlocBase::stateChanged).until([this] { return m_took >= 0; }, 60000)) {
            m_armed = {};
            return -1;
        }
        return m_took;
    }
    /// Back to the folder's page from a search; whether it came.
    bool showFolder()
    {
        bloc->add(CloudTemplateMainEvent::searchChange(QString()));
        bloc->add(CloudTemplateMainEvent::searchClick());
        return bench::Wait()
            .on(bloc.get(), &BlocBase::stateChanged)
            .until([this] { return !bloc->state().searchTemplateList && !bloc->state().loadMsg; }, 20000);
    }

    QWidget window;
    /// The first page of the folder came.
    bool ready = false;
    std::shared_ptr<CloudTemplateMainBloc> bloc;
    CloudTemplateMainDesktopWidget *page = nullptr;

private:
    QTemporaryDir m_cache;
    test::FakeBackend m_backend;
    QObject m_first;
    QObject m_last;
    QElapsedTimer m_arrived;
    std::function<bool(const CloudTemplateMainState &, const CloudTemplateMainState &)> m_armed;
    qint64 m_took = -1;
};

Setup &setup()
{
    // Kept to the end of the process: its widgets must not outlive the application object,
    // which a static would.
    static Setup *instance = new Setup;
    return *instance;
}

void searchAll(Setup &s)
{
    s.arm([](const CloudTemplateMainState &previous, const CloudTemplateMainState &now) {
        return now.searchTemplateList && previous.searchTemplateList != now.searchTemplateList;
    });
    s.bloc->add(CloudTemplateMainEvent::searchChange(QStringLiteral("Bench")));
    s.bloc->add(CloudTemplateMainEvent::searchClick());
}

void BM_Cloud_SearchFirstScreen(benchmark::State &state)
{
    Setup &s = setup();
    if (!s.ready) {
        state.SkipWithError("the folder's first page did not come");
        return;
    }
    int fetched = 0;
    for (auto _ : state) {
        // Back to the folder first, so that each search brings a new list.
        if (!s.showFolder()) {
            state.SkipWithError("the folder did not come back");
            break;
        }
        const int before = s.previewRequests();
        searchAll(s);
        const qint64 took = s.waitForTiming();
        if (took < 0) {
            state.SkipWithError("the search results did not come");
            break;
        }
        state.SetIterationTime(double(took) / 1e9);
        // The previews the first screen asked for come meanwhile.
        bench::runFor(500);
        fetched = s.previewRequests() - before;
    }
    state.counters["results"] = double(
        s.bloc->state().searchTemplateList.value_or(QList<TemplateData>()).size());
    state.counters["previews_fetched"] = fetched;
}
BENCHMARK(BM_Cloud_SearchFirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

/// The cells of the search results grid, as the scroll benchmark found them.
bench::CardCells &searchCells()
{
    static bench::CardCells cells;
    return cells;
}

void BM_Cloud_ScrollSearchResults(benchmark::State &state)
{
    Setup &s = setup();
    if (!s.ready) {
        state.SkipWithError("the folder's first page did not come");
        return;
    }
    if (!s.bloc->state().showsSearch()) {
        searchAll(s);
        if (s.waitForTiming() < 0) {
            state.SkipWithError("the search results did not come");
            return;
        }
    }
    TemplateListWidget *grid = s.page->grid();
    searchCells() = bench::cardCells(*grid);
    const double before = residentMb();
    std::vector<qint64> steps;
    for (auto _ : state) {
        const qint64 took = step(*grid);
        state.SetIterationTime(double(took) / 1e9);
        steps.push_back(took);
    }
    reportSteps(state, steps);
    bench::reportLayout(state, *grid);
    state.counters["rss_before_MB"] = before;
    state.counters["growth_MB"] = residentMb() - before;
}
BENCHMARK(BM_Cloud_ScrollSearchResults)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2000);

void BM_Cloud_PageChange(benchmark::State &state)
{
    Setup &s = setup();
    if (!s.ready || !s.showFolder()) {
        state.SkipWithError("the folder's page did not come");
        return;
    }
    int page = 1;
    for (auto _ : state) {
        page = page % 499 + 2;
        s.arm([](const CloudTemplateMainState &previous, const CloudTemplateMainState &now) {
            return now.pageLoadCount != previous.pageLoadCount;
        });
        QElapsedTimer clock;
        clock.start();
        s.bloc->add(CloudTemplateMainEvent::pageChange(page));
        if (s.waitForTiming() < 0) {
            state.SkipWithError("the page did not come");
            break;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_Cloud_PageChange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

/// A peer: a bare QListView in icon mode with 5,000 text items, with the cards' cells or its own.
void listViewFirstScreenAndScroll(benchmark::State &state, bool cardCells)
{
    if (cardCells && !searchCells().window.isValid()) {
        state.SkipWithError("run with the search results' scroll benchmark, which measures the cells");
        return;
    }
    QWidget window;
    QListView *view = cardCells ? bench::cardSizedListView(window, searchCells())
                                : bench::iconListView(window, kWindow);
    window.show();
    QApplication::processEvents();
    std::vector<qint64> firsts;
    std::vector<qint64> steps;
    for (auto _ : state) {
        auto *model = new QStandardItemModel(view);
        for (int i = 0; i < kTemplates; ++i) {
            model->appendRow(new QStandardItem(QStringLiteral("Template %1").arg(i)));
        }
        QElapsedTimer clock;
        clock.start();
        view->setModel(model);
        view->viewport()->repaint();
        firsts.push_back(clock.nsecsElapsed());
        for (int i = 0; i < 200; ++i) {
            steps.push_back(step(*view));
        }
        state.SetIterationTime(double(firsts.back()) / 1e9);
    }
    reportSteps(state, steps);
    bench::reportLayout(state, *view);
}

void BM_ListView_CardCells_FirstScreenAndScroll(benchmark::State &state)
{
    listViewFirstScreenAndScroll(state, true);
}
BENCHMARK(BM_ListView_CardCells_FirstScreenAndScroll)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_ListView_TextCells_FirstScreenAndScroll(benchmark::State &state)
{
    listViewFirstScreenAndScroll(state, false);
}
BENCHMARK(BM_ListView_TextCells_FirstScreenAndScroll)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
