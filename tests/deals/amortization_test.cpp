/*
 * Checks CalcAmort against an in-memory schedule store. The fixture fills the AmortBoxes text
 * fields as the screen would, and run() passes them with the FinanceValues and context to
 * CalcAmort. It then returns the rows stored under the deal number parsed from txtDeal. The tests
 * check interest and due dates, the balloon line, the estimated balance, the boxes and
 * FinanceValues written back, and that each deal's rows are kept or dropped on their own.
 */
#include <gtest/gtest.h>

#include "deals_support.h"

#include "deals/calc/amortization.h"
#include "platform/basic.h"
#include "platform/errorkit.h"

#include <QMap>

using namespace deals;

namespace {

// Schedules kept per deal, as the table keeps them.
class TableSchedules : public AmortStore {
public:
    QMap<int, QVector<AmortRow>> byDeal;
    // Empty rows erase the deal's key, so a deal left without a schedule has no entry at all.
    void replaceSchedule(int dealId, const QVector<AmortRow>& rows) override
    {
        if (rows.isEmpty())
            byDeal.remove(dealId);
        else
            byDeal[dealId] = rows;
    }
};

class Schedule : public testing::Test {
protected:
    void SetUp() override
    {
        b.txtDeal = "77";
        b.txtA_AmtFin = "12000";
        b.txtA_APR = "12";
        b.txtA_Term = "12";
        b.txtPayment = "1066.19";
        b.txtDelDate = "04/01/2024";
        b.txtPmt1 = "05/01/2024"; // 30 days later
        b.txtFreq = "Monthly";
        b.txtBalloon = "0";
        ctx.store = &store;
        // A today before any due date means nothing is paid yet, so the estimated balance equals
        // the amount financed.
        ctx.today = QDate(2020, 1, 1);
    }
    const QVector<AmortRow>& run()
    {
        CalcAmort(b, fv, ctx);
        // operator[] inserts an empty vector when CalcAmort stored nothing, so a dropped schedule
        // reads as zero rows.
        return store.byDeal[static_cast<int>(lm::Val(b.txtDeal))];
    }
    static double principals(const QVector<AmortRow>& rows)
    {
        double sum = 0;
        for (const auto& r : rows)
            sum += r.Principal;
        return sum;
    }

    AmortBoxes b;
    lmbas::FinanceValues fv;
    AmortContext ctx;
    TableSchedules store;
};

} // namespace

TEST_F(Schedule, SimpleInterestOnTheActualDays)
{
    const auto& rows = run();
    ASSERT_EQ(rows.size(), 12);
    // Principal is 1066.19 − 118.36 = 947.83, and the balance is 12,000 − 947.83 = 11,052.17.
    EXPECT_DOUBLE_EQ(rows[0].Interest, 118.36); // 30 × 0.12 × 12,000 / 365
    EXPECT_DOUBLE_EQ(rows[0].Principal, 947.83);
    EXPECT_DOUBLE_EQ(*rows[0].Balance, 11052.17);
    EXPECT_DOUBLE_EQ(rows[0].TotPmts, 1066.19);
    EXPECT_EQ(rows[1].DueDate, QDate(2024, 6, 1));
    // The rounding residue lands on the last payment: principals add up exactly.
    EXPECT_NEAR(principals(rows), 12000.00, 1e-6);
    EXPECT_NEAR(*rows[11].Balance, 0, 1e-9);
    EXPECT_EQ(b.txtA_AmtFin, "12000.00");
    EXPECT_EQ(b.txtPayment, "1066.19");
    EXPECT_EQ(b.txtEstBal, "12000.00"); // nothing due yet
    EXPECT_EQ(fv.PmtsPerYear, 12);
    // The period rate is 12 % / 12 payments = 0.01.
    EXPECT_DOUBLE_EQ(fv.CalcPeriodRate, 0.01);
    EXPECT_DOUBLE_EQ(fv.CalcAmtFin, 12000);
    EXPECT_DOUBLE_EQ(fv.CalcTerm, 12);
    EXPECT_DOUBLE_EQ(fv.CalcPayment, 1066.19);
}

TEST_F(Schedule, DueDatesStepByTheCalendar)
{
    struct Case {
        const char* frequency;
        QDate first;
        int basis;
        std::vector<QDate> expected;
    };
    // Monthly from 31 January gives 29 February, then back to 31 March, so each date follows from
    // the first date and not from the one before it; semimonthly steps to the 16th, weekly and
    // biweekly add 7 and 14 days.
    const Case cases[] = {
        {"Monthly", {2024, 1, 31}, 365, {{2024, 1, 31}, {2024, 2, 29}, {2024, 3, 31}, {2024, 4, 30}}},
        {"Semimonthly", {2024, 1, 1}, 365, {{2024, 1, 1}, {2024, 1, 16}, {2024, 2, 1}, {2024, 2, 16}}},
        {"Weekly", {2024, 1, 1}, 360, {{2024, 1, 1}, {2024, 1, 8}, {2024, 1, 15}, {2024, 1, 22}}},
        {"Biweekly", {2024, 1, 1}, 360, {{2024, 1, 1}, {2024, 1, 15}, {2024, 1, 29}, {2024, 2, 12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        b.txtFreq = c.frequency;
        b.txtA_Term = "4";
        b.txtPayment = "3050";
        b.txtPmt1 = lm::Format(c.first, "mm/dd/yyyy");
        // Delivery 14 days before the first payment keeps the first period the same length for
        // every frequency.
        b.txtDelDate = lm::Format(c.first.addDays(-14), "mm/dd/yyyy");
        ctx.rateBasis = c.basis;
        const auto& rows = run();
        ASSERT_EQ(rows.size(), 4);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(rows[k].DueDate, c.expected[k]) << k;
        // Interest follows the actual days between due dates.
        EXPECT_DOUBLE_EQ(rows[1].Interest,
                         std::floor(100 * (c.expected[0].daysTo(c.expected[1]) * 0.12 * *rows[0].Balance / c.basis
                                           + 0.005)) / 100);
    }
}

TEST_F(Schedule, BalloonLineAfterTheLastPayment)
{
    b.txtA_AmtFin = "20000";
    b.txtA_Term = "36";
    b.txtPayment = "547.18";
    b.txtBalloon = "5000";
    const auto& rows = run();
    // There are 36 payments plus a separate balloon row with no balance of its own.
    ASSERT_EQ(rows.size(), 37);
    const AmortRow& last = rows[35];
    const AmortRow& balloon = rows[36];
    EXPECT_EQ(balloon.PmtNo, 37);
    EXPECT_DOUBLE_EQ(balloon.Principal, 5000);
    EXPECT_DOUBLE_EQ(balloon.Interest, 0);
    EXPECT_FALSE(balloon.Balance);
    EXPECT_EQ(balloon.DueDate, QDate(2027, 5, 1)); // one period after payment 36 (04/01/2027)
    EXPECT_DOUBLE_EQ(*last.Balance, 5000);
    EXPECT_DOUBLE_EQ(balloon.TotPmts, last.TotPmts + 5000);
    EXPECT_NEAR(principals(rows), 20000, 1e-6);
    EXPECT_EQ(b.txtBalloon, "5000.00");
}

TEST_F(Schedule, EstimatedBalanceAfterTheLastPaymentDue)
{
    // On 15 July three payments have fallen due, so the third row's balance is the estimate.
    ctx.today = QDate(2024, 7, 15); // payments of May, June and July are due
    const auto& rows = run();
    EXPECT_EQ(b.txtEstBal, lm::Format(*rows[2].Balance, "#######.00"));
}

TEST_F(Schedule, EachDealKeepsItsOwnRows)
{
    run();
    b.txtDeal = "78";
    b.txtA_Term = "6";
    run();
    EXPECT_EQ(store.byDeal[77].size(), 12);
    EXPECT_EQ(store.byDeal[78].size(), 6);
    EXPECT_EQ(store.byDeal[78][0].Deal_ID, 78);

    // A payment below 1 leaves that deal without a schedule, and only that deal.
    b.txtPayment = "0.50";
    run();
    EXPECT_FALSE(store.byDeal.contains(78) && !store.byDeal[78].isEmpty());
    EXPECT_EQ(store.byDeal[77].size(), 12);
}

TEST_F(Schedule, AHugeTermIsRefusedAndKeepsTheStoredSchedule)
{
    run();
    b.txtA_Term = "100000000";
    try {
        run();
        FAIL() << "a term no Integer field can hold was accepted";
    } catch (const lm::RuntimeError& e) {
        // The huge term is refused with error number 6 while deal 77's twelve stored rows stay in
        // place.
        EXPECT_EQ(e.number(), 6);
    }
    EXPECT_EQ(store.byDeal[77].size(), 12);
}
