// Opening a data control on 50,000 rows and walking them, against reading the
// same query straight through the SQLite C interface; and opening one as far
// as its first screenful (what a form or a grid shows at once).
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "platform/db/database.h"
#include "platform/db/datacontrol.h"

namespace {

// Rows the fixture inserts, all with Co_Link 1, so the parameter bound to 1 matches every one of
// them; each full read and walk is checked against this count.
constexpr int kRows = 50000;
constexpr int kScreenful = 30;
// Arg 0: a whole table by name; arg 1: a query with a parameter and a sort
// that follows the rows' order in the file; arg 2: the same with a sort that
// scatters them (as a sort by name does).
const char* const kRawQueries[] = {"SELECT * FROM [Inventory]",
                                   "SELECT * FROM [Inventory] WHERE [Co_Link] = ? ORDER BY [StkNum]",
                                   "SELECT * FROM [Inventory] WHERE [Co_Link] = ? ORDER BY [VIN]"};
// Index 0 is a bare table name, given to the data control with no parameters. Indexes 1 and 2 are
// the same text as kRawQueries, so both sides read the same rows in the same order.
const char* const kSources[] = {"Inventory", "SELECT * FROM [Inventory] WHERE [Co_Link] = ? ORDER BY [StkNum]",
                                "SELECT * FROM [Inventory] WHERE [Co_Link] = ? ORDER BY [VIN]"};

// Built once per process: a new database file in a temporary folder, removed when the folder goes
// at exit.
struct Fixture {
    QTemporaryDir dir;
    QString path;

    Fixture()
    {
        path = dir.filePath(QStringLiteral("lotmark.mdb"));
        auto db = lm::Database::open(path, lm::Database::OpenMode::Create);
        db->executeScript(QStringLiteral(
            "CREATE TABLE [Inventory] ([Inv_ID] INTEGER PRIMARY KEY AUTOINCREMENT, [Co_Link] INTEGER DEFAULT 0,"
            " [StkNum] VARCHAR(10) COLLATE NOCASE, [Make] VARCHAR(15) COLLATE NOCASE, [Model] VARCHAR(15) COLLATE NOCASE,"
            " [VIN] VARCHAR(25) COLLATE NOCASE, [Year] SMALLINT, [Miles] INTEGER, [Retail] CURRENCY, [ACV] CURRENCY,"
            " [StkDate] DATETIME, [4W] YESNO, [Options] LONGTEXT COLLATE NOCASE);"));
        // One transaction around all 50,000 inserts, so SQLite commits once rather than once per
        // statement.
        lm::Transaction t(*db);
        for (int i = 0; i < kRows; ++i) {
            // For i = 42 the row is StkNum S000042, VIN 1FTFW1ET5DFC42, Year 2017, Miles 10042,
            // Retail 13037, StkDate 2024-02-12 and 4W 0. StkNum is zero-padded, so its text order
            // follows i. VIN is not padded, so C10 sorts before C2 and the VIN order scatters the
            // rows.
            db->execute(QStringLiteral("INSERT INTO [Inventory] ([Co_Link], [StkNum], [Make], [Model], [VIN], [Year], [Miles],"
                                       " [Retail], [ACV], [StkDate], [4W], [Options]) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                        {1, QStringLiteral("S%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("FORD"),
                         QStringLiteral("F-150"), QStringLiteral("1FTFW1ET5DFC%1").arg(i), 2000 + i % 25, 10000 + i,
                         12995.0 + i % 100, 8000.5, QDate(2024, 1, 1).addDays(i % 365), i % 2 ? -1 : 0,
                         QStringLiteral("AC PS PB AM/FM")});
        }
        t.commit();
    }
};

Fixture& fixture()
{
    // Built on the first call, which each benchmark makes before its timed loop, so building the
    // table is never timed.
    static Fixture f;
    return f;
}

// Reads `limit` rows of the query (all when 0) and returns how many there were.
int rawRead(sqlite3* db, int query, int limit)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kRawQueries[query], -1, &st, nullptr);
    // Only queries 1 and 2 have a placeholder; binding 1 to it keeps every row.
    if (query > 0)
        sqlite3_bind_int(st, 1, 1);
    int rows = 0;
    double sum = 0;
    size_t bytes = 0;
    // The limit is tested before stepping, so no row past the limit is fetched.
    while ((limit == 0 || rows < limit) && sqlite3_step(st) == SQLITE_ROW) {
        const int n = sqlite3_column_count(st);
        for (int c = 0; c < n; ++c) {
            // Each column is read by its stored type. Sums and byte counts go to DoNotOptimize so
            // the reads are kept. NULL and BLOB values fall to default and are skipped.
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: sum += double(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: sum += sqlite3_column_double(st, c); break;
            case SQLITE_TEXT:
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                bytes += size_t(sqlite3_column_bytes(st, c));
                break;
            default: break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(bytes);
    return rows;
}

void rawBench(benchmark::State& state, int limit)
{
    sqlite3* db = nullptr;
    // One connection for the whole run, reused by every iteration, so only prepare, step and
    // finalize are timed.
    sqlite3_open_v2(fixture().path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    for (auto _ : state) {
        // A full read expects all kRows; a limited one expects exactly the limit.
        if (rawRead(db, int(state.range(0)), limit) != (limit ? limit : kRows))
            state.SkipWithError("wrong row count");
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * (limit ? limit : kRows));
}

void BM_RawSqliteRead(benchmark::State& state) { rawBench(state, 0); }
BENCHMARK(BM_RawSqliteRead)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_RawSqliteFirstScreenful(benchmark::State& state) { rawBench(state, kScreenful); }
BENCHMARK(BM_RawSqliteFirstScreenful)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void setSource(lm::DataControl& data, int source)
{
    data.setDatabaseName(fixture().path);
    if (source > 0)
        data.setRecordSource(QString::fromLatin1(kSources[source]), {1});
    else
        data.setRecordSource(QString::fromLatin1(kSources[0]));
}

void BM_DataControlOpenAndWalk(benchmark::State& state)
{
    lm::DataControl data;
    setSource(data, int(state.range(0)));
    for (auto _ : state) {
        // Refresh is called inside the loop, so every iteration reopens the query before walking
        // it.
        data.Refresh();
        lm::Recordset* rs = data.recordset();
        const int n = rs->fieldCount();
        int rows = 0;
        double sum = 0;
        while (!rs->isEOF()) {
            for (int c = 0; c < n; ++c)
                benchmark::DoNotOptimize(rs->value(c));
            // Column 8 is Retail: Inv_ID, Co_Link, StkNum, Make, Model, VIN, Year and Miles come
            // before it.
            sum += rs->value(8).toDouble();
            ++rows;
            data.MoveNext();
        }
        benchmark::DoNotOptimize(sum);
        if (rows != kRows)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_DataControlOpenAndWalk)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Open, then every field of the rows a grid shows at once.
void BM_DataControlFirstScreenful(benchmark::State& state)
{
    lm::DataControl data;
    setSource(data, int(state.range(0)));
    for (auto _ : state) {
        data.Refresh();
        lm::Recordset* rs = data.recordset();
        const int n = rs->fieldCount();
        // Only the first 30 rows are read, by row index.
        for (int row = 0; row < kScreenful; ++row)
            for (int c = 0; c < n; ++c)
                benchmark::DoNotOptimize(rs->valueAt(row, c));
        // The count of all rows is checked, yet items processed counts only the 30 rows read.
        if (rs->RecordCount() != kRows)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kScreenful);
}
BENCHMARK(BM_DataControlFirstScreenful)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

} // namespace
