/*
 * Builds a financed deal's payment schedule from the progress window's text boxes. CalcAmort first
 * reads the typed terms. It then writes them back formatted and records the payment, term, period
 * rate and amount financed in the shared finance values. Next it walks the regular payments,
 * charging simple interest on the actual days between due dates. It adds a balloon line when there
 * is one, moves the rounding residue onto the last regular payment and gives the schedule to the
 * context's store, which replaces that deal's rows.
 */
#include "deals/calc/amortization.h"
#include "platform/errorkit.h"

#include "core/lmbas_helpers.h"
#include "deals/calc/frequency.h"
#include "deals/calc/steps.h"

#include <cmath>

namespace deals {
namespace {

using lm::Val;
using steps::round2;

// kCents5 shapes each row's interest, principal and running total; kCents7 shapes balances and the
// estimated-balance box.
const QString kCents5 = QStringLiteral("#####.00");
const QString kCents7 = QStringLiteral("#######.00");

// The table keeps the figures as the text they were written with.
double stored(double value, const QString& pattern) { return steps::rounded(value, pattern); }

} // namespace

void CalcAmort(AmortBoxes& b, lmbas::FinanceValues& fv, const AmortContext& ctx)
{
    const int dealId = static_cast<int>(Val(b.txtDeal));
    const double amtFin = Val(b.txtA_AmtFin);
    const double apr = Val(b.txtA_APR);
    const double payment = Val(b.txtPayment);
    const double balloon = Val(b.txtBalloon);

    // An unknown frequency leaves PmtsPerYear at whatever the finance values already held, and a
    // zero there skips the period rate. With 12 payments and an APR of 9, CalcPeriodRate is 9 /
    // 100 / 12 = 0.0075.
    if (const auto ppy = lmbas::PaymentsPerYear(b.txtFreq))
        fv.PmtsPerYear = *ppy;
    fv.CalcPayment = payment;
    fv.CalcTerm = Val(b.txtA_Term);
    if (fv.PmtsPerYear != 0)
        fv.CalcPeriodRate = apr / 100.0 / fv.PmtsPerYear;
    fv.CalcAmtFin = amtFin;

    // The boxes are rewritten only after every value above has been read from the typed text.
    // txtEstBal starts at the amount financed and is replaced in the loop.
    b.txtA_AmtFin = lm::Format(amtFin, steps::kMoney7);
    b.txtA_APR = lm::Format(apr, steps::kMoney7);
    b.txtA_Term = lm::Format(fv.CalcTerm, QStringLiteral("####"));
    b.txtPayment = lm::Format(payment, steps::kMoney7);
    b.txtEstBal = lm::Format(amtFin, kCents7);
    b.txtBalloon = lm::Format(balloon, kCents7);

    QVector<AmortRow> rows;
    // Giving the store an empty schedule clears any rows the deal had, so a deal without a real
    // payment keeps no earlier schedule.
    if (payment < 1) {
        if (ctx.store)
            ctx.store->replaceSchedule(dealId, rows);
        return;
    }

    // A term is an Integer field: a mistyped huge term is refused as the field
    // would refuse it, before a row is built, and the stored schedule stays.
    const double typedTerm = Val(b.txtA_Term);
    if (typedTerm > 32767)
        lm::Raise(6);
    const int term = static_cast<int>(typedTerm);
    const QDate first = lm::CDate(b.txtPmt1);
    QDate previous = lm::CDate(b.txtDelDate);
    QDate due = first;
    double totalPrincipal = 0, totalInterest = 0, totalPayments = 0, principalPaid = 0;
    qint64 days = 0;
    // One extra slot for a possible balloon line.
    rows.reserve(term + 1);

    for (int k = 1; k <= term; ++k) {
        // Percent done after payment k: with a 48-month term, payment 12 shows 12 / 48 * 100 = 25.
        b.panProgress = std::min(100, static_cast<int>(static_cast<double>(k) / term * 100.0));
        if (ctx.progress)
            ctx.progress(b.panProgress);
        AmortRow row;
        row.Deal_ID = dealId;
        row.PmtNo = k;
        // A difference that cannot be computed keeps the previous period's days.
        if (previous.isValid() && due.isValid())
            days = previous.daysTo(due);
        // principalPaid adds the rounded principals without rounding again, while the stored
        // balance below comes from the rounded totalPrincipal.
        const double balanceBefore = amtFin - principalPaid;
        // Simple interest on the balance still owed: 31 days at 12 % on 10 000.00 with a 365-day
        // basis gives 37200 / 365, which rounds to 101.92. The principal is the payment minus the
        // unrounded interest, rounded on its own, so a payment of 300 gives 198.08.
        double interest = days * (apr / 100.0) * balanceBefore / ctx.rateBasis;
        const double principal = round2(payment - interest);
        interest = round2(interest);
        principalPaid += principal;
        totalPrincipal = round2(totalPrincipal + principal);
        totalInterest = round2(totalInterest + interest);
        totalPayments = round2(totalPayments + interest + principal);

        row.Interest = stored(interest, kCents5);
        row.Principal = stored(principal, kCents5);
        row.TotPmts = stored(totalPayments, kCents5);
        row.Balance = stored(amtFin - totalPrincipal, kCents7);
        row.DueDate = due;

        previous = due;
        // Each row due before today overwrites the box, so it ends with the balance after the last
        // past-due payment. With no such row it keeps the amount financed.
        if (due.isValid() && ctx.today.isValid() && due < ctx.today)
            b.txtEstBal = lm::Format(*row.Balance, kCents7);
        // Without a next date, due stays where it is, and the following period counts 0 days
        // because previous now equals due.
        if (const auto next = dueDate(first, k, b.txtFreq, ctx.rateBasis, fv.PmtsPerYear))
            due = *next;
        rows.append(row);
    }

    // The balloon line carries only the balloon as principal, with no balance and no running total
    // yet. Its due date is the one after the last regular payment.
    if (balloon > 0) {
        AmortRow row;
        row.Deal_ID = dealId;
        row.PmtNo = term + 1;
        row.Principal = stored(balloon, kCents5);
        row.Interest = 0;
        row.DueDate = due;
        rows.append(row);
    }

    // The rounding residue goes on the last regular payment, so the principals add
    // up to the amount financed and its balance equals the balloon.
    double principals = 0;
    for (const AmortRow& r : rows)
        principals += r.Principal;
    // The principals include the balloon. Financing 10 000.00 with regular principals summing to 7
    // 999.97 and a 2 000.00 balloon leaves a residue of 0.03.
    const double residue = amtFin - principals;
    for (AmortRow& r : rows) {
        // Only the last regular payment takes the residue; with a term of 0 no row has PmtNo 0 and
        // the residue is dropped.
        if (r.PmtNo != term)
            continue;
        r.Principal = stored(r.Principal + residue, kCents5);
        totalPrincipal = round2(totalPrincipal + residue);
        r.Balance = stored(amtFin - totalPrincipal, kCents7);
        totalPayments = round2(totalPayments + residue);
        r.TotPmts = stored(totalPayments, kCents5);
        // rows[term] is the balloon line, because the regular payments fill indexes 0 to term − 1.
        // Its running total becomes the last regular total plus the balloon.
        if (balloon > 0 && rows.size() > term)
            rows[term].TotPmts = stored(r.TotPmts + balloon, kCents5);
    }
    (void)totalInterest;
    // Without a store nothing is saved, though the boxes and finance values have already been
    // updated.
    if (ctx.store)
        ctx.store->replaceSchedule(dealId, rows);
}

} // namespace deals
