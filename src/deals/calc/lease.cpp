#include "deals/calc/finance.h"

#include "deals/calc/steps.h"
#include "platform/errorkit.h"

#include <cmath>

namespace deals {
namespace {

using lm::Val;
using steps::kMoney6;
using steps::kMoney7;

// Every step reads back what the steps before it wrote, rounded as written.
double written(double value, const QString& pattern) { return steps::rounded(value, pattern); }

} // namespace

// Fills a lease screen's figures in a fixed order. Net trade, cap reduction and net cap cost come
// first, then the residual, the payment and the buy payment, and last the dealer reserve, the
// cap-to-MSRP message and the due at delivery. Each step runs in its own lm::Skip and reads the
// boxes the earlier steps wrote, rounded as written. A term below 1 stops after the residual and
// leaves the payment and every later figure as it was.
void GetLease(DealFinanceBoxes& b, lmbas::FinanceValues& fv, const DealFinanceContext& ctx)
{
    // The page's figures show in cents beside one another, as the finance page's net trade does.
    lm::Skip([&] { b.labLNetTrd = lm::Format(Val(b.txtLAllow) - (Val(b.txtPO1) + Val(b.txtPO2)), kMoney7); });
    // The cap reduction is the down payment plus the net trade, less the security deposit.
    lm::Skip([&] { b.labCapRed = lm::Format(Val(b.txtDown) + Val(b.labLNetTrd) - Val(b.txtSecDep), kMoney7); });
    lm::Skip([&] {
        // When tax is excluded here, it is spread over the payment further down instead.
        b.labNetCap = lm::Format(Val(b.txtGCap) + Val(b.txtSetup) + Val(b.txtSoft) + Val(b.txtLWarr) + Val(b.txtHard)
                                     + Val(b.txtLGap) + Val(b.txtLAdmin) + Val(b.txtLTitle) - Val(b.labCapRed),
                                 kMoney7);
        if (!b.chkTaxExclude)
            b.labNetCap = lm::Format(Val(b.labNetCap) + Val(b.txtTaxFin[1]), kMoney7);
    });

    // Residual value from the percentage, or the percentage from a typed value.
    lm::Skip([&] {
        const double base = Val(b.txtMSRP) + Val(b.txtHard);
        if (base == 0)
            return;
        // Mode 0 computes the residual from the percentage (an MSRP of 30000 at 55% gives
        // 16500.00) and mode 1 computes the percentage from the residual; any other mode, or a
        // zero base, changes neither.
        if (ctx.residualMode == 0)
            b.txtLEV = lm::Format(Val(b.txtResPct) / 100.0 * base, QStringLiteral("#######.00"));
        else if (ctx.residualMode == 1)
            b.txtResPct = lm::Format(Val(b.txtLEV) / base * 100.0, QStringLiteral("#######.########"));
    });
    lm::Skip([&] {
        // The excess-mile charge comes off the residual only in mode 0, so 1000 miles at 0.15 take
        // 150 off it.
        const double charge = Val(b.txtXMiles) * Val(b.txtXMiChg);
        if (charge > 0 && ctx.residualMode == 0)
            b.txtLEV = lm::Str(Val(b.txtLEV) - charge);
    });

    double term = 0;
    lm::Skip([&] { term = Val(b.txtLTerm); });
    if (term < 1)
        return;

    double netCap = 0, residual = 0, depreciation = 0;
    lm::Skip([&] {
        netCap = Val(b.labNetCap);
        residual = Val(b.txtLEV);
        // A net cap of 25000, a residual of 15000, a factor of 0.0025 and 36 months give rent of
        // 100 plus depreciation of 277.78, a payment of 377.78.
        const double rent = (netCap + residual) * Val(b.txtMFact);
        depreciation = (netCap - residual) / term;
        fv.CalcPayment = written(depreciation + rent, kMoney6);
    });
    if (b.chkFMCC) {
        // An annuity in advance at the chart rate, the residual value left at the end.
        lm::Skip([&] {
            // Here txtMFact is taken as an annual percentage. A result that is not finite, as with
            // a zero rate, keeps the money-factor payment.
            const double r = Val(b.txtMFact) / 1200.0;
            const double g = std::pow(1.0 + r, term);
            const double p = r * (netCap * g - residual) / ((1.0 + r) * (g - 1.0));
            if (std::isfinite(p))
                fv.CalcPayment = written(p, kMoney6);
        });
    }
    if (b.chkTaxExclude)
        lm::Skip([&] { fv.CalcPayment = written(fv.CalcPayment + Val(b.txtTaxFin[1]) / term, kMoney6); });
    b.txtLPament = lm::Format(fv.CalcPayment, kMoney6);
    fv.CalcTerm = term;

    // The buy payment always uses the money-factor method.
    double buyPayment = 0;
    lm::Skip([&] {
        // Dividing the saved buy rate by 2400 turns an APR into a money factor, so 6 becomes
        // 0.0025.
        fv.CalcBuyRate = ctx.savedBuyRate / 2400.0;
        const double buyRent = fv.CalcBuyRate * (netCap + residual);
        buyPayment = written(depreciation + buyRent, kMoney6);
    });
    lm::Skip([&] {
        // A flat reserve shows the saved figure as it stands. Otherwise the reserve is the
        // percentage of the gap between the sell and buy payments over the term: 20% of 36 × 7.78
        // = 280.08 is 56.02.
        if (b.chkFlat) {
            b.labFin = lm::Str(ctx.savedReservePct);
        } else {
            const double spread = written(term * fv.CalcPayment - term * buyPayment, kMoney7);
            b.labFin = lm::Format(ctx.savedReservePct / 100.0 * spread, kMoney7);
        }
    });
    lm::Skip([&] {
        const double msrp = Val(b.txtMSRP);
        // A net cap of 25000 on an MSRP of 30000 reads "83%"; either one at 0 or below clears the
        // message.
        if (netCap > 0 && msrp > 0)
            b.labCap = QStringLiteral("** Net Cap Cost Is Equal To ")
                + lm::Format(netCap / msrp * 100.0, QStringLiteral("####")) + QStringLiteral("% Of MSRP.");
        else
            b.labCap.clear();
    });
    // The due at delivery reads the payment box just written above.
    lm::Skip([&] { b.labDOD = lm::Format(Val(b.txtDown) + Val(b.txtLPament), kMoney7); });
}

} // namespace deals
