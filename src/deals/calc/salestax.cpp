/*
 * Works out the sales tax of a deal from the tax table. First taxLocation decides where the buyer
 * is taxed: the stored location of a customer whose id is a positive whole number the source
 * knows, otherwise the company's state and county. matches then picks the lines for that state
 * whose county is blank or equal to the location's county. RetailTax adds each matching line's
 * taxes on the deal amounts, PaymentTax applies the summed sell rates to the payments, and CalcTax
 * reads the deal boxes and writes the result into the Buy or Lease taxes box. With no source the
 * tax is zero and MissingTaxMessage returns empty.
 */
#include "deals/calc/salestax.h"

#include "deals/calc/finance.h"
#include "deals/calc/steps.h"

#include <algorithm>
#include <cmath>

namespace deals {
namespace {

using lm::Val;

lm::Currency currency(double x) { return lm::Currency::fromDouble(x); }

// The state must match exactly. A line with no county, or one that is blank after trimming, serves
// every county of that state.
bool matches(const TaxLine& line, const TaxLocation& where)
{
    if (line.State != where.state)
        return false;
    const QString county = line.County ? line.County->trimmed() : QString();
    return county.isEmpty() || county == where.county;
}

} // namespace

TaxLocation taxLocation(const QString& customerId, const TaxContext& ctx)
{
    TaxLocation where{ctx.company.state.trimmed(), ctx.company.county.trimmed()};
    if (ctx.source && lm::IsNumeric(customerId)) {
        const double id = lm::CDbl(customerId);
        // The id must be positive, whole and within int range before the cast, so "0", "12.5" or
        // an overflowing number keep the company's location. An id the source does not find keeps
        // it as well.
        if (id > 0 && id == std::floor(id) && id <= 2147483647.0) {
            if (const auto found = ctx.source->customerLocation(static_cast<int>(id)))
                where = {found->state.trimmed(), found->county.trimmed()};
        }
    }
    return where;
}

QString MissingTaxMessage(const QString& customerId, const TaxContext& ctx)
{
    if (!ctx.source)
        return {};
    const TaxLocation where = taxLocation(customerId, ctx);
    const QVector<TaxLine> lines = ctx.source->taxLines();
    if (std::any_of(lines.begin(), lines.end(), [&](const TaxLine& line) { return matches(line, where); }))
        return {};
    // A buyer on file is taxed where the buyer lives, the company's state or not.
    if (where.state.isEmpty() && !ctx.company.state.trimmed().isEmpty())
        return QStringLiteral("No sales tax was calculated: the buyer has no state! Enter the buyer's state in the "
                              "customer editor.");
    // Reached only when the company has no state either.
    if (where.state.isEmpty())
        return QStringLiteral("No sales tax was calculated: neither the buyer nor the company has a state! Enter the "
                              "company's state in System Data (Company) or the buyer's in the customer editor.");
    // Names the state alone when the location has no county.
    const QString place = where.county.isEmpty() ? where.state : where.state + QStringLiteral(", county ") + where.county;
    return QStringLiteral("No sales tax was calculated: there is no tax rate for ") + place
         + QStringLiteral("! Enter the rates on the Taxes tab of the Preferences screen (Utilities menu).");
}

lm::Currency RetailTax(const QString& customerId, const TaxableAmounts& a, const TaxContext& ctx)
{
    lm::Currency total;
    if (!ctx.source)
        return total;
    const TaxLocation where = taxLocation(customerId, ctx);
    for (const TaxLine& line : ctx.source->taxLines()) {
        if (!matches(line, where))
            continue;
        // With Allow set, the trade allowance comes off the price first. For example, price 20000
        // with allowance 5000 at SellRate 6 gives 900.
        const double base = line.Allow ? a.sellingPrice - a.allowance : a.sellingPrice;
        total += currency(base * line.SellRate / 100.0);
        const std::pair<double, double> components[] = {
            {a.premiums, line.LahRate},  {a.warranty, line.WarrRate}, {a.docFees, line.AdminRate},
            {a.titleFees, line.TitleRate}, {a.ucc, line.UCCRate},     {a.vsi, line.VSIRate},
            {a.otherFin1, line.OtherRate}, {a.otherFin2, line.Rate1}, {a.gap, line.GapRate},
        };
        // Each amount is taxed only under a positive rate. Life and A&H premiums share LahRate.
        for (const auto& [amount, rate] : components)
            if (rate > 0)
                total += currency(amount * rate / 100.0);
        if (line.FlatRate > 0)
            total += currency(line.FlatRate);
        if (line.Rate2 > 0) {
            double local = base * line.Rate2 / 100.0;
            // The local tax is capped only when a cap above 0 is set. For example, base 20000 at
            // Rate2 1 gives 200, and Text1 50 cuts that to 50.
            if (line.Text1 > 0 && local > line.Text1)
                local = line.Text1;
            total += currency(local);
        }
        // The running total is brought back to cents after every matching line.
        total = total.roundedToCents();
    }
    return total;
}

QString PaymentTax(const QString& customerId, double payment, int term, const TaxContext& ctx)
{
    lm::Currency rate;
    if (ctx.source) {
        const TaxLocation where = taxLocation(customerId, ctx);
        for (const TaxLine& line : ctx.source->taxLines())
            if (matches(line, where))
                rate += currency(line.SellRate / 100.0);
    }
    // For example, a payment of 300 at a summed rate of 0.06 over 36 payments gives 648.00.
    return lm::Format(payment * rate.toDouble() * term, steps::kMoney6);
}

void CalcTax(int index, DealFinanceBoxes& b, const QString& customerId, const TaxContext& ctx)
{
    const auto retailTax = [&] {
        TaxableAmounts a;
        a.sellingPrice = Val(b.txtFI_Sell);
        a.allowance = Val(b.txtFI_Allow);
        a.premiums = Val(b.txtFI_LifePrem) + Val(b.txtFI_AHPrem);
        a.warranty = Val(b.txtFI_Warranty);
        a.docFees = Val(b.txtAdmin);
        a.titleFees = Val(b.txtTitle);
        a.ucc = Val(b.txtUCC);
        a.vsi = Val(b.txtVSI[0]);
        a.otherFin1 = Val(b.txtOth1);
        a.otherFin2 = Val(b.txtOth2);
        a.gap = Val(b.txtFGapS);
        // Shown beside the page's other amounts, in cents like them.
        return lm::Format(RetailTax(customerId, a, ctx).toDouble(), steps::kMoney6);
    };
    // With chkTaxPmt set, the Lease page is taxed on its payments; without it, on the retail
    // amounts like the Buy page.
    if (index == 0)
        b.txtTaxFin[0] = retailTax();
    else if (b.chkTaxPmt)
        b.txtTaxFin[1] = PaymentTax(customerId, Val(b.txtLPament), lm::CInt(Val(b.txtLTerm)), ctx);
    else
        b.txtTaxFin[1] = retailTax();
}

} // namespace deals
