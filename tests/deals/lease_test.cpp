/*
 * Runs GetPayment over a fixture's text boxes, finance values and context, then checks the boxes,
 * labels and figures it writes back. Each test changes some inputs, calls run() one or more times
 * on the same objects and reads the results, so a later run starts from whatever the earlier run
 * left in the boxes.
 */
#include <gtest/gtest.h>

#include "deals_support.h"

#include "deals/calc/annuity.h"
#include "deals/calc/finance.h"
#include "platform/basic.h"

using namespace deals;

namespace {

// A 20,000.00 lease over 36 months with a 60 % residual of a 20,000 MSRP.
class LeasePayment : public testing::Test {
protected:
    void SetUp() override
    {
        b.txtGCap = "20000";
        b.txtMSRP = "20000";
        b.txtResPct = "60";
        b.txtLTerm = "36";
        b.txtMFact = "0.00125";
        ctx.financePage = 1;
    }
    void run() { GetPayment(b, fv, ctx); }

    DealFinanceBoxes b;
    lmbas::FinanceValues fv;
    DealFinanceContext ctx;
};

} // namespace

TEST_F(LeasePayment, MoneyFactorMethod)
{
    run();
    // The residual is 60 % of 20,000, which is 12,000. Depreciation is (20,000 − 12,000) / 36 =
    // 222.22 and rent is (20,000 + 12,000) × 0.00125 = 40.00.
    EXPECT_EQ(b.txtLEV, "12000.00");
    // Depreciation 222.22 plus rent charge 40.00.
    EXPECT_EQ(b.txtLPament, "262.22");
    EXPECT_DOUBLE_EQ(fv.CalcPayment, 262.22);
    EXPECT_DOUBLE_EQ(fv.CalcTerm, 36);
    EXPECT_EQ(b.labCap, "** Net Cap Cost Is Equal To 100% Of MSRP.");
    EXPECT_EQ(b.labDOD, "262.22");
}

TEST_F(LeasePayment, ChartRateIsAnAnnuityInAdvance)
{
    b.chkFMCC = true;
    b.txtMFact = "3";
    run();
    // With the chart-rate box ticked, the 3 is an annual percent: 3 / 1200 gives 0.0025 a month.
    // The last PMT argument, 1, puts each payment at the start of its period.
    EXPECT_EQ(b.txtLPament, lm::Format(*PMT(0.0025, 36, -20000, 12000, 1), "#####0.00"));
}

TEST_F(LeasePayment, TradeDownAndDepositReduceTheCapCost)
{
    b.txtLAllow = "3000";
    b.txtPO1 = "1000";
    b.txtDown = "1000";
    b.txtSecDep = "500";
    b.txtLAdmin = "150";
    run();
    EXPECT_EQ(b.labLNetTrd, "2000.00");
    EXPECT_EQ(b.labCapRed, "2500.00");
    EXPECT_EQ(b.labNetCap, "17650.00"); // 20000 + 150 - 2500
    // Due on delivery is the 1,000 down plus the first payment.
    EXPECT_EQ(b.labDOD, lm::Format(1000 + lm::Val(b.txtLPament), "######0.00"));
}

TEST_F(LeasePayment, ResidualFromPercentageOrTypedValue)
{
    b.txtMSRP = "20000";
    b.txtHard = "1000";
    b.txtResPct = "50";
    run();
    // (20,000 MSRP + 1,000 hard adds) × 50 % = 10,500.
    EXPECT_EQ(b.txtLEV, "10500.00");

    b.txtXMiles = "1000";
    b.txtXMiChg = "0.15";
    run();
    // 1,000 excess miles at 0.15 take 150 off, giving 10,350.
    EXPECT_DOUBLE_EQ(lm::Val(b.txtLEV), 10350);

    // While the value box has the focus the percentage follows the typed value,
    // which stays as typed (typing also empties the charge per mile).
    ctx.residualMode = 1;
    b.txtLEV = "11550";
    b.txtXMiChg = "";
    run();
    EXPECT_EQ(b.txtLEV, "11550");
    // 11,550 / 21,000 = 55 %.
    EXPECT_DOUBLE_EQ(lm::Val(b.txtResPct), 55);

    // No residual base: the box keeps its text.
    ctx.residualMode = 0;
    b.txtMSRP = "";
    b.txtHard = "";
    run();
    EXPECT_EQ(b.txtLEV, "11550");
}

TEST_F(LeasePayment, TaxesInOrOutOfTheCapCost)
{
    b.txtTaxFin[1] = "720";
    run();
    EXPECT_EQ(b.labNetCap, "20720.00");
    const double withTaxes = lm::Val(b.txtLPament);

    b.chkTaxExclude = true;
    run();
    EXPECT_EQ(b.labNetCap, "20000.00");
    EXPECT_EQ(b.txtLPament, "282.22"); // 262.22 + 720 / 36
    EXPECT_NE(withTaxes, 282.22);
}

TEST_F(LeasePayment, BuyRateReserveFromTheSavedDeal)
{
    ctx.savedBuyRate = 3; // money factor 0.00125, the same as the lease's
    ctx.savedReservePct = 10;
    run();
    EXPECT_DOUBLE_EQ(fv.CalcBuyRate, 0.00125);
    // A saved buy rate of 3 is 3 / 2400 = 0.00125, the same as the lease's money factor, so there
    // is no reserve.
    EXPECT_EQ(b.labFin, "0.00");

    b.txtMFact = "0.0015"; // rent 48.00 instead of 40.00
    run();
    EXPECT_EQ(b.txtLPament, "270.22");
    // The reserve is 10 % of the extra 8.00 a month over 36 payments: 0.10 × 288 = 28.80.
    EXPECT_EQ(b.labFin, lm::Format(0.10 * (36 * 270.22 - 36 * 262.22), "######0.00"));

    b.chkFlat = true;
    ctx.savedReservePct = 300;
    run();
    // With the flat box ticked, the saved percentage is taken as the reserve amount itself.
    EXPECT_DOUBLE_EQ(lm::Val(b.labFin), 300);
}

TEST_F(LeasePayment, TermBelowOneStopsBeforeThePayment)
{
    b.txtLPament = "199.00";
    b.labFin = "55.00";
    b.txtLTerm = "0";
    fv.CalcPayment = 7;
    run();
    EXPECT_EQ(b.txtLPament, "199.00");
    // The payment step is skipped, yet the reserve label is still set to 0.00.
    EXPECT_EQ(b.labFin, "0.00");
    EXPECT_EQ(fv.CalcPayment, 7);
    EXPECT_EQ(b.txtLEV, "12000.00"); // the steps before the term still ran
}
