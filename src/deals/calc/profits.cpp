/*
 * Works out the gross profit of a stored deal from the deal and vehicle rows a ProfitSource gives.
 * figuresOf computes the front gross, warranty, life and disability commission, gap and reserve
 * once. ProfitFigures formats these into labels and adds the label texts for the total.
 * ProfitTotal reaches the same total by rounding each figure as its label would, and goes through
 * the labels only when a figure is not finite. Get_AmtFin sums the deal's financed amounts on its
 * own.
 */
#include "deals/calc/profits.h"

#include "deals/calc/steps.h"
#include "platform/errorkit.h"

#include <cmath>

namespace deals {
namespace {

using lm::Val;
using steps::kMoney6;

// A Null amount counts as 0.
double v(const std::optional<double>& x) { return x.value_or(0.0); }

} // namespace

namespace {

// The figures before they are shown. A lease shows its front gross as a plain
// number and no life and disability commission.
struct Figures {
    bool lease = false;
    double front = 0, warranty = 0, lah = 0, gap = 0, finance = 0;
};

std::optional<Figures> figuresOf(const QString& dealNumber, const ProfitSource& source)
{
    const auto deal = source.deal(dealNumber);
    if (!deal)
        return std::nullopt;
    const DealRow& d = *deal;

    double vehicleCost = 0, pack = 0, trade1 = 0, trade2 = 0;
    if (const auto car = source.vehicle(d.StockNo)) {
        // The vehicle cost needs both the ACV and the cost adjustment and is 0 when either is
        // Null, while the pack still counts.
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
    // Allowance above the trades' ACV is over-allowance and counts as cost, so 5000 allowed on
    // trades worth 4000 adds 1000.
    const double overAllowance = v(d.Allowance) - (trade1 + trade2);

    Figures f;
    f.lease = d.Lease == 1;
    f.warranty = v(d.WarrantySell) - v(d.WarrantyCost);
    f.gap = v(d.GapIns) - v(d.GapCost);
    if (!f.lease) {
        // A selling price of 20000, less a cost of 15000, over-allowance of 1000 and a pack of
        // 500, leaves a front gross of 3500.
        f.front = v(d.SellingPrice) - (vehicleCost + overAllowance + pack);
        // Each premium earns its percentage: life 1000 at 40% and disability 500 at 30% give 550.
        f.lah = v(d.LifePrem) * v(d.LifeCommPct) / 100.0 + v(d.AHPrem) * v(d.AHCommPct) / 100.0;
        f.finance = v(d.Reserve);
    } else {
        // Up-front fees the cap reduction does not cover come off the front gross.
        const double capReduction = v(d.Allowance) + v(d.COD) - (v(d.PayOff1) + v(d.PayOff2));
        const double fees = v(d.OrigFee) + v(d.TitleFee) + v(d.AdminFees) + v(d.SetUpFee);
        // Only fees above the cap reduction count, so fees of 800 against a reduction of 500 take
        // 300 off, and a larger reduction takes nothing.
        const double shortfall = fees - capReduction > 0 ? fees - capReduction : 0.0;
        f.front = v(d.SellingPrice) - (vehicleCost + pack + overAllowance + shortfall);
    }
    return f;
}

} // namespace

void ProfitFigures(const QString& dealNumber, ProfitLabels& l, const ProfitSource& source)
{
    const auto f = figuresOf(dealNumber, source);
    if (!f)
        return;
    if (!f->lease) {
        l.labFGross = lm::Format(f->front, kMoney6);
        l.labLAH = lm::Format(f->lah, kMoney6);
        l.labFin = lm::Format(f->finance, kMoney6);
    } else {
        // The lease's front gross shows unformatted, and its finance label is left alone.
        l.labFGross = lm::Str(f->front);
        l.labLAH = QStringLiteral("0");
    }
    l.labWarr = lm::Format(f->warranty, kMoney6);
    l.labGap = lm::Format(f->gap, kMoney6);
    double total = 0;
    // The total adds the label texts, so it sums the figures as shown, rounded to cents.
    lm::Skip([&] {
        total = Val(l.labFGross) + Val(l.labWarr) + Val(l.labLAH) + Val(l.labGap) + Val(l.labFin);
    });
    l.labTGross = lm::Format(total, kMoney6);
}

lm::Currency ProfitTotal(const QString& dealNumber, const ProfitSource& source)
{
    const auto f = figuresOf(dealNumber, source);
    if (!f)
        return {};
    // A non-finite figure goes through the labels themselves, so the result matches the screen.
    if (!std::isfinite(f->front) || !std::isfinite(f->warranty) || !std::isfinite(f->lah) || !std::isfinite(f->gap)
        || !std::isfinite(f->finance)) {
        // The labels raise as the screen would.
        ProfitLabels l;
        ProfitFigures(dealNumber, l, source);
        return lm::Currency::fromVal(l.labTGross);
    }
    // A money label reads back as its amount rounded to cents; the lease's
    // plain number as its 15 digits.
    const auto cents = [](double x) { return lm::RoundHalfAway(x, 2); };
    // Each figure is rounded as its label would show it, the lease front through the same
    // plain-number text, so the total equals the total label of ProfitFigures.
    const double front = f->lease ? Val(lm::Str(f->front)) : cents(f->front);
    const double total = front + cents(f->warranty) + (f->lease ? 0.0 : cents(f->lah)) + cents(f->gap)
        + (f->lease ? 0.0 : cents(f->finance));
    return lm::Currency::cents(total);
}

double Get_AmtFin(const QString& dealNumber, const ProfitSource& source)
{
    const auto deal = source.deal(dealNumber);
    if (!deal)
        return 0;
    const DealRow& d = *deal;
    // The price, payoffs, products, fees, financed tax and premiums, less the allowance, cash down
    // and deposit.
    double amount = v(d.SellingPrice) + v(d.PayOff1) + v(d.PayOff2) + v(d.WarrantySell) + v(d.OtherFin1)
        + v(d.OtherFin2) + v(d.UCC) + v(d.VSI) + v(d.AdminFees) + v(d.TitleFee) + v(d.GapIns) + v(d.TaxFin)
        + v(d.LifePrem) + v(d.AHPrem) - v(d.Allowance) - v(d.COD) - v(d.Deposit);
    // Pick-ups come off only when the source reports a total.
    if (const auto pickUps = source.pickUpTotal(dealNumber))
        amount -= *pickUps;
    return amount;
}

} // namespace deals
