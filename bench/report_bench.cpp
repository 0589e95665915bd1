// The inventory retail detail report (with the equipment descriptions joined
// from the features file) rendered to a PDF file, against its query alone
// and against the same texts drawn straight onto PDF pages with a plain
// QPainter, without the engine. Two sets: 2,000 vehicles made for the
// purpose, and the vehicles in stock of the generated ten-year set
// (LM_BENCH_TENYEAR names a generated folder to use; LM_BENCH_SCALE scales
// the one made otherwise).
#include <benchmark/benchmark.h>

#include "datafolder.h"
#include "dataset.h"
#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/report/shipped.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <sqlite3.h>

namespace {

// Opens the file, runs every statement of the script through sqlite3_exec with no callback, and
// closes it.
void exec(const QString& db, const QString& sql)
{
    sqlite3* h = nullptr;
    sqlite3_open(QFile::encodeName(db).constData(), &h);
    sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(h);
}

// Shared state of a data set: the folder, an error that makes every benchmark on the set skip when
// it is not empty, and the request for the retail detail report. The virtual destructor lets the
// unique_ptr in fixture delete either derived set.
struct Fixture {
    virtual ~Fixture() = default;
    QString folder;
    QString error;
    lm::report::ReportRequest request;

    // Points the request at retldetl.rep in the folder, sorted by stock date and written to a PDF
    // in that same folder; the caller chooses the selection.
    void requestIn(const QString& f, const QString& selection)
    {
        folder = f;
        request.path = QDir(f).filePath(QStringLiteral("retldetl.rep"));
        request.title = QStringLiteral("Inventory Retail Detail Report");
        request.selection = selection;
        request.sort = QStringLiteral("+{Inventory.StkDate}");
        request.dest = lm::report::Destination::PdfFile;
        request.pdfPath = QDir(f).filePath(QStringLiteral("bench.pdf"));
    }
};

// 2,000 vehicles of one company, each with its equipment description.
struct SmallSet : Fixture {
    // Members are built before this body runs, so df exists here even though it is declared below.
    SmallSet()
    {
        lm::report::InstallShippedReports(df.path());
        // Stock dates repeat every 300 vehicles (i = 301 gets the same date as i = 1), and the
        // stock numbers S00001 to S02000 match the [Stock#] values written to Descriptions below,
        // so each vehicle joins one description.
        exec(df.mainDb(), QStringLiteral(
            "INSERT INTO Company (Co_ID, Name) VALUES (3, 'ACE AUTO SALES');"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
            " INSERT INTO Inventory (Co_Link, StkNum, Year, Make, Model, Miles, StkDate, ACV, CostAdjust, Pack, Retail, Retail1, InventType, Int1)"
            " SELECT 3, printf('S%05d', i), 1995 + i % 10, 'MAKE' || (i % 7), 'MODEL' || (i % 13), i * 37, date('2004-01-01', '+' || (i % 300) || ' days'),"
            " 1000 + i, i % 50, 100, 2000 + i * 1.5, 2100 + i * 1.5, 1, -1 FROM n;"));
        exec(df.featuresDb(), QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
            " INSERT INTO Descriptions ([Stock#], DescLong, DescShort) SELECT printf('S%05d', i), '', 'AIR, CRUISE, TILT, AM/FM STEREO, POWER WINDOWS' FROM n;"));
        requestIn(df.path(), QStringLiteral("{Inventory.Co_Link}= 3"));
    }
    lmtest::DataFolder df;
};

// The vehicles in stock of the first company of a ten-year set.
struct TenYearSet : Fixture {
    // Uses the folder named by LM_BENCH_TENYEAR, or else generates one in the temporary folder.
    // When generation fails, error is set and the request stays empty, so ready() skips every
    // benchmark on this set.
    TenYearSet()
    {
        QString f = qEnvironmentVariable("LM_BENCH_TENYEAR");
        if (f.isEmpty()) {
            f = dir.filePath(QStringLiteral("data"));
            lmbench::DatasetOptions o;
            o.scale = qEnvironmentVariableIsSet("LM_BENCH_SCALE") ? qEnvironmentVariable("LM_BENCH_SCALE").toDouble() : 1.0;
            if (!lmbench::GenerateDataFolder(f, o, nullptr, &error))
                return;
        }
        requestIn(f, QStringLiteral("{Inventory.Co_Link}= 1 and {Inventory.InventType} = 1"));
        // The PDF goes into this fixture's own temporary folder, so a folder named by
        // LM_BENCH_TENYEAR gets no bench.pdf written into it.
        request.pdfPath = dir.filePath(QStringLiteral("bench.pdf"));
    }
    QTemporaryDir dir;
};

Fixture& fixture(bool tenYear)
{
    // Index 0 holds the small set and 1 the ten-year set; each is built on first use and kept for
    // the rest of the process.
    static std::unique_ptr<Fixture> sets[2];
    auto& f = sets[tenYear ? 1 : 0];
    if (!f) {
        if (tenYear)
            f = std::make_unique<TenYearSet>();
        else
            f = std::make_unique<SmallSet>();
    }
    return *f;
}

// The texts, lines and boxes of the laid-out report with their fonts made
// and page numbers written in: what a program that wrote the page by hand
// would draw.
struct PlainPages {
    // Either a text (font index, rectangle, alignment flags, words) or, when text is false, a line
    // or a box with its pen width.
    struct Op {
        bool text = true, box = false;
        int font = 0;
        QRectF rect;
        QLineF line;
        int flags = 0;
        QString text_;
        double pen = 1;
    };
    QPageLayout layout;
    QList<QFont> fonts;
    QList<QList<Op>> pages;
    int texts = 0;
};

// Flattens the laid-out document into plain drawing steps in the device units of a writer at dpi
// (drawPlain writes at 600), so that no layout work is left inside the timed drawing.
PlainPages plainPages(const lm::report::Document& doc, double dpi)
{
    PlainPages out;
    out.layout = lm::report::PageLayoutOf(doc);
    std::map<QString, int> fontIndex;
    auto scaled = [dpi](const QRectF& r) { return QRectF(r.x() * dpi, r.y() * dpi, r.width() * dpi, r.height() * dpi); };
    const int count = int(doc.pages.size());
    for (int i = 0; i < count; ++i) {
        QList<PlainPages::Op> ops;
        for (const lm::report::DrawOp& d : doc.pages[i].ops) {
            PlainPages::Op op;
            using K = lm::report::DrawOp::Kind;
            if (d.kind == K::Line || d.kind == K::Box) {
                op.text = false;
                op.box = d.kind == K::Box;
                op.rect = scaled(d.rect);
                op.line = QLineF(d.line.p1() * dpi, d.line.p2() * dpi);
                // The pen is kept at least 1 device unit wide: a pen of 0.001 at 600 gives 0.6,
                // which becomes 1.
                op.pen = std::max(1.0, d.pen * dpi);
            } else {
                // One QFont per distinct family, size, bold and italic combination; the steps hold
                // only its index, so each font is made once.
                const QString key = QStringLiteral("%1|%2|%3|%4").arg(d.family).arg(d.size).arg(d.bold).arg(d.italic);
                auto it = fontIndex.find(key);
                if (it == fontIndex.end()) {
                    QFont f(d.family);
                    f.setPointSizeF(d.size);
                    f.setBold(d.bold);
                    f.setItalic(d.italic);
                    out.fonts << f;
                    it = fontIndex.emplace(key, int(out.fonts.size()) - 1).first;
                }
                op.font = it->second;
                op.rect = scaled(d.rect);
                op.flags = d.flags;
                // Page numbers are written in here, as text; page 3 of 12 gives "3", "12" or "Page
                // 3 of 12".
                op.text_ = d.kind == K::PageNumber ? QString::number(i + 1)
                    : d.kind == K::PageCount       ? QString::number(count)
                    : d.kind == K::PageOfPages     ? QStringLiteral("Page %1 of %2").arg(i + 1).arg(count)
                                                   : d.text;
                ++out.texts;
            }
            ops << op;
        }
        out.pages << ops;
    }
    return out;
}

// Writes at 600 dpi to match the scale that plainDrawing passes to plainPages.
void drawPlain(const PlainPages& pp, const QString& path)
{
    QPdfWriter w(path);
    w.setResolution(600);
    w.setPageLayout(pp.layout);
    QPainter p(&w);
    p.setPen(Qt::black);
    // -1 matches no index, so the first text always sets its font; after that the font changes
    // only when the index does.
    int font = -1;
    for (int i = 0; i < pp.pages.size(); ++i) {
        // Every page except the first needs its own new page; the writer starts on one.
        if (i > 0)
            w.newPage();
        for (const PlainPages::Op& op : pp.pages[i]) {
            if (op.text) {
                if (op.font != font)
                    p.setFont(pp.fonts[font = op.font]);
                p.drawText(op.rect, op.flags, op.text_);
            } else {
                QPen pen(Qt::black);
                pen.setWidthF(op.pen);
                p.setPen(pen);
                if (op.box)
                    p.drawRect(op.rect);
                else
                    p.drawLine(op.line);
                // Restores a plain black pen so that the texts that follow are drawn with it.
                p.setPen(Qt::black);
            }
        }
    }
}

// Written by plainDrawing and read by renderedToPdf, so x_plain appears only when the plain
// benchmark of the same set has already run in this process.
std::map<bool, double> plainMs; // mean time of the plain drawing, per set

bool ready(benchmark::State& state, Fixture& f)
{
    if (f.error.isEmpty())
        return true;
    state.SkipWithError(qPrintable(f.error));
    return false;
}

// Times the report query alone: the definition is loaded once, while the data connection and the
// query are built anew in each iteration. rows counts the non-empty rows returned.
void queryOnly(benchmark::State& state, bool tenYear)
{
    Fixture& f = fixture(tenYear);
    if (!ready(state, f))
        return;
    const auto def = lm::report::LoadDefinition(f.request.path);
    for (auto _ : state) {
        lm::report::ReportData data(f.folder);
        const auto q = lm::report::BuildQuery(def, data, f.request.selection, f.request.sort, {});
        int rows = 0;
        data.query(q.sql, q.params, [&](const QVariantList& r) { rows += r.size() > 0; });
        benchmark::DoNotOptimize(rows);
    }
}

// Times the layout alone; no file is written.
void laidOut(benchmark::State& state, bool tenYear)
{
    Fixture& f = fixture(tenYear);
    if (!ready(state, f))
        return;
    for (auto _ : state) {
        const auto doc = lm::report::BuildReport(f.request);
        benchmark::DoNotOptimize(doc.pages.size());
    }
}

void plainDrawing(benchmark::State& state, bool tenYear)
{
    Fixture& f = fixture(tenYear);
    if (!ready(state, f))
        return;
    // Built and flattened once, before the clock starts, so only the drawing is measured.
    const PlainPages pp = plainPages(lm::report::BuildReport(f.request), 600);
    const QString path = f.request.pdfPath + QStringLiteral(".plain.pdf");
    QElapsedTimer t;
    t.start();
    for (auto _ : state)
        drawPlain(pp, path);
    // The clock spans the whole loop; this mean per iteration becomes the divisor for x_plain.
    plainMs[tenYear] = t.nsecsElapsed() / 1e6 / double(state.iterations());
    state.counters["pages"] = double(pp.pages.size());
    state.counters["texts"] = double(pp.texts);
}

void renderedToPdf(benchmark::State& state, bool tenYear)
{
    Fixture& f = fixture(tenYear);
    if (!ready(state, f))
        return;
    QElapsedTimer t;
    t.start();
    // Timed by its own clock as well, for the ratio against the plain drawing.
    for (auto _ : state)
        benchmark::DoNotOptimize(lm::report::RunReport(f.request));
    const double ms = t.nsecsElapsed() / 1e6 / double(state.iterations());
    // A separate, untimed layout provides the page and row counters.
    const auto doc = lm::report::BuildReport(f.request);
    state.counters["pages"] = double(doc.pages.size());
    state.counters["rows"] = double(doc.rows);
    // The rendered time over the plain one: 300 ms against 60 ms gives 5.
    if (plainMs.count(tenYear))
        state.counters["x_plain"] = ms / plainMs[tenYear];
}

// The sample sales report, range ALL, of the first company of the ten-year
// set, as the program makes it before the preview opens: its first page is
// shown when the whole report is laid out.
void BM_TenYearSalesReportAll(benchmark::State& state)
{
    Fixture& f = fixture(true);
    if (!ready(state, f))
        return;
    lm::report::ReportRequest r;
    r.path = QDir(f.folder).filePath(QStringLiteral("psales.smp"));
    r.title = QStringLiteral("Sample Sales Report");
    r.selection = QStringLiteral("{DealInfo.Co_Link} = 1");
    r.run = lm::report::RunParams{1, QStringLiteral("ALL"), {}, {}};
    int rows = 0, pages = 0;
    double firstMs = 0;
    for (auto _ : state) {
        // The report window opens on the first whole page: the time to it,
        // painted as the window paints it, is what the user waits for.
        QElapsedTimer clock;
        clock.start();
        bool first = false;
        // The callback sees the document as it grows. Once it holds two pages, the first is
        // complete, so that page is painted once into an image at 96 dpi, the way the preview
        // paints it, and the time to it is recorded.
        const auto doc = lm::report::BuildReport(r, {}, [&](const lm::report::Document& sofar) {
            if (first || sofar.pages.size() < 2)
                return;
            first = true;
            // At 96 pixels per unit of the paper size, a paper of 8.5 by 11 gives an image of 816
            // by 1056 pixels.
            QImage page(QSize(int(sofar.paper.width() * 96), int(sofar.paper.height() * 96)), QImage::Format_RGB32);
            page.fill(Qt::white);
            QPainter p(&page);
            lm::report::PaintPage(p, sofar, 0, 96, 96);
            firstMs = clock.nsecsElapsed() / 1e6;
        });
        rows = doc.rows;
        pages = int(doc.pages.size());
    }
    state.counters["rows"] = rows;
    state.counters["pages"] = pages;
    state.counters["first_page_ms"] = firstMs;
}

// Every shipped report's query on the ten-year set through EXPLAIN QUERY
// PLAN: each table a report reads whole (no index) is printed; the main
// table of a report that lists all its rows is read whole by design.
void BM_TenYearShippedReportPlans(benchmark::State& state)
{
    Fixture& f = fixture(true);
    if (!ready(state, f))
        return;
    // Names come from the shipped folder, but each definition is loaded from the copy in the data
    // folder.
    const QStringList names = QDir(lm::report::ShippedReportsFolder())
                                  .entryList({QStringLiteral("*.rep"), QStringLiteral("*.smp")}, QDir::Files);
    QStringList scans;
    int built = 0;
    for (auto _ : state) {
        scans.clear();
        built = 0;
        for (const QString& name : names) {
            // Any failure while loading, building or querying a report is recorded as one line and
            // the loop moves on to the next report.
            try {
                const auto def = lm::report::LoadDefinition(QDir(f.folder).filePath(name));
                lm::report::ReportData data(f.folder);
                const auto q = lm::report::BuildQuery(def, data, QString(), QString(),
                                                      lm::report::RunParams{1, QStringLiteral("ALL"), {}, {}});
                // The last column of each plan row holds the step's text; steps that begin with
                // SCAN read a table without an index.
                data.query(QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql, q.params, [&](const QVariantList& row) {
                    const QString step = row.isEmpty() ? QString() : row.last().toString();
                    if (step.startsWith(QLatin1String("SCAN")))
                        scans << name + QStringLiteral(": ") + step;
                });
                ++built;
            } catch (const std::exception&) {
                scans << name + QStringLiteral(": not built without a selection");
            }
        }
    }
    // The lines are printed once, from the last iteration, after the loop.
    for (const QString& line : scans)
        std::printf("  %s\n", qPrintable(line));
    state.counters["reports"] = built;
    state.counters["whole_table_reads"] = double(scans.size());
}

// false selects the 2,000-vehicle set, true the ten-year set.
void BM_InventoryQueryOnly(benchmark::State& s) { queryOnly(s, false); }
void BM_InventoryLaidOut(benchmark::State& s) { laidOut(s, false); }
void BM_InventoryPlainDrawingToPdf(benchmark::State& s) { plainDrawing(s, false); }
void BM_InventoryRenderedToPdf(benchmark::State& s) { renderedToPdf(s, false); }
void BM_TenYearInStockQueryOnly(benchmark::State& s) { queryOnly(s, true); }
void BM_TenYearInStockLaidOut(benchmark::State& s) { laidOut(s, true); }
void BM_TenYearInStockPlainDrawingToPdf(benchmark::State& s) { plainDrawing(s, true); }
void BM_TenYearInStockRenderedToPdf(benchmark::State& s) { renderedToPdf(s, true); }

// Registered in this order so that each set's plain drawing runs before its rendering, which needs
// plainMs for x_plain.
BENCHMARK(BM_InventoryQueryOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InventoryLaidOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InventoryPlainDrawingToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InventoryRenderedToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenYearInStockQueryOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenYearInStockLaidOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenYearInStockPlainDrawingToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenYearInStockRenderedToPdf)->Unit(benchmark::kMillisecond);
// One iteration each, since both do a whole layout or every shipped report per iteration.
BENCHMARK(BM_TenYearSalesReportAll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TenYearShippedReportPlans)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
