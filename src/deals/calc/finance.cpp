#include "deals/calc/finance.h"

#include "deals/calc/annuity.h"
#include "core/lmbas_helpers.h"
#include "deals/calc/frequency.h"
#include "deals/calc/steps.h"
#include "platform/errorkit.h"

#include <cmath>

namespace deals {
namespace {

using lm::Val;
using steps::kMoney6;
using steps::kMoney7;

const QString kNone = QStringLiteral("NONE");

void setPaymentsPerYear(QString& cboFreq, lmbas::FinanceValues& fv)
{
    if (cboFreq.isEmpty())
        cboFreq = QStringLiteral("Monthly"); // the list's first entry
    if (const auto ppy = lmbas::PaymentsPerYear(cboFreq))
        fv.PmtsPerYear = *ppy;
}

// Interest for the days until the first payment. With a balloon the payments fall
// at the start of each period and every day counts; without one only the days
// beyond one period bear interest.
void oddDaysInterest(const QString& daysTil, double apr, double balloon, int rateBasis, lmbas::FinanceValues& fv)
{
    fv.CalcOddDaysInt = 0;
    const double days = Val(daysTil);
    if (balloon > 0) {
        if (days > 0)
            fv.CalcOddDaysInt = days * (apr / 100.0) / rateBasis * fv.CalcAmtFin;
    } else if (fv.PmtsPerYear != 0) {
        const double period = std::floor(static_cast<double>(rateBasis) / fv.PmtsPerYear);
        if (days > period)
            fv.CalcOddDaysInt = (days - period) * (apr / 100.0) / rateBasis * fv.CalcAmtFin;
    }
}

void setRates(double apr, double buyRate, double term, double& buyPeriodRate, lmbas::FinanceValues& fv)
{
    fv.CalcBuyRate = buyRate;
    if (fv.PmtsPerYear != 0) {
        fv.CalcPeriodRate = apr / 100.0 / fv.PmtsPerYear;
        buyPeriodRate = buyRate / 100.0 / fv.PmtsPerYear;
    }
    fv.CalcTerm = term;
}

// Prices the premiums when a coverage is chosen and adds both premium boxes to the
// amount financed.
template <typename Boxes>
void premiums(Boxes& b, const QString& broker, const InsuranceContext& ins, lmbas::FinanceValues& fv)
{
    if (b.cboINS[0] == kNone)
        b.txtFI_LifePrem = QStringLiteral("0");
    if (b.cboINS[1] == kNone)
        b.txtFI_AHPrem = QStringLiteral("0");
    if (b.cboINS[0] != kNone || b.cboINS[1] != kNone) {
        PremiumBoxes p{b.txtFI_LifePrem, b.txtFI_AHPrem};
        lm::Skip([&] {
            CalcIns(b.txtFI_APR, b.txtFI_Term, b.cboDaysTil, broker, b.cboINS[0], b.cboINS[1], p, fv, ins);
        });
        b.txtFI_LifePrem = p.txtFI_LifePrem;
        b.txtFI_AHPrem = p.txtFI_AHPrem;
    }
    lm::Skip([&] { fv.CalcAmtFin += Val(b.txtFI_LifePrem) + Val(b.txtFI_AHPrem); });
}

void payments(double balloon, int timing, double buyPeriodRate, double& buyPayment, lmbas::FinanceValues& fv)
{
    const double principal = -(fv.CalcAmtFin + fv.CalcOddDaysInt);
    if (const auto p = PMT(fv.CalcPeriodRate, fv.CalcTerm, principal, balloon, timing))
        fv.CalcPayment = *p;
    if (const auto p = PMT(buyPeriodRate, fv.CalcTerm, principal, balloon, timing))
        buyPayment = *p;
}

void writePaymentIfChanged(QString& box, const lmbas::FinanceValues& fv)
{
    if (fv.CalcPayment != Val(box))
        box = lm::Format(fv.CalcPayment, kMoney6);
}

// A box read where the value must convert: a blank or non-numeric text fails.
std::optional<double> converted(const QString& text)
{
    if (!lm::IsNumeric(text))
        return std::nullopt;
    return lm::CDbl(text);
}

// A payment needs a term and a rate: a blank one blanks the payment box. Gives the
// APR and the balloon.
template <typename Boxes>
std::pair<double, double> readTerms(Boxes& b)
{
    if (b.txtFI_Term.isEmpty())
        b.txtFI_MonthlyPayment.clear();
    if (b.txtFI_APR.isEmpty())
        b.txtFI_MonthlyPayment.clear();
    double apr = 0, balloon = 0;
    lm::Skip([&] {
        apr = Val(b.txtFI_APR);
        balloon = Val(b.txtBalloon);
    });
    return {apr, balloon};
}

} // namespace

void GetPayment(DealFinanceBoxes& b, lmbas::FinanceValues& fv, const DealFinanceContext& ctx)
{
    b.Command1Enabled = {true, true};
    if (!ctx.hasCurrentRow)
        return;
    b.labFin = QStringLiteral("0.00");
    if (ctx.financePage == 1) {
        GetLease(b, fv, ctx);
        return;
    }
    setPaymentsPerYear(b.cboFreq, fv);

    lm::Skip([&] {
        const QDate first = lm::CDate(b.txtPmt1);
        if (!first.isValid())
            return;
        int payments = lm::CInt(Val(b.txtFI_Term));
        const double balloon = std::round(Val(b.txtBalloon) * 10000.0) / 10000.0;
        const QDate last = LastPayment(first, payments, b.cboFreq, balloon, ctx.rateBasis, fv.PmtsPerYear);
        b.txtLastPmt = lm::Format(last, steps::kDate);
    });

    fv.CalcPayment = 0;
    b.buyPayment = 0;
    b.lab174.clear();
    const auto [apr, balloon] = readTerms(b);
    lm::Skip([&] {
        fv.CalcAmtFin = Val(b.txtFI_Sell) + Val(b.txtPO1) + Val(b.txtPO2) + Val(b.txtFI_Warranty) + Val(b.txtOth1)
            + Val(b.txtOth2) + Val(b.txtUCC) - (Val(b.txtFI_Allow) + Val(b.labTotDown)) + Val(b.txtVSI[1])
            + Val(b.txtAdmin) + Val(b.txtTitle) + Val(b.txtFGapS) + Val(b.txtTaxFin[0]);
    });
    lm::Skip([&] { setRates(apr, Val(b.txtBuyRate), Val(b.txtFI_Term), b.buyPeriodRate, fv); });
    if (b.SSDBOptSet1 != 0 && ctx.pickUps)
        lm::Skip([&] { fv.CalcAmtFin -= ctx.pickUps->totalDue(b.labDealNum); });

    // The deal editor charges the odd days on the amount before the premiums.
    const int timing = balloon > 0 ? 1 : 0;
    lm::Skip([&] { oddDaysInterest(b.cboDaysTil, apr, balloon, ctx.rateBasis, fv); });
    premiums(b, ctx.broker, ctx.insurance, fv);

    if (b.labStatus != QLatin1String("Delivered") && fv.CalcAmtFin < 1)
        b.txtFI_MonthlyPayment = QStringLiteral("0.00");
    b.txtAmtFin = lm::Format(fv.CalcAmtFin, kMoney7);

    payments(balloon, timing, b.buyPeriodRate, b.buyPayment, fv);
    lm::Skip([&] { writePaymentIfChanged(b.txtFI_MonthlyPayment, fv); });

    lm::Skip([&] {
        if (b.chkFlat) {
            b.labFin = lm::Str(Val(b.txtResvPct));
        } else {
            const double spread = steps::rounded(fv.CalcTerm * fv.CalcPayment - fv.CalcTerm * b.buyPayment, kMoney7);
            b.labFin = lm::Format(Val(b.txtResvPct) / 100.0 * spread, kMoney7);
        }
    });

    // Add-on rate: the rounded payment against the principal without other fin 2,
    // annualised by 12 whatever the frequency.
    lm::Skip([&] {
        if (fv.CalcPayment <= 0)
            return;
        const auto r = RATE(fv.CalcTerm, -Val(b.txtFI_MonthlyPayment),
                            fv.CalcAmtFin + fv.CalcOddDaysInt - Val(b.txtOth2), 0, 0, 0.005);
        if (r)
            b.txtAddOn = lm::Str(*r * 100.0 * 12.0).left(10);
    });

    // The odd-days interest is financed, so it is part of the finance charge.
    lm::Skip([&] {
        if (const auto payment = converted(b.txtFI_MonthlyPayment))
            b.lab174 = lm::Format(fv.CalcTerm * *payment + balloon - fv.CalcAmtFin, kMoney7);
    });
    if (apr == 0)
        b.lab174 = QStringLiteral("0.00");
}

void GetPayment(QuoteBoxes& b, lmbas::FinanceValues& fv, const QuoteContext& ctx)
{
    b.labID = ctx.activeCompany;
    b.txtAmtFin = QStringLiteral("0.00");
    setPaymentsPerYear(b.cboFreq, fv);
    fv.CalcPayment = 0;
    const auto [apr, balloon] = readTerms(b);
    lm::Skip([&] {
        fv.CalcAmtFin = Val(b.txtFI_Sell) + Val(b.txtPO1) + Val(b.txtFI_Warranty) + Val(b.txtOth1)
            - (Val(b.txtFI_Allow) + Val(b.txtFI_CashDeposit));
    });
    lm::Skip([&] { setRates(apr, Val(b.txtBuyRate), Val(b.txtFI_Term), b.buyPeriodRate, fv); });
    lm::Skip([&] { fv.CalcAmtFin += Val(b.txtTaxes); });

    // The calculator prices the premiums first, so its odd days bear interest on them.
    premiums(b, ctx.broker, ctx.insurance, fv);
    const int timing = balloon > 0 ? 1 : 0;
    lm::Skip([&] { oddDaysInterest(b.cboDaysTil, apr, balloon, ctx.rateBasis, fv); });

    b.txtAmtFin = lm::Format(fv.CalcAmtFin, kMoney7);
    payments(balloon, timing, b.buyPeriodRate, b.buyPayment, fv);
    lm::Skip([&] { writePaymentIfChanged(b.txtFI_MonthlyPayment, fv); });
    b.txtAmtFin = lm::Format(fv.CalcAmtFin, kMoney6);

    b.reserveText = lm::Format(fv.CalcTerm * fv.CalcPayment - fv.CalcTerm * b.buyPayment, kMoney7);
    lm::Skip([&] {
        if (const auto payment = converted(b.txtFI_MonthlyPayment))
            b.txtFinChrg = lm::Format(fv.CalcTerm * *payment + balloon - fv.CalcAmtFin, kMoney7);
    });
}

} // namespace deals
