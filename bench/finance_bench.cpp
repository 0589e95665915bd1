// One full finance payment of the deal editor with both insurance premiums priced,
// as it runs after every key released on the Finance tab.
#include <benchmark/benchmark.h>

#include "datafolder.h"
#include "deals/calc/dbsources.h"
#include "deals/calc/finance.h"

#include <QMap>

namespace {

// Serves the broker's rates from memory, one row per term from 1 to 85 months, with the same
// figures the file benchmark inserts into LAHIns, so the two benchmarks differ only in where the
// rates come from.
class MemoryRates : public deals::LAHRateSource {
public:
    MemoryRates()
    {
        for (int term = 1; term <= 85; ++term) {
            deals::LAHInsRow r;
            r.TermMos = term;
            // Only a few rate columns are set; for the sample's 60-month term SL[1] is 2.1 and
            // AH[1] is 4.2.
            r.rates.SL[1] = 1.5f + term * 0.01f;
            r.rates.SL[5] = 0.55f;
            r.rates.AH[1] = 3.0f + term * 0.02f;
            rows_.insert(term, r);
        }
    }
    // A term with no row, such as 0 or 86, gives no rates; the broker argument is ignored.
    std::optional<deals::LAHInsRow> findTerm(const QString&, int termMos) const override
    {
        const auto it = rows_.constFind(termMos);
        return it == rows_.cend() ? std::nullopt : std::optional(*it);
    }
    // QMap keeps its keys in order, so this is the 1-month row.
    std::optional<deals::LAHInsRow> firstRow(const QString&) const override { return rows_.first(); }

private:
    QMap<int, deals::LAHInsRow> rows_;
};

class NoPickUps : public deals::PickUpSource {
public:
    // Reports 250 due for every deal, the same amount as the PNotes row the file benchmark inserts
    // for deal 1001.
    double totalDue(const QString&) const override { return 250; }
};

deals::DealFinanceBoxes sampleDeal()
{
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
    return b;
}

void runPayments(benchmark::State& state, const deals::LAHRateSource& rates, const deals::PickUpSource& pickUps)
{
    deals::DealFinanceContext ctx;
    ctx.pickUps = &pickUps;
    // Broker 7 is the Co_Link under which the file benchmark stores its rates.
    ctx.broker = "7";
    ctx.insurance = {&rates, false, "TX"};
    // The boxes are built once; each iteration recomputes from the same inputs.
    deals::DealFinanceBoxes b = sampleDeal();
    lmbas::FinanceValues fv;
    for (auto _ : state) {
        b.txtFI_MonthlyPayment.clear(); // as if a key changed it, so it is written each time
        deals::GetPayment(b, fv, ctx);
        // DoNotOptimize keeps the computed payment and the add-on text live, so the call cannot be
        // dropped from the timed loop.
        benchmark::DoNotOptimize(fv.CalcPayment);
        benchmark::DoNotOptimize(b.txtAddOn);
    }
}

// Rates and pick-ups held in memory: the arithmetic alone.
void BM_FinancePaymentWithPremiums(benchmark::State& state)
{
    MemoryRates rates;
    NoPickUps pickUps;
    runPayments(state, rates, pickUps);
}
BENCHMARK(BM_FinancePaymentWithPremiums)->Unit(benchmark::kMicrosecond);

// As the deal editor runs it: the broker's rates and the pick-ups read from the file.
void BM_FinancePaymentWithPremiumsFromFile(benchmark::State& state)
{
    lmtest::DataFolder folder;
    if (!folder.ok()) {
        state.SkipWithError("no data folder");
        return;
    }
    auto db = lm::Database::open(folder.mainDb());
    {
        // One transaction around the 86 inserts keeps the setup short; the rows are only visible
        // to the readers after the commit.
        lm::Transaction t(*db);
        for (int term = 1; term <= 85; ++term)
            db->execute("Insert Into [LAHIns] ([Co_Link], [TermMos], [SL1], [SL5], [AH1]) Values (7, ?, ?, 0.55, ?)",
                        {term, 1.5 + term * 0.01, 3.0 + term * 0.02});
        db->execute("Insert Into [PNotes] ([Co_Link], [Deal_ID], [AmtDue]) Values (0, 1001, 250)");
        t.commit();
    }
    deals::DbLAHRates rates(db);
    deals::DbPickUps pickUps(db);
    runPayments(state, rates, pickUps);
}
BENCHMARK(BM_FinancePaymentWithPremiumsFromFile)->Unit(benchmark::kMicrosecond);

} // namespace
