// The data-source dialog at scale: 100,000 rows of 10 texts.
//
// - BM_SqlDataDialog: the whole dialog over its state machine, on an .xlsx sheet of 100,000 data
//   rows written by openpyxl (Debian's python3): from the state that carries the rows (the read
//   itself is `bench_data_sources`' subject) to the first painted window.
// - BM_SqlDataGrid: the dialog's grid alone (740 x 300, cells 100 x 30), the rows handed over.
// - BM_BareTableView, the peer: a bare QTableView over a minimal model of the same rows, in the
//   same size and run.
//
// - First screen: from the rows handed over to the first painted screen, in milliseconds.
// - Page scroll: one page down and the repaint it causes, walking 200 pages from the top; mean
//   and worst in milliseconds.
#include "qt_benchmark_main.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <common/provider.h>
#include <feature/sql/sql_bloc.h>
#include <feature/sql/sql_data_dialog.h>
#include <feature/sql/sql_data_table_widget.h>
#include <widget/overlay_dialog.h>

using namespace tessivane;

namespace {

constexpr int kRows = 100'000;
constexpr int kColumns = 10;
constexpr QSize kGrid(740, 300);
constexpr int kPages = 200;

QStringList columnNames()
{
    QStringList names;
    for (int c = 0; c < kColumns; ++c) {
        names.append(QStringLiteral("column %1").arg(c + 1));
    }
    return names;
}

const QList<QStringList> &rows()
{
    static const QList<QStringList> all = [] {
        QList<QStringList> list;
        list.reserve(kRows);
        for (int r = 0; r < kRows; ++r) {
            QStringList row;
            row.reserve(kColumns);
            for (int c = 0; c < kColumns; ++c) {
                row.append(QStringLiteral("R%1 C%2").arg(r).arg(c));
            }
            list.append(row);
        }
        return list;
    }();
    return all;
}

/// The peer's model: the same rows, nothing else.
class BareModel final : public QAbstractTableModel
{
public:
    void setRows(const QList<QStringList> &rows)
    {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : kColumns; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(m_rows.at(index.row()).value(index.column())) : QVariant();
    }

private:
    QList<QStringList> m_rows;
};

void paintNow(QWidget *widget)
{
    widget->repaint();
    QApplication::processEvents();
}

void walkPages(benchmark::State &state, QAbstractScrollArea *area)
{
    QScrollBar *bar = area->verticalScrollBar();
    double total = 0;
    double worst = 0;
    for (int page = 0; page < kPages; ++page) {
        QElapsedTimer timer;
        timer.start();
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        paintNow(area->viewport());
        const double ms = timer.nsecsElapsed() / 1e6;
        total += ms;
        worst = std::max(worst, ms);
    }
    state.counters["page_scroll_mean_ms"] = total / kPages;
    state.counters["page_scroll_worst_ms"] = worst;
}

void BM_SqlDataGrid(benchmark::State &state)
{
    const QStringList names = columnNames();
    for (auto _ : state) {
        SqlDataTableWidget grid;
        grid.resize(kGrid);
        grid.show();
        paintNow(&grid);
        QElapsedTimer timer;
        timer.start();
        grid.setContents(names, rows());
        paintNow(grid.view()->viewport());
        state.counters["first_screen_ms"] = timer.nsecsElapsed() / 1e6;
        walkPages(state, grid.view());
    }
}

void BM_BareTableView(benchmark::State &state)
{
    for (auto _ : state) {
        BareModel model;
        QTableView view;
        view.setModel(&model);
        view.resize(kGrid);
        view.show();
        paintNow(&view);
        QElapsedTimer timer;
        timer.start();
        model.setRows(rows());
        paintNow(view.viewport());
        state.counters["first_screen_ms"] = timer.nsecsElapsed() / 1e6;
        walkPages(state, &view);
    }
}

/// A workbook of a header and 100,000 data rows of 10 cells.
QString bigWorkbook(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("rows.xlsx"));
    const QString make = QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet("data")
ws.append(["column %d" % (c + 1) for c in range(10)])
for r in range(100000):
    ws.append(["R%d C%d" % (r, c) for c in range(10)])
wb.save(sys.argv[1])
)");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), make, path});
    python.waitForFinished(600'000);
    return path;
}

void BM_SqlDataDialog(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = bigWorkbook(dir);
    zuno::editor::DataSource source;
    source.type = zuno::editor::TextDataSourceType::Sql;
    source.connectionStr = QStringLiteral("http://files.example/rows.xlsx");
    source.excelLocalPath = path;
    for (auto _ : state) {
        QWidget host;
        host.resize(1200, 675);
        auto bloc = makeBloc<SqlBloc>(nullptr, SqlHooks{});
        ProviderScope::attach(&host)->provideValue<SqlBloc>(bloc);
        host.show();
        OverlayDialog::setHostWindow(&host);
        QElapsedTimer timer;
        bool timing = false;
        QObject listener;
        // Added before the dialog's own listener: it starts the clock when the rows arrive.
        bloc->listen(&listener, [&](const sql::SqlState &previous, const sql::SqlState &current) {
            if (previous.dataList.size() != kRows && current.dataList.size() == kRows) {
                timer.start();
                timing = true;
            }
        });
        const QString tag = OverlayDialog::newTag();
        SqlDataDialog(tag, {source}, {}).show(&host);
        while (!timing) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        paintNow(&host);
        state.counters["first_screen_ms"] = timer.nsecsElapsed() / 1e6;
        auto *grid = OverlayDialog::view(tag)->findChild<SqlDataTableWidget *>();
        walkPages(state, grid->view());
        OverlayDialog::dismiss(tag);
        OverlayDialog::setHostWindow(nullptr);
        bloc->close();
        QApplication::processEvents();
    }
}

} // namespace

BENCHMARK(BM_SqlDataDialog)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SqlDataGrid)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareTableView)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
