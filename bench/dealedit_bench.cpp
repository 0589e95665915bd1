// Opening a deal as a user does, at 0.25x, 1x and 4x of the ten-year set: the
// editor loaded, the deal read into it, shown and painted, with its buyers'
// names in their boxes; each size prints its growth over the smallest (flat
// is 1). LM_BENCH_SETS keeps the generated sets between runs.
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
#include "screens.h"

#include <QApplication>
#include <QElapsedTimer>
#include <map>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>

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

void OpenDeal(benchmark::State& state, double scale)
{
    env();
    QString error;
    const QString folder = lmbench::ScaledSet(scale, &error);
    if (folder.isEmpty())
        return state.SkipWithError(qPrintable(error));
    const QString deal = dealWithCoBuyer(folder);
    static std::map<double, double> meanMs;
    qint64 ns = 0;
    QString buyers;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        frmDeals* editor = lm::Form<frmDeals>();
        editor->Set_CurrentDeal(deal);
        editor->show();
        editor->repaint();
        QCoreApplication::processEvents();
        ns += t.nsecsElapsed();
        state.PauseTiming();
        buyers = editor->dbcBuyers(0)->currentText() + QStringLiteral(" / ") + editor->dbcBuyers(1)->currentText();
        lm::Unload<frmDeals>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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

BENCHMARK_CAPTURE(KeyInFinancePanel, sample_company, &sample)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeyInFinancePanel, ten_year_set, &tenYear)->Unit(benchmark::kMillisecond);

} // namespace
