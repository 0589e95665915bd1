/*
 * Prices credit-life and disability single premiums from a broker's rate table. CalcIns turns the
 * screen texts into an APR, a term, and the whole months plus extra days before the first payment,
 * zeroes both boxes and hands everything to InsurancePremiums. That function builds annuity
 * factors at the monthly rate and reads the life and disability rates for the term and the next
 * term through ctx.rates. It adjusts the life rate for the dealer's state or the MOB method and
 * moves both rates by the extra-day factor. It then solves for the payment P that covers the
 * amount financed plus the premiums, and each premium is its rate times n times P.
 */
#include "deals/calc/insurance.h"

#include "platform/basic.h"

#include <cmath>

namespace deals {
namespace {

// Rounds half away from zero at the given decimal place by scaling, so roundTo(1.23456789, 7)
// gives 1.2345679.
double roundTo(double x, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(x * scale) / scale;
}

bool finite(double x) { return std::isfinite(x); }

// Decreasing or plain life coverage uses column 1 and level coverage uses column 2, or columns 5
// and 4 under MOB; an unknown name gives the default column, which the MOB override below skips.
RateColumn lifeColumn(const QString& coverage, bool mob)
{
    using F = RateColumn::Family;
    if (coverage == QLatin1String("SINGLE DECREASING") || coverage == QLatin1String("SINGLE LIFE"))
        return mob ? RateColumn{F::SL, 5} : RateColumn{F::SL, 1};
    if (coverage == QLatin1String("JOINT DECREASING") || coverage == QLatin1String("JOINT LIFE"))
        return mob ? RateColumn{F::JL, 5} : RateColumn{F::JL, 1};
    if (coverage == QLatin1String("SINGLE LEVEL"))
        return mob ? RateColumn{F::SL, 4} : RateColumn{F::SL, 2};
    if (coverage == QLatin1String("JOINT LEVEL"))
        return mob ? RateColumn{F::JL, 4} : RateColumn{F::JL, 2};
    return {};
}

// Returns the column of the first entry in disabilityCoverages() whose name matches, or the
// default column when none matches.
RateColumn disabilityColumn(const QString& coverage)
{
    for (const auto& c : disabilityCoverages())
        if (coverage == QLatin1String(c.name))
            return c.column;
    return {};
}

// Rates are single precision between steps, as the rate table holds them.
void setRate(float& target, double value)
{
    // A NaN or infinite result, as from a division by zero, leaves the rate as it was.
    if (finite(value))
        target = static_cast<float>(value);
}

} // namespace

void InsurancePremiums(const QString& broker, double apr, const QString& term, int extraDays,
                  double& extraDayFactor, int wholeMonths, const QString& lifeCoverage,
                  const QString& disabilityCoverage, QString& lifePremium, QString& disabilityPremium,
                  const lmbas::FinanceValues& fv, const InsuranceContext& ctx)
{
    const double n = lm::Val(term);
    // n is the number of monthly payments and i the monthly rate, so an APR of 12 gives i = 0.01.
    const double i = apr / 1200.0;

    double A = 0;
    // A is the present value of n payments of 1 at rate i: for i = 0.01 and n = 12 it is about
    // 11.2551. A rate of 0 makes it non-finite and leaves A at 0.
    if (const double a = roundTo((1.0 - std::pow(1.0 + i, -n)) / i, 7); finite(a))
        A = a;
    double D = 0;
    // D discounts A over wholeMonths - 1 months and by simple interest on the extra days over a
    // 365-day year, so one whole month and no extra days leave D equal to A.
    if (const double d = roundTo(A * std::pow(1.0 + i, 1 - wholeMonths) / (1.0 + extraDays * apr / 36500.0), 7);
        finite(d))
        D = d;
    // The rounded factor is written back to the caller before it is used.
    extraDayFactor = roundTo(extraDayFactor, 6);
    const double f = extraDayFactor;

    const RateColumn lifeCol = lifeColumn(lifeCoverage, ctx.mobMethod);
    const RateColumn disCol = disabilityColumn(disabilityCoverage);

    float L1 = 0, L2 = 0, H1 = 0, H2 = 0;
    // Rates are looked up only for a numeric whole term smaller than 1e9 in size, so the int
    // conversion cannot overflow; otherwise all four rates stay 0. The next term's row is read as
    // well so that the extra days can move each rate part way toward it.
    if (ctx.rates && lm::IsNumeric(term) && n == std::floor(n) && std::fabs(n) < 1e9) {
        const int whole = static_cast<int>(n);
        if (const auto row = ctx.rates->findTerm(broker, whole)) {
            L1 = lifeCol.of(row->rates);
            H1 = disCol.of(row->rates);
        }
        if (const auto row = ctx.rates->findTerm(broker, whole + 1)) {
            L2 = lifeCol.of(row->rates);
            H2 = disCol.of(row->rates);
        }
        // Under MOB a known life column takes both life rates from the broker's first row,
        // whatever the term, while the disability rates still come from the term rows.
        if (ctx.mobMethod && !lifeCol.isNone()) {
            if (const auto first = ctx.rates->firstRow(broker)) {
                L1 = lifeCol.of(first->rates);
                L2 = L1;
            }
        }
    }

    const QString& state = ctx.dealerState;
    const bool massachusetts = state == QLatin1String("MA");
    const bool maine = state == QLatin1String("ME");
    if (massachusetts) {
        // Massachusetts scales the rate by (n + 1) / 20 and the next term's rate by (n + 2) / 20,
        // so for n = 36 L1 becomes 1.85 times itself.
        setRate(L1, L1 * (n + 1) / 20.0);
        setRate(L2, L2 * (n + 2) / 20.0);
    } else if (maine) {
        // Maine scales the same way and also divides by 1 + 0.045 n / 24.
        setRate(L1, L1 * ((n + 1) / 20.0) / (1.0 + 0.045 * n / 24.0));
        setRate(L2, L2 * ((n + 2) / 20.0) / (1.0 + 0.045 * (n + 1) / 24.0));
    } else if (ctx.mobMethod) {
        // Other MOB dealers divide by 1 + 0.0425 n / 24 instead; without MOB, and outside these
        // two states, the rates stay as read.
        setRate(L1, L1 * (n + 1) / (20.0 * (1.0 + 0.0425 * n / 24.0)));
        setRate(L2, L2 * (n + 2) / (20.0 * (1.0 + 0.0425 * (n + 1) / 24.0)));
    }

    // With f = 0.25, L1 = 0.5 and L2 = 0.6, the life rate becomes 0.525.
    if (f > 0) {
        setRate(L1, roundTo(L1 + (L2 - L1) * f, 6));
        // Kentucky moves only the life rate for the extra days.
        if (state != QLatin1String("KY"))
            setRate(H1, roundTo(H1 + (H2 - H1) * f, 6));
    }
    // The table rates are per 100, so 0.525 becomes 0.00525.
    setRate(L1, roundTo(L1 / 100.0, 6));
    setRate(H1, roundTo(H1 / 100.0, 6));

    double N = 0;
    // N = 2 L1 (n - A) / (i n (n + 1)) replaces L1 whenever a state or MOB adjustment applied; a
    // zero i or n leaves it 0.
    if (const double v = roundTo(2.0 * L1 * (n - A) / (i * n * (n + 1)), 7); finite(v))
        N = v;
    const double X = (massachusetts || maine || ctx.mobMethod) ? N : static_cast<double>(L1);

    double P = 0;
    // P = amount financed / (D - n (H1 + X)), so P grows with the premiums it has to carry; a zero
    // denominator leaves P at 0 and both premiums at 0.00.
    if (const double v = roundTo(fv.CalcAmtFin / (D - n * (H1 + X)), 2); finite(v))
        P = v;
    lifePremium = lm::Format(X * n * P, QStringLiteral("#####0.00"));
    disabilityPremium = lm::Format(H1 * n * P, QStringLiteral("#####0.00"));
}

void CalcIns(const QString& aprText, const QString& termText, const QString& daysTilText,
             const QString& broker, const QString& lifeCoverage, const QString& disabilityCoverage,
             PremiumBoxes& boxes, const lmbas::FinanceValues& fv, const InsuranceContext& ctx)
{
    const double apr = lm::Val(aprText);
    // Returns before touching the boxes, so they keep their previous figures.
    if (apr < 1 || lm::Val(termText) < 1)
        return;
    const double days = lm::Val(daysTilText);
    // With 45 days until the first payment, wholeMonths is 1 and extraDays is 15, and at APR 12
    // the factor is 15 × 12 / 365, about 0.493151 once rounded. Thirty days or fewer leave no
    // extra days and a factor of 0.
    const int wholeMonths = static_cast<int>(lm::CInt(std::floor(days / 30.0)));
    int extraDays = static_cast<int>(lm::CInt(days - 30.0));
    double factor = 0;
    if (extraDays < 1)
        extraDays = 0;
    else
        factor = extraDays * apr / 365.0; // a fixed year here, not the rate basis
    QString life = QStringLiteral("0.00");
    QString disability = QStringLiteral("0.00");
    // Both boxes read 0 first; the premium texts are then read back as numbers and formatted
    // again.
    boxes.txtFI_LifePrem = QStringLiteral("0");
    boxes.txtFI_AHPrem = QStringLiteral("0");
    InsurancePremiums(broker, apr, termText, extraDays, factor, wholeMonths, lifeCoverage, disabilityCoverage, life,
                 disability, fv, ctx);
    boxes.txtFI_LifePrem = lm::Format(lm::Val(life), QStringLiteral("#####0.00"));
    boxes.txtFI_AHPrem = lm::Format(lm::Val(disability), QStringLiteral("#####0.00"));
}

} // namespace deals
