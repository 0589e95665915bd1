#include <gtest/gtest.h>

#include "deals_support.h"
#include "deals/calc/annuity.h"
#include "deals/calc/finance.h"
#include "platform/basic.h"

using namespace deals;

namespace {

class FixedPickUps : public PickUpSource {
public:
    double total = 0;
    QString askedFor;
    double totalDue(const QString& dealNumber) const override
    {
        const_cast<FixedPickUps*>(this)->askedFor = dealNumber;
        return total;
    }
};

// A 10,000.00 deal at 12 % over 36 monthly payments, first payment in 30 days.
class FinancePayment : public testing::Test {
protected:
    void SetUp() override
    {
        b.txtFI_Sell = "10000";
        b.txtFI_APR = "12";
        b.txtFI_Term = "36";
        b.cboFreq = "Monthly";
        b.cboDaysTil = "30";
        b.txtBuyRate = "12";
        b.txtResvPct = "0";
        b.labStatus = "Pending";
        b.labDealNum = "41";
        ctx.pickUps = &pickUps;
        ctx.insurance.rates = &rates;
        ctx.insurance.dealerState = "TX";
        ctx.broker = "7";
        for (int term : {36, 37}) {
            rates.row("7", term).rates.SL[1] = 1.5f;
            rates.row("7", term).rates.AH[1] = 3.0f;
        }
    }
    void run() { GetPayment(b, fv, ctx); }

    DealFinanceBoxes b;
    lmbas::FinanceValues fv;
    DealFinanceContext ctx;
    FixedPickUps pickUps;
    TableRates rates;
};

double pmt(double rate, double n, double pv, double fv = 0, int timing = 0)
{
    return *PMT(rate, n, pv, fv, timing);
}

} // namespace

TEST_F(FinancePayment, WorksOutTheLoanAndTheSharedValues)
{
    b.txtPO1 = "1500";
    b.txtFI_Allow = "2000";
    b.labTotDown = "1000";
    b.txtAdmin = "150";
    b.txtTaxFin[0] = "350";
    b.txtPmt1 = "02/15/2024";
    run();
    // 10000 + 1500 + 150 + 350 - (2000 + 1000)
    EXPECT_DOUBLE_EQ(fv.CalcAmtFin, 9000);
    EXPECT_EQ(b.txtAmtFin, "9000.00");
    EXPECT_EQ(fv.PmtsPerYear, 12);
    EXPECT_DOUBLE_EQ(fv.CalcPeriodRate, 0.01);
    EXPECT_DOUBLE_EQ(fv.CalcTerm, 36);
    EXPECT_DOUBLE_EQ(fv.CalcBuyRate, 12);
    EXPECT_DOUBLE_EQ(fv.CalcPayment, pmt(0.01, 36, -9000));
    EXPECT_EQ(b.txtFI_MonthlyPayment, "298.93");
    EXPECT_EQ(b.lab174, lm::Format(36 * 298.93 - 9000, "######0.00"));
    EXPECT_EQ(b.txtLastPmt, "01/15/2027");
    EXPECT_EQ(b.labFin, "0.00");
    // The rate of the rounded payment, written as plain number text of 10 characters.
    EXPECT_TRUE(b.txtAddOn.startsWith(" 12.000")) << b.txtAddOn.toStdString();
    EXPECT_EQ(b.txtAddOn.size(), 10);
}

TEST_F(FinancePayment, OddDaysInterest)
{
    struct Case {
        const char* days;
        const char* balloon;
        double interest;
    };
    const Case cases[] = {
        {"30", "", 0},                              // one period bears no extra interest
        {"25", "", 0},
        {"45", "", 15 * 0.12 / 365 * 10000},         // the days beyond the period
        {"30", "3000", 30 * 0.12 / 365 * 10000},     // with a balloon every day counts
    };
    for (const Case& c : cases) {
        b.cboDaysTil = c.days;
        b.txtBalloon = c.balloon;
        run();
        SCOPED_TRACE(c.days);
        EXPECT_NEAR(fv.CalcOddDaysInt, c.interest, 1e-9);
        const double balloon = lm::Val(c.balloon);
        EXPECT_NEAR(fv.CalcPayment, pmt(0.01, 36, -(10000 + c.interest), balloon, balloon > 0 ? 1 : 0), 1e-9);
    }
}

TEST_F(FinancePayment, WeeklyPeriodIsSevenDays)
{
    b.cboFreq = "Weekly";
    b.txtFI_Term = "156";
    b.cboDaysTil = "10";
    run();
    EXPECT_EQ(fv.PmtsPerYear, 52);
    EXPECT_NEAR(fv.CalcOddDaysInt, 3 * 0.12 / 365 * 10000, 1e-9);
    // The add-on rate is annualised by 12 whatever the frequency.
    EXPECT_NEAR(lm::Val(b.txtAddOn), 0.12 / 52 * 1200, 0.01);
}

TEST_F(FinancePayment, ZeroRateAndBlankBoxes)
{
    b.txtFI_APR = "0";
    b.txtFI_Term = "60";
    run();
    EXPECT_EQ(b.txtFI_MonthlyPayment, lm::Format(10000.0 / 60, "#####0.00"));
    EXPECT_EQ(b.lab174, "0.00");

    // A blank APR blanks the payment box, then the zero-rate payment is written.
    b.txtFI_APR = "";
    b.txtFI_MonthlyPayment = "999.00";
    run();
    EXPECT_EQ(b.txtFI_MonthlyPayment, "166.67");

    // A blank term has no payment: the box stays blank and so does the finance charge.
    b.txtFI_APR = "12";
    b.txtFI_Term = "";
    b.txtFI_MonthlyPayment = "350.00";
    run();
    EXPECT_EQ(b.txtFI_MonthlyPayment, "");
    EXPECT_EQ(fv.CalcPayment, 0);
    EXPECT_EQ(b.lab174, "");

    // A term typed as 0 writes "0.00" over the old payment.
    b.txtFI_Term = "0";
    b.txtFI_MonthlyPayment = "350.00";
    run();
    EXPECT_EQ(b.txtFI_MonthlyPayment, "0.00");
}

TEST_F(FinancePayment, NothingToFinance)
{
    b.txtFI_Sell = "0";
    b.txtFI_MonthlyPayment = "";
    b.txtAddOn = " 11.9";
    run();
    EXPECT_EQ(b.txtFI_MonthlyPayment, "0.00"); // not delivered
    EXPECT_EQ(b.txtAddOn, " 11.9");            // no payment, no new add-on rate

    b.labStatus = "Delivered";
    b.txtFI_MonthlyPayment = "";
    run();
    EXPECT_EQ(b.txtFI_MonthlyPayment, "");
}

TEST_F(FinancePayment, PickUpsReduceTheAmountFinanced)
{
    pickUps.total = 500;
    b.SSDBOptSet1 = 0; // "P-Note": a side note, not part of the financing
    run();
    EXPECT_DOUBLE_EQ(fv.CalcAmtFin, 10000);
    b.SSDBOptSet1 = 1;
    run();
    EXPECT_DOUBLE_EQ(fv.CalcAmtFin, 9500);
    EXPECT_EQ(pickUps.askedFor, "41");
}

TEST_F(FinancePayment, FinanceReserve)
{
    b.txtResvPct = "25";
    run();
    EXPECT_EQ(b.labFin, "0.00"); // buy rate equals the APR

    b.txtBuyRate = "9";
    run();
    const double spread = lm::Val(lm::Format(36 * pmt(0.01, 36, -10000) - 36 * pmt(0.0075, 36, -10000),
                                             "######0.00"));
    EXPECT_EQ(b.labFin, lm::Format(0.25 * spread, "######0.00"));

    b.chkFlat = true;
    b.txtResvPct = "250";
    run();
    EXPECT_DOUBLE_EQ(lm::Val(b.labFin), 250);
}

TEST_F(FinancePayment, PremiumsAreFinancedAfterTheOddDays)
{
    b.cboINS = {"SINGLE DECREASING", "NONE"};
    b.cboDaysTil = "45";
    b.txtFI_AHPrem = "12.00";
    run();
    EXPECT_EQ(b.txtFI_AHPrem, "0.00"); // no coverage, priced as nothing
    const double life = lm::Val(b.txtFI_LifePrem);
    EXPECT_GT(life, 100);
    EXPECT_DOUBLE_EQ(fv.CalcAmtFin, 10000 + life);
    EXPECT_NEAR(fv.CalcOddDaysInt, 15 * 0.12 / 365 * 10000, 1e-9);

    // The payment calculator charges the odd days on the premiums as well.
    QuoteBoxes q;
    q.txtFI_Sell = "10000";
    q.txtFI_APR = "12";
    q.txtFI_Term = "36";
    q.cboDaysTil = "45";
    q.cboINS = {"SINGLE DECREASING", "NONE"};
    QuoteContext qctx{"3", 365, "7", ctx.insurance};
    lmbas::FinanceValues qfv;
    GetPayment(q, qfv, qctx);
    EXPECT_EQ(q.labID, "3");
    EXPECT_EQ(q.cboFreq, "Monthly");
    EXPECT_EQ(q.txtFI_LifePrem, b.txtFI_LifePrem);
    EXPECT_NEAR(qfv.CalcOddDaysInt, 15 * 0.12 / 365 * (10000 + life), 1e-9);
    EXPECT_EQ(q.txtFI_MonthlyPayment, lm::Format(qfv.CalcPayment, "#####0.00"));
    EXPECT_EQ(q.txtFinChrg, lm::Format(36 * lm::Val(q.txtFI_MonthlyPayment) - (10000 + life), "######0.00"));
}

TEST_F(FinancePayment, PaymentIsWrittenOnlyWhenItChanges)
{
    b.txtFI_Sell = "6000";
    b.txtFI_APR = "0";
    b.txtFI_Term = "60";
    b.txtFI_MonthlyPayment = "100"; // already the payment, in the user's own form
    run();
    EXPECT_EQ(b.txtFI_MonthlyPayment, "100");
    b.txtFI_MonthlyPayment = "101";
    run();
    EXPECT_EQ(b.txtFI_MonthlyPayment, "100.00");
}

TEST_F(FinancePayment, LeasePageAndMissingRowHandOver)
{
    b.labFin = "12.00";
    ctx.hasCurrentRow = false;
    b.Command1Enabled = {false, true};
    run();
    EXPECT_EQ(b.Command1Enabled, (std::array<bool, 2>{true, true}));
    EXPECT_EQ(b.labFin, "12.00");
    EXPECT_EQ(b.txtAmtFin, "");

    ctx.hasCurrentRow = true;
    ctx.financePage = 1;
    b.txtLTerm = "0";
    run();
    EXPECT_EQ(b.labFin, "0.00");  // reset before the lease takes over
    EXPECT_EQ(b.txtAmtFin, "");   // the Buy page is not priced
}

TEST_F(FinancePayment, AStepThatCannotReadItsBoxKeepsItsOldValue)
{
    run();
    const double amount = fv.CalcAmtFin;
    b.txtFI_Sell = "1E400"; // too large a number to read
    b.txtFI_Term = "48";
    run();
    EXPECT_DOUBLE_EQ(fv.CalcAmtFin, amount);
    // The steps after it still ran on the new term.
    EXPECT_DOUBLE_EQ(fv.CalcTerm, 48);
    EXPECT_EQ(b.txtFI_MonthlyPayment, lm::Format(pmt(0.01, 48, -amount), "#####0.00"));
}
