// Decoding one VIN, as leaving an editor's VIN box does, over the installed
// vPIC database (scripts/install-deps.sh): warm (the connection open, its
// statements prepared), cold (opening the file and decoding once), and warm
// on a copy without the lookup indexes the install step adds (a database the
// dealer put in place by hand). LM_BENCH_VPIC names another database file.
#include <benchmark/benchmark.h>

#include "inventory/vinbas.h"
#include "platform/db/database.h"
#include "platform/settings.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

// Cars, pickups and a motorcycle of several makes and years.
const char* const kVins[] = {
    "1HGCM82633A004352", "KM8K2CAB4PU001140", "WDBRN47J92A180928", "1GTJC33181F197578",
    "1FTRW04W67KC42178", "3C63R3GT5DG540067", "1HD1BTY326Y071305",
};
constexpr int kVinCount = int(sizeof kVins / sizeof kVins[0]);

QString databasePath()
{
    const QString set = qEnvironmentVariable("LM_BENCH_VPIC");
    if (!set.isEmpty())
        return set;
    lm::MemorySettingsStore settings;
    lm::ScopedSettingsStore scope(settings);
    return inventory::VinDatabasePath();
}

void decodeRound(benchmark::State& state, inventory::VinDatabase& db)
{
    int i = 0;
    for (auto _ : state) {
        const inventory::VinValues v = db.Decode(QString::fromLatin1(kVins[i++ % kVinCount]));
        if (v.status != inventory::VinStatus::Decoded) {
            state.SkipWithError("a VIN did not decode");
            return;
        }
        benchmark::DoNotOptimize(inventory::ToDecodedVIN(v));
    }
}

void BM_DecodeWarm(benchmark::State& state)
{
    const QString path = databasePath();
    if (!QFileInfo(path).isFile()) {
        state.SkipWithError("VIN database not installed");
        return;
    }
    inventory::VinDatabase db(path);
    decodeRound(state, db);
}
BENCHMARK(BM_DecodeWarm)->Unit(benchmark::kMicrosecond);

void BM_OpenAndFirstDecode(benchmark::State& state)
{
    const QString path = databasePath();
    if (!QFileInfo(path).isFile()) {
        state.SkipWithError("VIN database not installed");
        return;
    }
    for (auto _ : state) {
        inventory::VinDatabase db(path);
        benchmark::DoNotOptimize(db.Decode(QString::fromLatin1(kVins[0])));
    }
}
BENCHMARK(BM_OpenAndFirstDecode)->Unit(benchmark::kMillisecond);

void BM_DecodeWarmWithoutLookupIndexes(benchmark::State& state)
{
    const QString path = databasePath();
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("vpic.lite.db"));
    if (!QFileInfo(path).isFile() || !QFile::copy(path, copy)) {
        state.SkipWithError("VIN database not installed");
        return;
    }
    {
        sqlite3* raw = nullptr;
        sqlite3_open(QFile::encodeName(copy).constData(), &raw);
        sqlite3_exec(raw,
                     "DROP INDEX IF EXISTS lm_pattern_schema; DROP INDEX IF EXISTS lm_wmi_code; "
                     "DROP INDEX IF EXISTS lm_wmi_make; DROP INDEX IF EXISTS lm_wmi_schema; "
                     "DROP INDEX IF EXISTS lm_make_model; DROP INDEX IF EXISTS lm_model_id; DROP INDEX IF EXISTS lm_manufacturer_id; "
                     "DROP INDEX IF EXISTS lm_make_id;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    {
        inventory::VinDatabase db(copy);
        decodeRound(state, db);
    }
}
BENCHMARK(BM_DecodeWarmWithoutLookupIndexes)->Unit(benchmark::kMillisecond)->Iterations(21);

} // namespace
