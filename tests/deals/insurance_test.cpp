#include <gtest/gtest.h>

#include "deals_support.h"
#include "deals/calc/insurance.h"
#include "platform/basic.h"

using namespace deals;

namespace {

// Broker "7": life 1.50 (gross) and disability 3.00 per $100 at 36 months, 1.60 and
// 3.20 at 37 months; MOB single decreasing 0.55 on the first row.
class Premiums : public testing::Test {
protected:
    void SetUp() override
    {
        for (int term : {1, 36, 37}) {
            auto& r = rates.row("7", term).rates;
            r.SL[1] = term == 37 ? 1.60f : 1.50f;
            r.AH[1] = term == 37 ? 3.20f : 3.00f;
        }
        rates.row("7", 1).rates.SL[5] = 0.55f;
        fv.CalcAmtFin = 10000.00;
        ctx.rates = &rates;
        ctx.dealerState = "TX";
    }

    struct Result {
        QString life, disability;
        double factor;
    };
    Result price(const QString& term, int extraDays, double factor, int wholeMonths,
                 const QString& life = "SINGLE DECREASING", const QString& disability = "SINGLE 14 DAY RETRO",
                 double apr = 12)
    {
        Result r{"x", "x", factor};
        InsurancePremiums("7", apr, term, extraDays, r.factor, wholeMonths, life, disability, r.life, r.disability, fv,
                     ctx);
        return r;
    }

    TableRates rates;
    lmbas::FinanceValues fv;
    InsuranceContext ctx;
};

} // namespace

TEST_F(Premiums, GrossMethodWorkedExample)
{
    const Result r = price("36", 0, 0, 1);
    EXPECT_EQ(r.life, "189.56");
    EXPECT_EQ(r.disability, "379.11");
}

TEST_F(Premiums, MonthlyBalanceMethodWorkedExample)
{
    ctx.mobMethod = true;
    const Result r = price("36", 0, 0, 1);
    EXPECT_EQ(r.life, "106.07");
    EXPECT_EQ(r.disability, "376.00");
}

TEST_F(Premiums, NoCoverageOrNoRowsGiveZero)
{
    Result r = price("36", 0, 0, 1, "NONE", "NONE");
    EXPECT_EQ(r.life, "0.00");
    EXPECT_EQ(r.disability, "0.00");
    r = price("48", 0, 0, 1); // the broker has no 48-month row
    EXPECT_EQ(r.life, "0.00");
    EXPECT_EQ(r.disability, "0.00");
    r = price("", 0, 0, 1); // no term
    EXPECT_EQ(r.life, "0.00");
    EXPECT_EQ(r.disability, "0.00");
}

TEST_F(Premiums, OlderLifeTextsReadTheDecreasingColumns)
{
    EXPECT_EQ(price("36", 0, 0, 1, "SINGLE LIFE").life, "189.56");
}

TEST_F(Premiums, ExtraDaysMoveTheRateTowardsTheNextTerm)
{
    // 15 extra days at 12 %: the factor comes back rounded to 6 decimals.
    const double factor = 15 * 12.0 / 365;
    const Result moved = price("36", 15, factor, 1);
    EXPECT_DOUBLE_EQ(moved.factor, 0.493151);
    const Result plain = price("36", 0, 0, 1);
    EXPECT_GT(lm::Val(moved.life), lm::Val(plain.life));
    EXPECT_GT(lm::Val(moved.disability), lm::Val(plain.disability));

    // At the last term of the table there is no next row: the rates move towards 0.
    const Result last = price("37", 15, factor, 1);
    rates.row("7", 38).rates.SL[1] = 1.60f;
    rates.row("7", 38).rates.AH[1] = 3.20f;
    const Result flat = price("37", 15, factor, 1);
    EXPECT_LT(lm::Val(last.life), lm::Val(flat.life));
    EXPECT_LT(lm::Val(last.disability), lm::Val(flat.disability));
}

TEST_F(Premiums, KentuckyMovesOnlyTheLifeRateForExtraDays)
{
    // Each premium is its rate times the same total of payments, so their ratio
    // shows the rates used: life moved to 0.015493 either way; disability moved to
    // 0.030986 elsewhere but kept at the 36-month 0.03 in Kentucky.
    const double factor = 15 * 12.0 / 365;
    const auto ratio = [](const Result& r) { return lm::Val(r.disability) / lm::Val(r.life); };
    EXPECT_NEAR(ratio(price("36", 15, factor, 1)), 0.030986 / 0.015493, 3e-4);
    ctx.dealerState = "KY";
    EXPECT_NEAR(ratio(price("36", 15, factor, 1)), 0.03 / 0.015493, 3e-4);
}

TEST_F(Premiums, MassachusettsAndMaineIgnoreThePremiumMethod)
{
    rates.row("7", 1).rates.SL[5] = 1.50f; // the same rate under both methods
    for (const char* state : {"MA", "ME"}) {
        ctx.dealerState = state;
        ctx.mobMethod = false;
        const Result gross = price("36", 0, 0, 1);
        ctx.mobMethod = true;
        const Result mob = price("36", 0, 0, 1);
        EXPECT_EQ(gross.life, mob.life) << state;
        EXPECT_EQ(gross.disability, mob.disability) << state;
        EXPECT_NE(gross.life, "189.56") << state; // the state rule did change it
    }
}

TEST(CalcIns, DaysUntilFirstPaymentSplitIntoMonthsAndExtraDays)
{
    TableRates rates;
    for (int term : {36, 37}) {
        rates.row("7", term).rates.SL[1] = 1.5f;
        rates.row("7", term).rates.AH[1] = term == 37 ? 3.2f : 3.0f;
    }
    InsuranceContext ctx{&rates, false, "TX"};
    lmbas::FinanceValues fv;
    fv.CalcAmtFin = 10000;

    PremiumBoxes boxes{"old", "old"};
    CalcIns("12", "36", "30", "7", "SINGLE DECREASING", "SINGLE 14 DAY RETRO", boxes, fv, ctx);
    EXPECT_EQ(boxes.txtFI_LifePrem, "189.56");
    EXPECT_EQ(boxes.txtFI_AHPrem, "379.11");

    // 45 days: one whole month and 15 extra days, priced as InsurancePremiums would.
    double factor = 15 * 12.0 / 365;
    QString life, disability;
    InsurancePremiums("7", 12, "36", 15, factor, 1, "SINGLE DECREASING", "SINGLE 14 DAY RETRO", life, disability, fv,
                 ctx);
    CalcIns("12", "36", "45", "7", "SINGLE DECREASING", "SINGLE 14 DAY RETRO", boxes, fv, ctx);
    EXPECT_EQ(boxes.txtFI_LifePrem, life);
    EXPECT_EQ(boxes.txtFI_AHPrem, disability);

    // An APR or a term below 1 leaves the premiums alone.
    boxes = {"5.00", "6.00"};
    CalcIns("0.5", "36", "30", "7", "SINGLE DECREASING", "NONE", boxes, fv, ctx);
    CalcIns("12", "", "30", "7", "SINGLE DECREASING", "NONE", boxes, fv, ctx);
    EXPECT_EQ(boxes.txtFI_LifePrem, "5.00");
    EXPECT_EQ(boxes.txtFI_AHPrem, "6.00");
}
