// Opening a deal as a user does, at 0.25x, 1x and 4x of the ten-year set: the
// editor loaded, the deal read into it, shown and painted, with its buyers'
// names in their boxes; each size prints its growth over the smallest (flat
// is 1). LM_BENCH_SETS keeps the generated sets between runs.
//
// The first open of a session, which is what a user waits for after starting
// the program: each is a process of its own (this executable again, with a
// flag) standing on the Deal Records screen, painted, with the editor never
// built; the clock runs from the Edit to the editor's first paint. The same
// process then opens the deal again several times, warm, so both figures come
// from one run; each size gives the median and the worst of several fresh
// processes beside the 100 ms a first open may take, and the time the buyer
// list then takes to drop down the first time (median and worst), and the
// worst of the editor's other headed lists, within the same 100 ms. The processes paint
// offscreen unless told otherwise: QT_QPA_PLATFORM=xcb with a DISPLAY (a
// virtual one will do) times them on a display, as a user sees them.
//
// A key pressed in the deal editor's Finance tab, end to end through the
// screen: the key goes to the selling-price box, the entry rules pass it,
// the box changes and the key's release runs the payment with the rates read
// from the files and both premiums priced, the results written back into the
// boxes. Each iteration is two keys (a digit typed, then taken back), so the
// box ends as it began. Two folders: the sample company, and the generated
// ten-year set (50,000 deals) whose first company holds most of the business.
// LM_BENCH_TENYEAR names a generated folder to use; LM_BENCH_SCALE scales the
// one made otherwise.
#include <benchmark/benchmark.h>

#include "core/info.h"
#include "core/lmbas.h"
#include "datafolder.h"
#include "dataset.h"
#include "deals/dealedit.h"
#include "deals/dealrecord.h"
#include "platform/db/database.h"
#include "platform/forms.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "child.h"
#include "deals/search.h"
#include "screens.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <map>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

struct Folder {
    QString path;
    QString error;
    QString company;
    QString deal;
};

// Sets the program's files on the folder and names a financed retail deal of
// the company with a broker of its own, so the premiums are priced too.
void pointAt(Folder& f)
{
    lmbas::DataPath = f.path;
    lmbas::MainDBPath = QDir(f.path).filePath(QStringLiteral("lotmark.mdb"));
    lmbas::SysDBPath = QDir(f.path).filePath(QStringLiteral("lotmark1.mdb"));
    lmbas::OptRateBasis = 365;
    lm::SaveSetting(lmbas::AppName, QStringLiteral("SysData"), QStringLiteral("Active Company"), f.company);
    const lm::DatabasePtr main = lm::Database::open(lmbas::MainDBPath);
    const QVariant company = f.company.toLongLong();
    f.deal = main->scalar(QStringLiteral("Select Max([Deal_Number]) From [DealInfo] Where [Co_Link] = ? And [Lease] = 0 "
                                         "And [Wholesale] = 0"),
                          {company})
                 .toString();
    main->execute(QStringLiteral("Insert Into [Vendors] ([Co_Link], [VendType], [Name], [Active]) "
                                 "Values (?, 1, 'BENCH CREDIT LIFE', -1)"),
                  {company});
    const QVariant broker = main->scalar(QStringLiteral("Select Max([Vend_ID]) From [Vendors]"));
    for (int term = 12; term <= 84; term += 6)
        main->execute(QStringLiteral("Insert Into [LAHIns] ([Co_Link], [TermMos], [SL1], [AH1]) Values (?, ?, 1.5, 3.0)"),
                      {broker, term});
    main->execute(QStringLiteral("Update [DealInfo] Set [LAH_ID] = ?, [LAHCoverage] = '1/2', [APR] = 9.9, "
                                 "[DaysTil1] = 45 Where [Co_Link] = ? And [Deal_Number] = ?"),
                  {broker, company, f.deal.toLongLong()});
    lm::Form<frmInfo>()->SetDealer();
}

lmbench::ScreenEnv& env() { return lmbench::Screens(); }

Folder& sample()
{
    static Folder f = [] {
        env();
        Folder out;
        static lmtest::DataFolder df(true);
        if (!df.ok()) {
            out.error = df.error();
            return out;
        }
        out.path = df.path();
        out.company = QStringLiteral("0");
        return out;
    }();
    return f;
}

Folder& tenYear()
{
    static QTemporaryDir dir;
    static Folder f = [] {
        env();
        Folder out;
        out.company = QStringLiteral("1");
        out.path = qEnvironmentVariable("LM_BENCH_TENYEAR");
        if (out.path.isEmpty()) {
            out.path = dir.filePath(QStringLiteral("data"));
            lmbench::DatasetOptions o;
            o.scale = qEnvironmentVariableIsSet("LM_BENCH_SCALE") ? qEnvironmentVariable("LM_BENCH_SCALE").toDouble()
                                                                   : 1.0;
            if (!lmbench::GenerateDataFolder(out.path, o, nullptr, &out.error))
                return out;
        }
        return out;
    }();
    return f;
}

void key(QWidget* w, int k, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

void KeyInFinancePanel(benchmark::State& state, Folder& (*which)())
{
    Folder& f = which();
    if (!f.error.isEmpty())
        return state.SkipWithError(qPrintable(f.error));
    pointAt(f);
    frmDeals* editor = lm::Form<frmDeals>();
    editor->Set_CurrentDeal(f.deal);
    editor->show();
    QApplication::setActiveWindow(editor);
    editor->tabDeal->setCurrentIndex(deals::PageFinance);
    editor->tabFinance->setCurrentIndex(deals::FinanceBuy);
    QLineEdit* box = editor->txtFI_Sell;
    box->setFocus();
    box->end(false);
    QString payment;
    for (auto _ : state) {
        key(box, Qt::Key_5, QStringLiteral("5"));
        key(box, Qt::Key_Backspace, QString());
        payment = editor->txtFI_MonthlyPayment->text();
        benchmark::DoNotOptimize(payment);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.SetLabel(QStringLiteral("deal %1, payment %2, premiums %3/%4")
                       .arg(f.deal, payment, editor->txtFI_LifePrem->text(), editor->txtFI_AHPrem->text())
                       .toStdString());
    lm::Unload<frmDeals>();
    lm::Unload<frmInfo>();
}

// The company's last retail deal with a co-buyer, so both names are looked up.
QString dealWithCoBuyer(const QString& folder)
{
    lmbench::UseDataFolder(folder, QStringLiteral("1"));
    return lm::Database::open(lmbas::MainDBPath)
        ->scalar(QStringLiteral("Select Max([Deal_Number]) From [DealInfo] Where [Co_Link] = 1 And [Wholesale] = 0 "
                                "And [Buyer_ID] > 0 And [CoBuyer_ID] > 0"))
        .toString();
}

// Notes the editor's first paint once its window is on the screen.
class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* w = static_cast<QWidget*>(watched);
        if (e->type() == QEvent::Paint && w->windowHandle() && w->windowHandle()->isExposed())
            painted = true;
        return false;
    }
};

// The set of that size and its deal with a co-buyer; false, the benchmark
// skipped, when the set cannot be made.
bool scaledDeal(benchmark::State& state, double scale, QString* folder, QString* deal)
{
    env();
    QString error;
    *folder = lmbench::ScaledSet(scale, &error);
    if (folder->isEmpty()) {
        state.SkipWithError(qPrintable(error));
        return false;
    }
    *deal = dealWithCoBuyer(*folder);
    return true;
}

// The editor built, the deal read into it, shown and painted: what Edit on
// Deal Records does before the editor takes the keyboard. On a display that
// shows the window later than asked, the wait for its first paint counts.
frmDeals* openEditor(const QString& deal)
{
    FirstPaint paint;
    frmDeals* editor = lm::Form<frmDeals>();
    editor->installEventFilter(&paint);
    editor->Set_CurrentDeal(deal);
    editor->show();
    editor->repaint();
    QCoreApplication::processEvents();
    QElapsedTimer waited;
    waited.start();
    while (!paint.painted && waited.elapsed() < 5000)
        QCoreApplication::processEvents();
    editor->removeEventFilter(&paint);
    return editor;
}

void closeEditor()
{
    lm::Unload<frmDeals>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---- the child: a session's first open, then warm ones --------------------

// Arguments: the data folder, the deal and how many warm opens follow.
int firstOpenChild(const QStringList& args)
{
    if (args.size() != 3) {
        std::fprintf(stderr, "first-open child: needs a data folder, a deal and a count\n");
        return 3;
    }
    env();
    lmbench::UseDataFolder(args.at(0), QStringLiteral("1"));
    const QString deal = args.at(1);
    // The program as it stands when Edit is clicked: the Deal Records screen
    // shown and painted, its deals listed.
    frmSearch* records = lm::Form<frmSearch>();
    records->show();
    records->repaint();
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    openEditor(deal);
    const double first = t.nsecsElapsed() / 1e6;
    closeEditor();
    std::vector<double> warm;
    for (int i = 0; i < args.at(2).toInt(); ++i) {
        t.restart();
        openEditor(deal);
        warm.push_back(t.nsecsElapsed() / 1e6);
        closeEditor();
    }
    std::sort(warm.begin(), warm.end());
    // Each headed list dropped down the first time, the buyer's first: it
    // opens at the deal's own buyer.
    frmDeals* editor = openEditor(deal);
    const auto dropTime = [](lm::DataCombo* list) {
        QElapsedTimer t;
        t.start();
        list->showPopup();
        QCoreApplication::processEvents();
        const double ms = t.nsecsElapsed() / 1e6;
        list->hidePopup();
        QCoreApplication::processEvents();
        return ms;
    };
    const double drop = dropTime(editor->dbcBuyers(0));
    double others = 0;
    QList<lm::DataCombo*> lists{editor->dbcBuyers(1), editor->dbcBuyers(2), editor->dbcVehicles};
    for (int i = 0; i < deals::kVendorSlots; ++i)
        lists << editor->dbcVendors(i);
    for (lm::DataCombo* list : lists)
        others = std::max(others, dropTime(list));
    std::printf("first_ms=%.3f warm_ms=%.3f buyer_list_ms=%.3f other_lists_ms=%.3f\n", first,
                warm.empty() ? 0.0 : warm.at(warm.size() / 2), drop, others);
    std::fflush(stdout);
    _exit(0); // the figures are taken; tearing the screens down is not part of them
}

const bool kChildRegistered = lmbench::RegisterChild("--first-open-child", firstOpenChild);

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v.at(v.size() / 2) : (v.at(v.size() / 2 - 1) + v.at(v.size() / 2)) / 2;
}

// One fresh process: its first open, the median of its warm ones and its
// buyer list's first drop.
bool runFirstOpen(const QString& folder, const QString& deal, double* first, double* warm, double* drop,
                  double* others, QString* error)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--first-open-child"), folder, deal, QStringLiteral("5")});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("first-open child: ") + QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        p.kill();
        return false;
    }
    std::map<QString, double> v;
    for (const QByteArray& kv : p.readAllStandardOutput().trimmed().split(' ')) {
        const int eq = kv.indexOf('=');
        if (eq > 0)
            v[QString::fromLatin1(kv.left(eq))] = kv.mid(eq + 1).toDouble();
    }
    *first = v[QStringLiteral("first_ms")];
    *warm = v[QStringLiteral("warm_ms")];
    *drop = v[QStringLiteral("buyer_list_ms")];
    *others = v[QStringLiteral("other_lists_ms")];
    return *first > 0;
}

constexpr double kFirstOpenLimitMs = 100;

// Each iteration is a fresh process; its time is that process's first open.
void FirstOpen(benchmark::State& state, double scale)
{
    QString folder, deal, error;
    if (!scaledDeal(state, scale, &folder, &deal))
        return;
    lm::Unload<frmInfo>();
    double first = 0, warm = 0, drop = 0, other = 0;
    // One process not counted: the set's files into the page cache.
    if (!runFirstOpen(folder, deal, &first, &warm, &drop, &other, &error))
        return state.SkipWithError(qPrintable(error));
    std::vector<double> firsts, warms, drops, others;
    for (auto _ : state) {
        if (!runFirstOpen(folder, deal, &first, &warm, &drop, &other, &error))
            return state.SkipWithError(qPrintable(error));
        state.SetIterationTime(first / 1000.0);
        firsts.push_back(first);
        warms.push_back(warm);
        drops.push_back(drop);
        others.push_back(other);
    }
    const auto worstOf = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    const double worst = worstOf(firsts);
    state.counters["first_median_ms"] = median(firsts);
    state.counters["first_worst_ms"] = worst;
    state.counters["warm_median_ms"] = median(warms);
    state.counters["buyer_list_ms"] = median(drops);
    state.counters["buyer_list_worst_ms"] = worstOf(drops);
    state.counters["other_lists_worst_ms"] = worstOf(others);
    state.counters["limit_ms"] = kFirstOpenLimitMs;
    // The first open and every headed list's first drop-down.
    state.counters["within_limit"] =
        std::max({worst, worstOf(drops), worstOf(others)}) <= kFirstOpenLimitMs ? 1 : 0;
    state.SetLabel(QStringLiteral("deal %1, %2 fresh processes").arg(deal).arg(firsts.size()).toStdString());
}

void OpenDeal(benchmark::State& state, double scale)
{
    QString folder, deal;
    if (!scaledDeal(state, scale, &folder, &deal))
        return;
    static std::map<double, double> meanMs;
    qint64 ns = 0;
    QString buyers;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        frmDeals* editor = openEditor(deal);
        ns += t.nsecsElapsed();
        state.PauseTiming();
        buyers = editor->dbcBuyers(0)->currentText() + QStringLiteral(" / ") + editor->dbcBuyers(1)->currentText();
        closeEditor();
        state.ResumeTiming();
    }
    const double ms = state.iterations() ? ns / 1e6 / double(state.iterations()) : 0;
    meanMs[scale] = ms;
    state.counters["ms"] = ms;
    if (meanMs.count(0.25) && meanMs[0.25] > 0)
        state.counters["growth"] = ms / meanMs[0.25];
    state.SetLabel(QStringLiteral("deal %1: %2").arg(deal, buyers).toStdString());
    lm::Unload<frmInfo>();
}

BENCHMARK_CAPTURE(OpenDeal, scale_0_25, 0.25)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(OpenDeal, scale_1, 1.0)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(OpenDeal, scale_4, 4.0)->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_CAPTURE(FirstOpen, scale_0_25, 0.25)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK_CAPTURE(FirstOpen, scale_1, 1.0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK_CAPTURE(FirstOpen, scale_4, 4.0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

BENCHMARK_CAPTURE(KeyInFinancePanel, sample_company, &sample)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeyInFinancePanel, ten_year_set, &tenYear)->Unit(benchmark::kMillisecond);

} // namespace
