// One full finance payment of the deal editor with both insurance premiums priced,
// as it runs after every key released on the Finance tab.
#include <benchmark/benchmark.h>

#include "deals/calc/finance.h"

#include <QMap>

namespace {

class MemoryRates : public deals::LAHRateSource {
public:
    MemoryRates()
    {
        for (int term = 1; term <= 85; ++term) {
            deals::LAHInsRow r;
            r.TermMos = term;
            r.rates.SL[1] = 1.5f + term * 0.01f;
            r.rates.SL[5] = 0.55f;
            r.rates.AH[1] = 3.0f + term * 0.02f;
            rows_.insert(term, r);
        }
    }
    std::optional<deals::LAHInsRow> findTerm(const QString&, int termMos) const override
    {
        const auto it = rows_.constFind(termMos);
        return it == rows_.cend() ? std::nullopt : std::optional(*it);
    }
    std::optional<deals::LAHInsRow> firstRow(const QString&) const override { return rows_.first(); }

private:
    QMap<int, deals::LAHInsRow> rows_;
};

class NoPickUps : public deals::PickUpSource {
public:
    double PNote_Orig(const QString&) const override { return 250; }
};

void BM_FinancePaymentWithPremiums(benchmark::State& state)
{
    MemoryRates rates;
    NoPickUps pickUps;
    deals::DealFinanceContext ctx;
    ctx.pickUps = &pickUps;
    ctx.broker = "7";
    ctx.insurance = {&rates, false, "TX"};

    deals::DealFinanceBoxes b;
    b.txtFI_Sell = "18995.00";
    b.txtFI_APR = "11.9";
    b.txtFI_Term = "60";
    b.txtFI_Allow = "4000";
    b.labTotDown = "1500.00";
    b.txtPO1 = "2250.00";
    b.txtFI_Warranty = "1295";
    b.txtAdmin = "199";
    b.txtTitle = "75";
    b.txtTaxFin[0] = "1187.50";
    b.cboINS = {"SINGLE DECREASING", "SINGLE 14 DAY RETRO"};
    b.txtBuyRate = "8.5";
    b.txtResvPct = "25";
    b.cboFreq = "Monthly";
    b.cboDaysTil = "45";
    b.txtPmt1 = "03/15/2025";
    b.SSDBOptSet1 = 1;
    b.labStatus = "Pending";
    b.labDealNum = "1001";

    deals::FinanceValues fv;
    for (auto _ : state) {
        b.txtFI_MonthlyPayment.clear(); // as if a key changed it, so it is written each time
        deals::GetPayment(b, fv, ctx);
        benchmark::DoNotOptimize(fv.CalcPayment);
        benchmark::DoNotOptimize(b.txtAddOn);
    }
}
BENCHMARK(BM_FinancePaymentWithPremiums)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
