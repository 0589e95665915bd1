// The inventory list on the generated ten-year set (50,000 vehicles): the
// screen's own rebuild (query built from the search boxes, the data control
// opened on it, the grid filled, the count shown) against the same SELECT
// with the same bound values run straight through the SQLite C interface,
// every row and column read. LM_BENCH_TENYEAR names a generated folder to
// use; LM_BENCH_SCALE scales the one made otherwise.
//
// What a user feels, at 0.25x, 1x and 4x of the ten-year set (LM_BENCH_SETS
// keeps the sets between runs): the list opened to its first page painted,
// and the list walked down by the arrow key over all the company's vehicles,
// each key scrolling it: what the key made dirty (the rows, the status label)
// painted as the window's update paints it, per key as median and 95th
// percentile, with the time of a whole-window repaint beside it
// (full_repaint_ms, untimed). Each prints its growth over the smallest size
// (flat is 1).
#include <benchmark/benchmark.h>

#include "core/info.h"
#include "core/lmbas.h"
#include "dataset.h"
#include "inventory/invent.h"
#include "platform/db/recordset.h"
#include "platform/forms.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QItemSelectionModel>
#include <QPaintEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <vector>
#include <map>
#include "platform/db/datagrid.h"
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <functional>
#include <sqlite3.h>

namespace {

struct Fixture {
    QTemporaryDir dir;
    QString folder;
    QString error;
    lm::MemorySettingsStore settings;

    Fixture()
    {
        folder = qEnvironmentVariable("LM_BENCH_TENYEAR");
        if (folder.isEmpty()) {
            folder = dir.filePath(QStringLiteral("data"));
            lmbench::DatasetOptions o;
            o.scale = qEnvironmentVariableIsSet("LM_BENCH_SCALE") ? qEnvironmentVariable("LM_BENCH_SCALE").toDouble() : 1.0;
            if (!lmbench::GenerateDataFolder(folder, o, nullptr, &error))
                return;
        }
        lm::setSettingsStore(&settings);
        lmbas::DataPath = folder;
        lmbas::MainDBPath = QDir(folder).filePath(QStringLiteral("lotmark.mdb"));
        lmbas::SysDBPath = QDir(folder).filePath(QStringLiteral("lotmark1.mdb"));
        // The first company holds most of the business.
        lm::SaveSetting(lmbas::AppName, QStringLiteral("SysData"), QStringLiteral("Active Company"), QStringLiteral("1"));
        lm::Form<frmInfo>()->SetDealer();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The list's settings of each case, as a user sets the boxes.
struct Case {
    const char* name;
    const char* sorting;
    std::function<void(frmInvent*)> set;
};
const Case kCases[] = {
    {"every vehicle, by stock date", " Order By [StkDate] Asc", [](frmInvent* f) { f->cboShow->setCurrentIndex(3); }},
    {"in stock, make FO, by stock number down", " ORDER BY [STKNUM] DESC",
     [](frmInvent* f) {
         f->cboShow->setCurrentIndex(1);
         f->txtSMake->setText(QStringLiteral("FO"));
     }},
    {"VIN anywhere, retail, by make", " Order By [Make] Asc",
     [](frmInvent* f) {
         f->cboShow->setCurrentIndex(3);
         f->cboWR->setCurrentIndex(1);
         f->txtSVin->setText(QStringLiteral("5"));
     }},
};

frmInvent* listFor(const Case& c)
{
    lm::SaveSetting(lmbas::AppName, QStringLiteral("Inventory"), QStringLiteral("Sorting"), QLatin1String(c.sorting));
    frmInvent* list = lm::Form<frmInvent>();
    list->cmdReset_Click();
    c.set(list);
    return list;
}

void Screen(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.error.isEmpty())
        return state.SkipWithError(qPrintable(f.error));
    const Case& c = kCases[state.range(0)];
    frmInvent* list = listFor(c);
    int rows = 0;
    for (auto _ : state) {
        list->Update_Invent();
        rows = list->Data0->recordset()->RecordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.SetLabel(c.name);
    state.counters["rows"] = rows;
}

void StraightSqlite(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.error.isEmpty())
        return state.SkipWithError(qPrintable(f.error));
    const Case& c = kCases[state.range(0)];
    frmInvent* list = listFor(c);
    list->Update_Invent();
    const inventory::ListQuery q = list->ListQuery();
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(lmbas::MainDBPath).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    int rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, q.sql.toUtf8().constData(), -1, &st, nullptr);
        for (int i = 0; i < q.params.size(); ++i) {
            const QVariant& v = q.params[i];
            if (v.typeId() == QMetaType::QString) {
                const QByteArray t = v.toString().toUtf8();
                sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            } else if (v.typeId() == QMetaType::Double) {
                sqlite3_bind_double(st, i + 1, v.toDouble());
            } else {
                sqlite3_bind_int64(st, i + 1, v.toLongLong());
            }
        }
        rows = 0;
        double sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const int n = sqlite3_column_count(st);
            for (int col = 0; col < n; ++col) {
                switch (sqlite3_column_type(st, col)) {
                case SQLITE_INTEGER: sum += double(sqlite3_column_int64(st, col)); break;
                case SQLITE_FLOAT: sum += sqlite3_column_double(st, col); break;
                case SQLITE_TEXT: benchmark::DoNotOptimize(sqlite3_column_text(st, col)); break;
                default: break;
                }
            }
            ++rows;
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
    state.SetLabel(c.name);
    state.counters["rows"] = rows;
}

// Points the program at the set of this scale, company 1; empty when fine.
QString pointAtScale(double scale)
{
    static lm::MemorySettingsStore settings;
    lm::setSettingsStore(&settings);
    QString error;
    const QString folder = lmbench::ScaledSet(scale, &error);
    if (folder.isEmpty())
        return error.isEmpty() ? QStringLiteral("no set") : error;
    lm::Unload<frmInvent>();
    lm::Unload<frmInfo>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    lmbas::DataPath = folder;
    lmbas::MainDBPath = QDir(folder).filePath(QStringLiteral("lotmark.mdb"));
    lmbas::SysDBPath = QDir(folder).filePath(QStringLiteral("lotmark1.mdb"));
    lm::SaveSetting(lmbas::AppName, QStringLiteral("SysData"), QStringLiteral("Active Company"), QStringLiteral("1"));
    lm::SaveSetting(lmbas::AppName, QStringLiteral("Inventory"), QStringLiteral("Sorting"), QStringLiteral(" Order By [StkDate] Asc"));
    lm::Form<frmInfo>()->SetDealer();
    return {};
}

void growth(benchmark::State& state, std::map<double, double>& means, double scale, double ms)
{
    means[scale] = ms;
    state.counters["ms"] = ms;
    if (means.count(0.25) && means[0.25] > 0)
        state.counters["growth"] = ms / means[0.25];
}

void paint(QWidget* w)
{
    w->repaint();
    QCoreApplication::processEvents();
}

void OpenListPainted(benchmark::State& state, double scale)
{
    if (const QString error = pointAtScale(scale); !error.isEmpty())
        return state.SkipWithError(qPrintable(error));
    static std::map<double, double> means;
    qint64 ns = 0;
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        frmInvent* list = lm::Form<frmInvent>();
        list->show();
        paint(list);
        ns += t.nsecsElapsed();
        state.PauseTiming();
        rows = list->Data0->recordset() ? list->Data0->recordset()->RecordCount() : 0;
        lm::Unload<frmInvent>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    growth(state, means, scale, state.iterations() ? ns / 1e6 / double(state.iterations()) : 0);
    state.counters["rows"] = rows;
}

// What a key changes repainted as the program repaints it: the rows and
// labels the move marked dirty, painted when the window's update is handled.
void paintChanged(QWidget* w)
{
    QCoreApplication::sendPostedEvents(w->window(), QEvent::UpdateRequest);
    QCoreApplication::processEvents();
}

// Counts the paint events the watched widgets get and the pixels they paint,
// to show that the timed part paints and how much of the window it paints.
struct PaintCount : QObject {
    qint64 events = 0;
    qint64 pixels = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++events;
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region())
                pixels += qint64(r.width()) * r.height();
        }
        return false;
    }
    void watch(QWidget* w)
    {
        if (w)
            w->installEventFilter(this);
    }
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto at = std::size_t(std::ceil(p * double(v.size()))) - 1;
    return v[std::min(at, v.size() - 1)];
}

// What a key may take, painted, median and 95th percentile alike: shown
// beside the figures.
constexpr double kKeyLimitMs = 5;

// Walking the list down with the arrow key once it scrolls, the frozen
// columns shown as the list opens: the current row starts on the last row in
// view, so every key moves the rows up by one. Each key is timed from the key
// to the part of the window it made dirty painted (the time Google Benchmark
// shows is their mean); median_ms and p95_ms are per key, px the pixels
// painted per key, full_repaint_ms a whole-window repaint (untimed). At the
// list's end it starts again from the top, untimed.
void WalkListPainted(benchmark::State& state, double scale)
{
    if (const QString error = pointAtScale(scale); !error.isEmpty())
        return state.SkipWithError(qPrintable(error));
    static std::map<double, double> medians;
    frmInvent* list = lm::Form<frmInvent>();
    list->show();
    list->cboShow->setCurrentIndex(3); // every vehicle of the company
    paint(list);
    lm::DataGrid* grid = list->dbgInvent;
    if (grid->split() == 0 || !grid->splitView() || !grid->splitView()->isVisible())
        return state.SkipWithError("the frozen columns are not shown");
    grid->setFocus();
    QApplication::setActiveWindow(list);
    PaintCount painted;
    painted.watch(grid->viewport());
    painted.watch(grid->splitView()->viewport());
    painted.watch(list->panStat);
    const int rows = grid->model()->rowCount();
    const auto standOn = [&](int row) {
        grid->selectionModel()->setCurrentIndex(grid->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        paint(list);
    };
    const auto fromTop = [&] {
        standOn(0);
        standOn(std::max(grid->rowAt(grid->viewport()->height() - 1), 0));
    };
    fromTop();
    std::vector<double> ms;
    qint64 fullNs = 0;
    qint64 unpainted = 0; // keys after which nothing was painted
    qint64 unscrolled = 0; // keys that did not move the rows
    qint64 pixels = 0;
    for (auto _ : state) {
        if (grid->currentIndex().row() >= rows - 1)
            fromTop();
        const int top = grid->verticalScrollBar()->value();
        const qint64 eventsBefore = painted.events, pixelsBefore = painted.pixels;
        QElapsedTimer t;
        t.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(grid, &press);
        paintChanged(list);
        const qint64 ns = t.nsecsElapsed();
        state.SetIterationTime(double(ns) / 1e9);
        ms.push_back(double(ns) / 1e6);
        unpainted += painted.events == eventsBefore;
        unscrolled += grid->verticalScrollBar()->value() == top;
        pixels += painted.pixels - pixelsBefore;
        // The whole window as well, untimed, for the figure of a full repaint.
        QElapsedTimer full;
        full.start();
        paint(list);
        fullNs += full.nsecsElapsed();
    }
    const double keys = double(ms.size());
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p95_ms"] = percentile(ms, 0.95);
    state.counters["limit_ms"] = kKeyLimitMs;
    medians[scale] = state.counters["median_ms"];
    if (medians.count(0.25) && medians[0.25] > 0)
        state.counters["growth"] = medians[scale] / medians[0.25];
    state.counters["px"] = keys ? double(pixels) / keys : 0;
    state.counters["full_repaint_ms"] = keys ? double(fullNs) / 1e6 / keys : 0;
    state.counters["rows"] = rows;
    if (unpainted)
        state.SkipWithError("a key moved the row but nothing was painted");
    else if (unscrolled)
        state.SkipWithError("a key did not scroll the list");
    state.SetLabel(list->panStat->text().toStdString());
    lm::Unload<frmInvent>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

BENCHMARK_CAPTURE(OpenListPainted, scale_0_25, 0.25)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(OpenListPainted, scale_1, 1.0)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(OpenListPainted, scale_4, 4.0)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(WalkListPainted, scale_0_25, 0.25)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);
BENCHMARK_CAPTURE(WalkListPainted, scale_1, 1.0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);
BENCHMARK_CAPTURE(WalkListPainted, scale_4, 4.0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

BENCHMARK(Screen)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(StraightSqlite)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
