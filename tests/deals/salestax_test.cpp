#include <gtest/gtest.h>

#include "deals_support.h"

#include "deals/calc/finance.h"
#include "deals/calc/salestax.h"
#include "platform/basic.h"

using namespace deals;

namespace {

class TableTaxes : public TaxSource {
public:
    QVector<TaxLine> lines;
    QMap<int, TaxLocation> customers;
    QVector<TaxLine> taxLines() const override { return lines; }
    std::optional<TaxLocation> customerLocation(int custId) const override
    {
        if (!customers.contains(custId))
            return std::nullopt;
        return customers.value(custId);
    }
};

TaxLine line(const char* state, std::optional<QString> county, double sellRate)
{
    TaxLine l;
    l.State = state;
    l.County = county;
    l.SellRate = sellRate;
    return l;
}

class SalesTax : public testing::Test {
protected:
    void SetUp() override
    {
        taxes.lines = {line("OH", std::nullopt, 5.5), line("OH", QString("FRANKLIN"), 1.25),
                       line("KY", QString(""), 6)};
        taxes.customers[12] = {" OH ", " FRANKLIN "};
        taxes.customers[13] = {"OH", "DELAWARE"};
        ctx.source = &taxes;
        ctx.company = {"KY", "FAYETTE"};
        price.sellingPrice = 20000;
    }

    TableTaxes taxes;
    TaxContext ctx;
    TaxableAmounts price;
};

} // namespace

TEST_F(SalesTax, StateAndCountyLinesAddUp)
{
    EXPECT_DOUBLE_EQ(RetailTax("12", price, ctx).toDouble(), 20000 * 0.0675); // state-wide and county line
    EXPECT_DOUBLE_EQ(RetailTax("13", price, ctx).toDouble(), 20000 * 0.055);  // elsewhere in the state
    // No buyer, or one that is not found: the dealer's location.
    for (const char* id : {"", "0", "99", "ABC"})
        EXPECT_DOUBLE_EQ(RetailTax(id, price, ctx).toDouble(), 20000 * 0.06) << id;
    ctx.company = {"TX", ""};
    EXPECT_DOUBLE_EQ(RetailTax("", price, ctx).toDouble(), 0); // no line for the location
}

TEST_F(SalesTax, ComponentsFlatAndLocalTax)
{
    TaxLine l = line("TX", std::nullopt, 5);
    l.Allow = true;
    l.WarrRate = 2;
    l.FlatRate = 25;
    l.Rate2 = 1;
    l.Text1 = 100;
    taxes.lines = {l, l};
    ctx.company = {"TX", "TRAVIS"};
    price.allowance = 5000;
    price.warranty = 1000;
    price.docFees = 400; // no rate on doc fees: adds nothing
    // Per line: 15,000 × 5 % + 1,000 × 2 % + flat 25 + local 1 % of 15,000 capped at 100.
    EXPECT_DOUBLE_EQ(RetailTax("", price, ctx).toDouble(), 2 * (750 + 20 + 25 + 100));

    // A cap of 0 means no cap.
    taxes.lines[1].Text1 = 0;
    EXPECT_DOUBLE_EQ(RetailTax("", price, ctx).toDouble(), (750 + 20 + 25 + 100) + (750 + 20 + 25 + 150));
}

TEST_F(SalesTax, TotalIsRoundedToCents)
{
    taxes.lines = {line("KY", std::nullopt, 6.125)};
    price.sellingPrice = 9999.99; // 612.4993875
    EXPECT_DOUBLE_EQ(RetailTax("", price, ctx).toDouble(), 612.50);
}

TEST_F(SalesTax, LeaseTaxedOnItsPayments)
{
    taxes.lines = {line("KY", std::nullopt, 6)};
    EXPECT_EQ(PaymentTax("", 300.00, 36, ctx), "648.00");
}

TEST_F(SalesTax, CalculateTaxFillsThePageTaxesBox)
{
    DealFinanceBoxes b;
    b.txtFI_Sell = "20000";
    b.txtLPament = "300";
    b.txtLTerm = "36";
    CalcTax(0, b, "", ctx);
    EXPECT_EQ(b.txtTaxFin[0], "1200.00"); // in cents, as the page's other amounts
    EXPECT_EQ(b.txtTaxFin[1], "");
    b.txtFI_Sell = "29288.33"; // 6 % of it is 1757.2998: the tax rounds to the cent
    CalcTax(0, b, "", ctx);
    EXPECT_EQ(b.txtTaxFin[0], "1757.30");

    // The lease page taxes the payments only when asked to; otherwise the retail amounts.
    b.chkTaxPmt = true;
    CalcTax(1, b, "", ctx);
    EXPECT_EQ(b.txtTaxFin[1], "648.00");
    b.chkTaxPmt = false;
    CalcTax(1, b, "", ctx);
    EXPECT_EQ(b.txtTaxFin[1], "1757.30");
}
