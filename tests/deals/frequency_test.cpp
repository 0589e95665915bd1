/*
 * Tests the payment-frequency helpers and the small box helpers for dates, warranty price, down
 * payment, trade and term caption. Each test calls free functions with literal inputs and checks
 * the text or dates they return, with no shared fixture or state.
 */
#include <gtest/gtest.h>

#include "deals_support.h"

#include "deals/calc/frequency.h"
#include "platform/basic.h"

using namespace deals;

TEST(Frequency, ChoosingAFrequencyConvertsTheTerm)
{
    // The box gets the count as typed, with no leading blank.
    FrequencyChoice c = chooseFrequency("Weekly", "Monthly", "36");
    EXPECT_EQ(c.daysTil, "7");
    // 36 monthly payments become 36 × 52 / 12 = 156 weekly ones.
    EXPECT_EQ(c.term, "156");
    c = chooseFrequency("Monthly", "Weekly", "156");
    EXPECT_EQ(c.daysTil, "30");
    EXPECT_EQ(c.term, "36");
    // The first argument is the new frequency and the second the old, so 100 biweekly payments
    // become 100 × 12 / 26 = 46.15 monthly, kept as 46.
    EXPECT_EQ(chooseFrequency("Monthly", "Biweekly", "100").term, "46"); // 46.15, whole part
    EXPECT_EQ(chooseFrequency("Weekly", "Monthly", "0").term, "0");
    EXPECT_EQ(chooseFrequency("Semimonthly", "Monthly", "12").daysTil, "14");
    // No earlier frequency known (the first choice after opening): the term stays.
    EXPECT_EQ(chooseFrequency("Weekly", "", "36").term, "36");
    EXPECT_EQ(chooseFrequency("Quarterly", "", "36").daysTil, "0");
}

TEST(Frequency, LastPaymentDate)
{
    struct Case {
        const char* frequency;
        QDate first;
        int payments;
        double balloon;
        int basis;
        QDate last;
        int ppy;
    };
    // Each case's expected date counts every step from the first date, so Jan 31 plus two months
    // is Mar 31 rather than a date carried over from February.
    const Case cases[] = {
        {"Monthly", {2024, 1, 31}, 3, 0, 365, {2024, 3, 31}, 12},      // not Mar 29: no drift after February
        {"Monthly", {2024, 1, 31}, 2, 0, 365, {2024, 2, 29}, 12},
        {"Monthly", {2024, 1, 15}, 36, 0, 365, {2026, 12, 15}, 12},
        {"Monthly", {2024, 1, 15}, 36, 4000, 365, {2027, 1, 15}, 12},  // the balloon one period later
        {"Weekly", {2024, 1, 1}, 3, 0, 360, {2024, 1, 15}, 52},        // 7-day weeks at any basis
        {"Biweekly", {2024, 1, 1}, 3, 0, 360, {2024, 1, 29}, 26},
        {"Semimonthly", {2024, 1, 31}, 4, 0, 365, {2024, 3, 15}, 24},  // Jan 31, Feb 15, Feb 29, Mar 15
        {"Monthly", {2024, 1, 15}, 1, 0, 365, {2024, 1, 15}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << " " << c.payments);
        int payments = c.payments;
        int ppy = 0;
        // ppy is written by LastPayment from the frequency name.
        const QDate last = LastPayment(c.first, payments, c.frequency, c.balloon, c.basis, ppy);
        EXPECT_EQ(last, c.last);
        EXPECT_EQ(ppy, c.ppy);
        // LastPayment also rewrites the count: without a balloon it becomes the number of steps
        // after the first payment, and with one it stays whole, giving the extra period.
        EXPECT_EQ(payments, c.balloon == 0 ? c.payments - 1 : c.payments);
    }
}

TEST(Frequency, SemimonthlyAlternatesFifteenDaysAndWholeMonths)
{
    const QDate first(2024, 1, 1);
    const QDate expected[] = {{2024, 1, 1}, {2024, 1, 16}, {2024, 2, 1}, {2024, 2, 16}, {2024, 3, 1}};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(dueDate(first, k, "Semimonthly", 365, 24), expected[k]) << k;
    // An unknown frequency steps by the rate basis; without payments a year there is no date.
    EXPECT_EQ(dueDate(first, 2, "Quarterly", 360, 4), QDate(2024, 6, 29));
    EXPECT_FALSE(dueDate(first, 2, "Quarterly", 360, 0));
    EXPECT_FALSE(dueDate(QDate(), 2, "Monthly", 365, 12));
}

TEST(Frequency, DatesAndTotalsBesideTheBoxes)
{
    // Jan 10 plus 45 days is Feb 24.
    EXPECT_EQ(firstPaymentDate("01/10/2004", "45"), "02/24/2004");
    EXPECT_FALSE(firstPaymentDate("NOT A DATE", "45"));
    EXPECT_EQ(followUpDate("01/10/2004", "30"), "02/09/2004");
    EXPECT_FALSE(followUpDate("01/10/2004", ""));
    EXPECT_EQ(warrantyExpiration("03/15/2004", "24"), "03/15/2006");
    EXPECT_EQ(warrantyExpiration("03/15/2004", "0"), "");
    EXPECT_EQ(warrantyExpiration("", "24"), "");

    // A blank or zero price falls back to 500 + 300.
    EXPECT_DOUBLE_EQ(lm::Val(warrantyPrice("", "500", "300")), 800);
    EXPECT_DOUBLE_EQ(lm::Val(warrantyPrice("0", "500", "300")), 800);
    EXPECT_EQ(warrantyPrice("900", "500", "300"), "900");
    EXPECT_EQ(warrantyPrice("", "500", "0"), "0");

    EXPECT_EQ(totalDown("1500", "250.5"), "1750.50");
    EXPECT_EQ(netTrade("5000", "3200", ""), "1800.00");
    // A nonzero amount switches the caption and tooltip to regular payments.
    EXPECT_EQ(termCaption("0").caption, "Term{# of Pmts}");
    EXPECT_EQ(termCaption("2500").caption, "# of Reg Pmts");
    EXPECT_EQ(termCaption("2500").toolTip, "Enter the number of regular payments.");
}
