// The inventory list on the generated ten-year set (50,000 vehicles): the
// screen's own rebuild (query built from the search boxes, the data control
// opened on it, the grid filled, the count shown) against the same SELECT
// with the same bound values run straight through the SQLite C interface,
// every row and column read. LM_BENCH_TENYEAR names a generated folder to
// use; LM_BENCH_SCALE scales the one made otherwise.
#include <benchmark/benchmark.h>

#include "core/info.h"
#include "core/lmbas.h"
#include "dataset.h"
#include "inventory/invent.h"
#include "platform/db/recordset.h"
#include "platform/forms.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QComboBox>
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

BENCHMARK(Screen)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(StraightSqlite)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
