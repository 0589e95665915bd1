// A 2,000-vehicle inventory report (retail detail, with the equipment
// descriptions joined from the features file) rendered to a PDF file, against
// the time of its query alone.
#include <benchmark/benchmark.h>

#include "datafolder.h"
#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/report/shipped.h"

#include <QDir>
#include <sqlite3.h>

namespace {

void exec(const QString& db, const QString& sql)
{
    sqlite3* h = nullptr;
    sqlite3_open(QFile::encodeName(db).constData(), &h);
    sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(h);
}

struct Fixture {
    Fixture()
    {
        lm::report::InstallShippedReports(df.path());
        exec(df.mainDb(), QStringLiteral(
            "INSERT INTO Company (Co_ID, Name) VALUES (3, 'ACE AUTO SALES');"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
            " INSERT INTO Inventory (Co_Link, StkNum, Year, Make, Model, Miles, StkDate, ACV, CostAdjust, Pack, Retail, Retail1, InventType, Int1)"
            " SELECT 3, printf('S%05d', i), 1995 + i % 10, 'MAKE' || (i % 7), 'MODEL' || (i % 13), i * 37, date('2004-01-01', '+' || (i % 300) || ' days'),"
            " 1000 + i, i % 50, 100, 2000 + i * 1.5, 2100 + i * 1.5, 1, -1 FROM n;"));
        exec(df.featuresDb(), QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
            " INSERT INTO Descriptions ([Stock#], DescLong, DescShort) SELECT printf('S%05d', i), '', 'AIR, CRUISE, TILT, AM/FM STEREO, POWER WINDOWS' FROM n;"));
        request.path = QDir(df.path()).filePath(QStringLiteral("retldetl.rep"));
        request.title = QStringLiteral("Inventory Retail Detail Report");
        request.selection = QStringLiteral("{Inventory.Co_Link}= 3");
        request.sort = QStringLiteral("+{Inventory.StkDate}");
        request.dest = lm::report::Destination::PdfFile;
        request.pdfPath = QDir(df.path()).filePath(QStringLiteral("bench.pdf"));
    }
    lmtest::DataFolder df;
    lm::report::ReportRequest request;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_InventoryQueryOnly(benchmark::State& state)
{
    Fixture& f = fixture();
    const auto def = lm::report::LoadDefinition(f.request.path);
    for (auto _ : state) {
        lm::report::ReportData data(f.df.path());
        const auto q = lm::report::BuildQuery(def, data, f.request.selection, f.request.sort, {});
        int rows = 0;
        data.query(q.sql, q.params, [&](const QVariantList& r) { rows += r.size() > 0; });
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_InventoryQueryOnly)->Unit(benchmark::kMillisecond);

void BM_InventoryLaidOut(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        const auto doc = lm::report::BuildReport(f.request);
        benchmark::DoNotOptimize(doc.pages.size());
    }
}
BENCHMARK(BM_InventoryLaidOut)->Unit(benchmark::kMillisecond);

void BM_InventoryRenderedToPdf(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(lm::report::RunReport(f.request));
    state.counters["pages"] = double(lm::report::BuildReport(f.request).pages.size());
}
BENCHMARK(BM_InventoryRenderedToPdf)->Unit(benchmark::kMillisecond);

} // namespace
