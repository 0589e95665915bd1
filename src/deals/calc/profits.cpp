#include "deals/calc/profits.h"

#include "deals/calc/steps.h"
#include "platform/errorkit.h"

namespace deals {
namespace {

using lm::Val;
using steps::kMoney6;

double v(const std::optional<double>& x) { return x.value_or(0.0); }

} // namespace

void ProfitFigures(const QString& dealNumber, ProfitLabels& l, const ProfitSource& source)
{
    const auto deal = source.deal(dealNumber);
    if (!deal)
        return;
    const DealRow& d = *deal;

    double vehicleCost = 0, pack = 0, trade1 = 0, trade2 = 0;
    if (const auto car = source.vehicle(d.StockNo)) {
        if (car->ACV && car->CostAdjust)
            vehicleCost = *car->ACV + *car->CostAdjust;
        pack = v(car->Pack);
    }
    if (d.StockNoT1 != QLatin1String("0"))
        if (const auto t = source.vehicle(d.StockNoT1))
            trade1 = v(t->ACV);
    if (d.StockNoT2 != QLatin1String("0"))
        if (const auto t = source.vehicle(d.StockNoT2))
            trade2 = v(t->ACV);
    const double overAllowance = v(d.Allowance) - (trade1 + trade2);

    const QString warranty = lm::Format(v(d.WarrantySell) - v(d.WarrantyCost), kMoney6);
    const QString gap = lm::Format(v(d.GapIns) - v(d.GapCost), kMoney6);
    if (d.Lease != 1) {
        l.labFGross = lm::Format(v(d.SellingPrice) - (vehicleCost + overAllowance + pack), kMoney6);
        l.labWarr = warranty;
        l.labLAH = lm::Format(v(d.LifePrem) * v(d.LifeCommPct) / 100.0 + v(d.AHPrem) * v(d.AHCommPct) / 100.0,
                              kMoney6);
        l.labGap = gap;
        l.labFin = lm::Format(v(d.Reserve), kMoney6);
    } else {
        // Up-front fees the cap reduction does not cover come off the front gross.
        const double capReduction = v(d.Allowance) + v(d.COD) - (v(d.PayOff1) + v(d.PayOff2));
        const double fees = v(d.OrigFee) + v(d.TitleFee) + v(d.AdminFees) + v(d.SetUpFee);
        const double shortfall = fees - capReduction > 0 ? fees - capReduction : 0.0;
        l.labFGross = lm::Str(v(d.SellingPrice) - (vehicleCost + pack + overAllowance + shortfall));
        l.labLAH = QStringLiteral("0");
        l.labWarr = warranty;
        l.labGap = gap;
    }
    double total = 0;
    lm::Skip([&] {
        total = Val(l.labFGross) + Val(l.labWarr) + Val(l.labLAH) + Val(l.labGap) + Val(l.labFin);
    });
    l.labTGross = lm::Format(total, kMoney6);
}

double Get_AmtFin(const QString& dealNumber, const ProfitSource& source)
{
    const auto deal = source.deal(dealNumber);
    if (!deal)
        return 0;
    const DealRow& d = *deal;
    double amount = v(d.SellingPrice) + v(d.PayOff1) + v(d.PayOff2) + v(d.WarrantySell) + v(d.OtherFin1)
        + v(d.OtherFin2) + v(d.UCC) + v(d.VSI) + v(d.AdminFees) + v(d.TitleFee) + v(d.GapIns) + v(d.TaxFin)
        + v(d.LifePrem) + v(d.AHPrem) - v(d.Allowance) - v(d.COD) - v(d.Deposit);
    if (const auto pickUps = source.pickUpTotal(dealNumber))
        amount -= *pickUps;
    return amount;
}

} // namespace deals
