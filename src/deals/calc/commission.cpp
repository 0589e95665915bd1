/*
 * Works out a deal's three commissions and the list of reps to choose from. GetComm clears the
 * result labels and adds each slot's bonus to its positive percentages of the five profit bases.
 * It then zeroes slots set to NONE, applies the split and totals the result against the gross.
 * List_Reps turns the employee source into the parallel name and id lists of the rep combos.
 */
#include "deals/calc/commission.h"

#include "deals/calc/steps.h"
#include "platform/currency.h"

#include <cmath>

namespace deals {
namespace {

using lm::Val;
using steps::kMoney7;

const QString kNone = QStringLiteral("NONE");

// Each part goes through lm::Currency before it is added, so every part is held as a currency
// amount rather than the raw product.
double currency(double x) { return lm::Currency::fromDouble(x).toDouble(); }

} // namespace

void GetComm(CommissionBoxes& b, const ProfitLabels& p)
{
    for (QString& label : b.labComm)
        label = lm::Format(0, kMoney7);

    const double bases[5] = {Val(p.labFGross), Val(p.labWarr), Val(p.labFin), Val(p.labLAH), Val(p.labGap)};
    for (int i = 0; i < 3; ++i) {
        const double pcts[5] = {Val(b.txtGross[i]), Val(b.txtWarr[i]), Val(b.txtFin[i]), Val(b.txtLAH[i]),
                                Val(b.txtGap[i])};
        double commission = Val(b.txtBonus[i]);
        for (int part = 0; part < 5; ++part)
            if (pcts[part] > 0)
                commission += currency(bases[part] * pcts[part] / 100.0);
        // This is set after the sum, so a NONE slot loses its bonus as well.
        if (b.cboRep[i] == kNone)
            commission = 0;
        b.labComm[i] = lm::Format(commission, kMoney7);
    }
    if (b.chkSplit) {
        if (b.cboRep[1] == kNone) {
            b.labComm[1] = QStringLiteral("0.00");
        } else {
            // The split halves the already formatted rep 1 label; when rep 2 is NONE, rep 1 keeps
            // the whole amount.
            const double half = Val(b.labComm[0]) / 2.0;
            b.labComm[0] = lm::Format(half, kMoney7);
            b.labComm[1] = lm::Format(half, kMoney7);
        }
    }
    const double total = Val(b.labComm[0]) + Val(b.labComm[1]) + Val(b.labComm[2]);
    b.labTComm = lm::Format(total, kMoney7);
    // Net gross is the total gross label less all three commissions.
    b.labNGross = lm::Format(Val(p.labTGross) - total, kMoney7);
}

RepList List_Reps(const QString& excluded1, const QString& excluded2, const EmployeeSource& source)
{
    const auto excludedId = [](const QString& text) { return text.trimmed().isEmpty() ? 0.0 : Val(text); };
    const double x1 = excludedId(excluded1);
    const double x2 = excludedId(excluded2);

    RepList out{{kNone}, {QStringLiteral("0")}};
    for (const Employee& e : source.employees()) {
        const QString id = e.Emp_ID.value_or(QString()).trimmed();
        const double idNumber = Val(id);
        // An employee whose id reads as the same number as an exclusion is skipped; a blank
        // exclusion makes that number 0.
        if (idNumber == x1 || idNumber == x2)
            continue;
        // A termination date that did not convert to a valid date does not count as terminated.
        if (e.TermDate && e.TermDate->isValid())
            continue;
        QString name;
        if (e.FName)
            name = e.FName->trimmed();
        if (e.MName)
            name += QLatin1Char(' ') + e.MName->trimmed();
        if (e.LName)
            name += QLatin1Char(' ') + e.LName->trimmed();
        if (name.trimmed().isEmpty())
            continue;
        out.names << name;
        out.ids << id;
    }
    return out;
}

} // namespace deals
