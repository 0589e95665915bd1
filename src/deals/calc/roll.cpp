/*
 * Builds and recalculates the payment roll grid. Init_Grid copies the opener's boxes into the
 * screen and fills the "Before Roll" column. It also works out the odd-days interest and the
 * balloon that Roll_Fin reads later, so it must run first. Roll_Fin takes the payment typed in
 * txtNew and, row by row, solves for the one value that alone gives that payment, using the
 * annuity solvers (PV, RATE, NPER, FV). It writes that value and its difference from the kept
 * value into columns 2 and 3. Roll_Choice hands back a row's solved text.
 */
#include "deals/calc/roll.h"

#include "deals/calc/annuity.h"
#include "deals/calc/steps.h"
#include "platform/errorkit.h"

#include <cmath>

namespace deals {
namespace {

using lm::Val;

// Indexed by RollRow, so the order here must follow the enum's order.
const char* const kRowNames[RollRows] = {"Selling Price", "A.P.R.", "Term", "Trade Allowance", "C.O.D.", "Balloon"};

// APR gets two decimals, Term none, and every other row, money included, gets the money pattern.
// The strings are statics, so the returned reference stays valid.
const QString& rowFormat(int row)
{
    static const QString money = QStringLiteral("######0.00");
    static const QString apr = QStringLiteral("##0.00");
    static const QString term = QStringLiteral("##0");
    switch (row) {
    case RollAPR: return apr;
    case RollTerm: return term;
    default: return money;
    }
}

// The default branch serves RollBalloon; any row the switch does not name reads the balloon text
// as well.
const QString& keptText(const RollOpener& o, int row)
{
    switch (row) {
    case RollSellingPrice: return o.sellingPrice;
    case RollAPR: return o.apr;
    case RollTerm: return o.term;
    case RollAllowance: return o.allowance;
    case RollCOD: return o.cod;
    default: return o.balloon;
    }
}

} // namespace

void Init_Grid(RollScreen& s, const RollOpener& opener, const lmbas::FinanceValues& fv, int rateBasis)
{
    s.kept = opener;
    // All the days count here, with or without a balloon.
    lm::Skip([&] {
        // Interest for the days until the first payment: days × annual rate ÷ rateBasis × amount
        // financed. For example, 30 days at 12% on a 360 basis with 10000 financed gives 30 × 0.12
        // ÷ 360 × 10000 = 100.
        s.rollOddDaysInt = Val(opener.daysTil) * (Val(opener.apr) / 100.0) / rateBasis * fv.CalcAmtFin;
    });
    // Columns 2 and 3 hold "?" until Roll_Fin fills them.
    for (int row = 0; row < RollRows; ++row)
        s.grdRoll[row] = {QString::fromLatin1(kRowNames[row]), keptText(opener, row), QStringLiteral("?"),
                          QStringLiteral("?")};
    s.labOld = opener.payment;
    lm::Skip([&] { s.balloon = Val(opener.balloon); });
}

void Roll_Fin(RollScreen& s, const lmbas::FinanceValues& fv)
{
    // OK is enabled on every recalculation, whatever the rows come out as.
    s.cmdOkEnabled = true;
    double P = 0;
    lm::Skip([&] { P = Val(s.txtNew); });
    const double B = s.balloon;
    // The timing argument passed to PV is 1 only when a balloon was kept.
    const int timing = B > 0 ? 1 : 0;
    const double A = fv.CalcAmtFin;
    const double r = fv.CalcPeriodRate;
    const double n = fv.CalcTerm;
    // When the new payment equals the old one, every row shows its before value and a zero
    // difference, and nothing is solved.
    const bool unchanged = P == Val(s.labOld);

    // The amount financed that the new payment carries; the current one when
    // there is none.
    const auto newAmount = [&] {
        double a = A;
        // When PV gives no answer, the current amount financed stands, so price, allowance and
        // C.O.D. show no change.
        if (const auto pv = PV(r, n, -P, -B, timing))
            a = steps::round2(*pv - fv.CalcOddDaysInt);
        return a;
    };

    for (int row = 0; row < RollRows; ++row) {
        auto& cells = s.grdRoll[row];
        const QString& fmt = rowFormat(row);
        if (unchanged) {
            cells[2] = cells[1];
            cells[3] = lm::Format(0, fmt);
            continue;
        }
        lm::Skip([&] {
            const double kept = Val(keptText(s.kept, row));
            double value = kept;
            switch (row) {
            case RollSellingPrice:
                // The price rises by the extra amount financed that the payment carries. For
                // example, A = 10000 and newAmount = 11000 give a price 1000 higher.
                value = kept + (newAmount() - A);
                break;
            case RollAPR: {
                double rate = r;
                if (const auto solved = RATE(n, -P, A - fv.CalcOddDaysInt, -B, 0, 0.001))
                    rate = *solved;
                // Periodic rate to annual percent. For example, 0.01 per period × 100 × 12
                // payments a year gives 12.00.
                value = steps::round2(rate * 100.0 * fv.PmtsPerYear);
                break;
            }
            case RollTerm: {
                double periods = n;
                if (const auto solved = NPER(r, -P, A - fv.CalcOddDaysInt, -B, 0))
                    periods = *solved;
                // A part payment still needs a whole payment; the slack absorbs the
                // solver's last-digit noise on whole answers.
                value = std::ceil(periods - 1e-7);
                break;
            }
            case RollAllowance:
            case RollCOD:
                // Allowance and C.O.D. move the other way from the price. For example, if
                // newAmount is 9500 against A = 10000, the allowance grows by 500.
                value = kept + (A - newAmount());
                break;
            case RollBalloon:
                // When FV gives no answer, the kept balloon stays as the value.
                if (const auto f = FV(r, n, P, -(s.rollOddDaysInt + A), 1))
                    value = *f;
                break;
            }
            cells[2] = lm::Format(value, fmt);
            // The difference is taken from the formatted texts, so it matches the two shown
            // figures to the cent.
            cells[3] = lm::Format(Val(cells[2]) - Val(cells[1]), fmt);
        });
    }
}

std::optional<QString> Roll_Choice(const RollScreen& s, int currentRow)
{
    // Any row outside 0 to RollRows − 1, including a negative row for no selection, gives none.
    if (currentRow < 0 || currentRow >= RollRows)
        return std::nullopt;
    return s.grdRoll[currentRow][2];
}

} // namespace deals
