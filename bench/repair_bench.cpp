// The repair of a main database of dealership size: 50,000 customers,
// vehicles and deals and 300,000 in-house payments, with Null fields on
// every tenth row besides the fields new rows leave empty. The sweep alone,
// and the repair's whole treatment of the file (check, copy, compaction,
// defaults, sweep).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "datafolder.h"
#include "platform/db/database.h"
#include "repair/repairengine.h"

namespace {

// Stands in for the repair window: status and notices are dropped, and only the last progress
// percent is kept, starting at 40, so the engine runs with no window.
class QuietView : public repair::RepairView {
public:
    void setStatus(const QString&) override {}
    int progress() const override { return value; }
    void setProgress(int percent) override { value = percent; }
    void notice(const QString&) override {}
    int value = 40;
};

// Fills the main database of a data folder once, then keeps a copy of the filled file in a
// separate temporary folder so that every iteration can start from the same file.
struct Fixture {
    lmtest::DataFolder data{true};
    QTemporaryDir store;
    QString filled;

    Fixture()
    {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(data.mainDb()).constData(), &db);
        // Runs as one transaction. Each recursive CTE counts 1 to N and makes one row per number.
        // Payments spread over deals 1 to 5000 with Pmt# = i / 5000, so i = 5001 gives deal 2,
        // payment 1. The closing updates set Nulls on every tenth rowid.
        const char* fill =
            "BEGIN;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
            "INSERT INTO [Customers] ([Co_Link], [Last/CoName], [FirstName], [City]) "
            "SELECT 0, printf('CUSTOMER %06d', i), 'JOHN', 'SPRINGFIELD' FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
            "INSERT INTO [Inventory] ([Co_Link], [StkNum], [Make], [Model], [Year]) "
            "SELECT 0, printf('S%06d', i), 'FORD', 'F-150', 2000 + i % 25 FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
            "INSERT INTO [DealInfo] ([Co_Link]) SELECT 0 FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
            "INSERT INTO [BHPH_Payments] ([Deal#], [Pmt#]) SELECT 1 + i % 5000, i / 5000 FROM n;"
            "UPDATE [Customers] SET [SocSec] = NULL WHERE rowid % 10 = 0;"
            "UPDATE [Inventory] SET [Doors] = NULL, [Miles] = NULL WHERE rowid % 10 = 0;"
            "UPDATE [DealInfo] SET [AsIs] = NULL, [Pending] = NULL WHERE rowid % 10 = 0;"
            "UPDATE [BHPH_Payments] SET [Principal] = NULL WHERE rowid % 10 = 0;"
            "COMMIT;";
        char* error = nullptr;
        // qFatal stops the whole run, since every benchmark depends on this file.
        if (sqlite3_exec(db, fill, nullptr, nullptr, &error) != SQLITE_OK)
            qFatal("fill: %s", error);
        sqlite3_close(db);
        filled = store.filePath(QStringLiteral("lotmark.mdb"));
        QFile::copy(data.mainDb(), filled);
    }

    // The filled file back in the data folder, with no .bak beside it.
    void reset() const
    {
        // QFile::copy does not overwrite an existing file, so the old database is removed before
        // the filled copy goes back.
        QFile::remove(data.mainDb());
        QFile::remove(QDir(data.path()).filePath(QStringLiteral("lotmark.bak")));
        QFile::copy(filled, data.mainDb());
    }
};

Fixture& fixture()
{
    // Static, so the filling happens once per process and both benchmarks share it.
    static Fixture f;
    return f;
}

void BM_NullSweep(benchmark::State& state)
{
    QuietView view;
    repair::RepairEngine engine(fixture().data.path(), view);
    for (auto _ : state) {
        // Restoring the file and opening it are untimed; only Null_Sweep is measured.
        state.PauseTiming();
        fixture().reset();
        const lm::DatabasePtr db = engine.OpenDatabase(QStringLiteral("lotmark"));
        state.ResumeTiming();
        engine.Null_Sweep(*db);
        state.PauseTiming();
        db->close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NullSweep)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RepairMainDatabase(benchmark::State& state)
{
    QuietView view;
    repair::RepairEngine engine(fixture().data.path(), view);
    for (auto _ : state) {
        // Only the restore is untimed: the check and compaction, the four default rebuilds, the
        // sweep and the close are all measured, in that order.
        state.PauseTiming();
        fixture().reset();
        state.ResumeTiming();
        engine.FIX_DB(QStringLiteral("lotmark"), 0);
        const lm::DatabasePtr db = engine.OpenDatabase(QStringLiteral("lotmark"));
        engine.Rebuild_Defaults(*db);
        engine.Rebuild_Defaults1(*db);
        engine.Rebuild_Defaults2(*db);
        engine.Rebuild_Defaults3(*db);
        engine.Null_Sweep(*db);
        db->close();
    }
}
BENCHMARK(BM_RepairMainDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
