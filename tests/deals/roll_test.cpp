/*
 * Tests the payment-roll calculations on a plain RollScreen record with no widgets. Init_Grid
 * fills the grid from the opener's texts and the finance values. Each type() sets the wanted
 * payment, and Roll_Fin recomputes every row's column 2, the figure after the roll, and column 3,
 * the change. Roll_Choice hands a chosen row's new figure back.
 */
#include <gtest/gtest.h>

#include "deals_support.h"

#include "deals/calc/annuity.h"
#include "deals/calc/roll.h"
#include "platform/basic.h"

#include <cmath>

using namespace deals;

namespace {

// The roll opened on 10,000.00 financed at 12 % over 36 monthly payments of 332.14.
class PaymentRoll : public testing::Test {
protected:
    void SetUp() override
    {
        fv.PmtsPerYear = 12;
        fv.CalcAmtFin = 10000;
        // 10,000 at 1 % a month over 36 gives the 332.14 payment the opener shows.
        fv.CalcPeriodRate = 0.01;
        fv.CalcTerm = 36;
        fv.CalcOddDaysInt = 0;
        opener = {"12000.00", "12", "36", "2000.00", "0.00", "", "332.14", "30"};
        // The 365 is the year length behind the balloon row's odd-days interest.
        Init_Grid(roll, opener, fv, 365);
    }
    void type(const char* payment)
    {
        roll.txtNew = payment;
        Roll_Fin(roll, fv);
    }
    QString after(RollRow row) const { return roll.grdRoll[row][2]; }
    double diff(RollRow row) const { return lm::Val(roll.grdRoll[row][3]); }

    lmbas::FinanceValues fv;
    RollOpener opener;
    RollScreen roll;
};

} // namespace

TEST_F(PaymentRoll, OpensWithTheCurrentValues)
{
    EXPECT_EQ(roll.labOld, "332.14");
    EXPECT_EQ(roll.grdRoll[RollSellingPrice][0], "Selling Price");
    EXPECT_EQ(roll.grdRoll[RollCOD][0], "C.O.D.");
    EXPECT_EQ(roll.grdRoll[RollAPR][1], "12");
    // The term row shows ? until a payment is typed, and OK stays off until then.
    EXPECT_EQ(roll.grdRoll[RollTerm][2], "?");
    EXPECT_FALSE(roll.cmdOkEnabled);
}

TEST_F(PaymentRoll, TheOldPaymentChangesNothing)
{
    type("332.14");
    for (int row = 0; row < RollRows; ++row) {
        EXPECT_EQ(roll.grdRoll[row][2], roll.grdRoll[row][1]) << row;
        EXPECT_EQ(diff(RollRow(row)), 0) << row;
    }
    EXPECT_EQ(roll.grdRoll[RollTerm][3], "0");
    EXPECT_TRUE(roll.cmdOkEnabled);
}

TEST_F(PaymentRoll, LowerPaymentMovesPriceAndCreditsByTheSameAmount)
{
    type("300");
    // The amount that 300 a month repays at 1 % over 36, rounded half-up to cents.
    const double carried = std::floor(100 * (*PV(0.01, 36, -300) + 0.005)) / 100;
    // The price falls by 10,000 − carried from the opener's 12,000, while allowance and C.O.D.
    // rise by the same amount.
    EXPECT_EQ(after(RollSellingPrice), lm::Format(12000 + carried - 10000, "######0.00"));
    EXPECT_NEAR(diff(RollSellingPrice), carried - 10000, 1e-9);
    EXPECT_NEAR(diff(RollAllowance), 10000 - carried, 1e-9);
    EXPECT_NEAR(diff(RollCOD), 10000 - carried, 1e-9);
    // The same payment at a lower rate, or over more payments.
    EXPECT_EQ(after(RollAPR), lm::Format(std::floor(100 * (*RATE(36, -300, 10000, 0, 0, 0.001) * 1200 + 0.005)) / 100,
                                         "##0.00"));
    EXPECT_LT(lm::Val(after(RollAPR)), 12);
    // −ln(1 − 10,000 × 0.01 / 300) / ln 1.01 ≈ 40.75.
    EXPECT_EQ(after(RollTerm), "41"); // 40.75 payments need 41
}

TEST_F(PaymentRoll, BalloonRowChargesEveryDayUntilTheFirstPayment)
{
    type("300");
    // 30 days × 12 % / 365 × 10,000 ≈ 98.63 is added to the principal. The balloon is what remains
    // after 36 payments of 300, each made at the start of its period.
    const double odd = 30 * 0.12 / 365 * 10000;
    EXPECT_EQ(after(RollBalloon), lm::Format(*FV(0.01, 36, 300, -(odd + 10000), 1), "######0.00"));
}

TEST_F(PaymentRoll, NoAnswerKeepsTheCurrentValues)
{
    type("0"); // nothing is ever repaid: no rate, no term
    EXPECT_EQ(after(RollAPR), "12.00");
    EXPECT_EQ(after(RollTerm), "36");
    type("NOT A NUMBER"); // counts as a new payment of 0
    EXPECT_EQ(after(RollAPR), "12.00");
}

TEST_F(PaymentRoll, OkHandsTheChosenValueBack)
{
    type("300");
    EXPECT_EQ(Roll_Choice(roll, RollAPR), after(RollAPR));
    // Rows outside 0 to RollRows − 1 give no value.
    EXPECT_FALSE(Roll_Choice(roll, -1));
    EXPECT_FALSE(Roll_Choice(roll, RollRows));
}
