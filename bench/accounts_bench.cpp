// The refresh of every in-house account on the generated ten-year set (5,000
// accounts, about 300,000 payment rows): the refresh itself (every account's
// rows read, its figures made and the rows whose figures changed written)
// against one aggregate SQL pass over the same payment rows run
// straight through the SQLite C interface. LM_BENCH_TENYEAR names a generated
// folder to use; LM_BENCH_SCALE scales the one made otherwise.
//
// Also the In-House Accounts list opened as a user opens it (loaded, shown,
// its first page painted): the first opening and the ones after it.
#include <benchmark/benchmark.h>

#include "accounts/bhph.h"
#include "core/info.h"
#include "platform/forms.h"
#include "platform/prompter.h"

#include <QApplication>
#include <QElapsedTimer>

#include "accounts/accountsave.h"
#include "core/lmbas.h"
#include "dataset.h"
#include "platform/db/database.h"
#include "platform/settings.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

struct Fixture {
    QTemporaryDir dir;
    QString folder;
    QString error;
    lm::MemorySettingsStore settings;
    lm::DatabasePtr db;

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
        lmbas::MainDBPath = QDir(folder).filePath(QStringLiteral("lotmark.mdb"));
        db = lm::Database::open(lmbas::MainDBPath);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

accounts::AccountRules rules()
{
    accounts::AccountRules r;
    r.today = QDate::currentDate();
    return r;
}

void RefreshAll(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.error.isEmpty())
        return state.SkipWithError(qPrintable(f.error));
    int accounts = 0;
    int reported = 0;
    // Each pass is a day after or before the one before it, so it writes the
    // accounts whose figures change from one day to the next, as a daily
    // refresh does: a refresh leaves a row whose figures are current as it is.
    const QDate today = QDate::currentDate();
    accounts::AccountRules r = rules();
    r.today = today.addDays(-1);
    {
        accounts::AccountRecord last;
        accounts::SaveAllAccounts(f.db, 1, r, {}, last);
    }
    int pass = 0;
    int written = 0;
    for (auto _ : state) {
        r.today = today.addDays(-(pass++ % 2));
        const int changes = sqlite3_total_changes(f.db->handle());
        accounts::AccountRecord last;
        accounts = accounts::SaveAllAccounts(f.db, 1, r, [&](int, int) { ++reported; }, last);
        benchmark::DoNotOptimize(last);
        written = sqlite3_total_changes(f.db->handle()) - changes;
    }
    state.counters["accounts"] = accounts;
    state.counters["written"] = written;
    state.counters["payments"] = f.db->scalar(QStringLiteral("Select Count(*) From [BHPH_Payments]")).toDouble();
}

void AggregateSql(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.error.isEmpty())
        return state.SkipWithError(qPrintable(f.error));
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(lmbas::MainDBPath).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const char* sql = "Select [Deal#], Sum([Principal Due]), Sum([Interest Due]), Sum([Total Amount]), "
                      "Sum([Principal]), Sum([Interest]), Sum([Late Fees]), Sum([Adjustments]), Max([Received]), "
                      "Min(Case When [Total Amount] = 0 Then [Pmt#] End) From [BHPH_Payments] Group By [Deal#]";
    int groups = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        groups = 0;
        double sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int col = 1; col < 8; ++col)
                sum += sqlite3_column_double(st, col);
            benchmark::DoNotOptimize(sqlite3_column_text(st, 8));
            ++groups;
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
    state.counters["accounts"] = groups;
}

void OpenInHouseAccounts(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.error.isEmpty())
        return state.SkipWithError(qPrintable(f.error));
    static lm::ScriptedPrompter prompts; // any message would end the run with a failure
    prompts.setFailureHook([](const QString& what) { qFatal("unexpected prompt: %s", qPrintable(what)); });
    lm::setPrompter(&prompts);
    lmbas::DataPath = f.folder;
    lmbas::SysDBPath = QDir(f.folder).filePath(QStringLiteral("lotmark1.mdb"));
    lm::SaveSetting(lmbas::AppName, QStringLiteral("SysData"), QStringLiteral("Active Company"), QStringLiteral("1"));
    lm::Form<frmInfo>()->SetDealer();
    double firstMs = -1, laterMs = 0;
    int later = 0, rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        frmBHPH* list = lm::Form<frmBHPH>();
        list->show();
        list->repaint();
        QCoreApplication::processEvents();
        const double ms = t.nsecsElapsed() / 1e6;
        state.PauseTiming();
        if (firstMs < 0) {
            firstMs = ms;
        } else {
            laterMs += ms;
            ++later;
        }
        rows = list->RowCount();
        lm::Unload<frmBHPH>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["first_ms"] = firstMs;
    state.counters["later_ms"] = later ? laterMs / later : 0;
    state.counters["rows"] = rows;
    lm::Unload<frmInfo>();
}

// The first: before the refresh has read the files.
BENCHMARK(OpenInHouseAccounts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RefreshAll)->Unit(benchmark::kMillisecond);
BENCHMARK(AggregateSql)->Unit(benchmark::kMillisecond);

} // namespace
