// The figures of an in-house account from its rows, worked by hand on a
// four-installment account: 1,000.00 at 18 % over 365 days, installments of
// 300.00 due on the first of January to April 2026.
#include "accounts/accountdata.h"

#include <gtest/gtest.h>

namespace {

using accounts::AccountRecord;
using accounts::AccountRows;
using accounts::PaymentRow;
using lm::Currency;

Currency M(double v) { return Currency::fromDouble(v); }
QDate D(int m, int d, int y = 2026) { return QDate(y, m, d); }

// Installment k of the schedule, nothing received.
PaymentRow installment(int k)
{
    static const double prin[] = {240, 245, 250, 265};
    static const double interest[] = {60, 55, 50, 35};
    PaymentRow p;
    p.pmtNo = k;
    p.due = D(k, 1);
    p.principalDue = M(prin[k - 1]);
    p.interestDue = M(interest[k - 1]);
    return p;
}

// Installment k with a payment received on it.
PaymentRow paid(int k, QDate received, double principal, double interest, double lates = 0, double adjusts = 0)
{
    PaymentRow p = installment(k);
    p.received = received;
    p.principal = M(principal);
    p.interest = M(interest);
    p.lateFees = M(lates);
    p.adjustments = M(adjusts);
    p.totalAmount = M(principal + interest + lates + adjusts);
    return p;
}

// A further payment row on installment k (no schedule amounts of its own).
PaymentRow further(int k, QDate received, double principal, double interest)
{
    PaymentRow p = paid(k, received, principal, interest);
    p.principalDue = p.interestDue = Currency();
    return p;
}

AccountRows account(std::vector<PaymentRow> rows, double adjustTot = 0, double latesTot = 0)
{
    AccountRows a;
    a.dealApr = 18.0;
    a.dealDelivery = D(12, 1, 2025);
    a.payments = std::move(rows);
    a.adjustTot = M(adjustTot);
    a.latesTot = M(latesTot);
    a.grossOrig = M(1500);
    return a;
}

accounts::AccountRules rulesOn(QDate today)
{
    accounts::AccountRules r;
    r.today = today;
    return r;
}

struct Expected {
    double prinOwed, interestOwed, adjustOwed, latesOwed, balance, totPaid, pastDue;
    int made, missed, left;
    int nextPmt;
    QDate lastPmt;
    int oddDays;
    double dailyInt, currentPO;
    int cat1, cat2, cat3;
    double grossStanding;
};

struct Case {
    const char* name;
    AccountRows rows;
    QDate today;
    Expected e;
};

TEST(AccountFigures, WorkedCases)
{
    const Case cases[] = {
        // Two paid on their due dates; #3 due two weeks ago is 14 days late
        // today. Daily interest 515 x .18 / 365 = 0.2539 -> 0.25; 42 days
        // since 2/1.
        {"on time",
         account({paid(1, D(1, 1), 240, 60), paid(2, D(2, 1), 245, 55), installment(3), installment(4)}),
         D(3, 15),
         {515, 85, 0, 0, 600, 600, 300, 2, 1, 2, 3, D(2, 1), 42, 0.25, 525.50, 0, 1, 0, 900}},
        // 7 and 13 days late, #3 unpaid 9 days: category 1 each.
        {"late, category 1",
         account({paid(1, D(1, 8), 240, 60), paid(2, D(2, 14), 245, 55), installment(3), installment(4)}),
         D(3, 10),
         {515, 85, 0, 0, 600, 600, 300, 2, 1, 2, 3, D(2, 14), 24, 0.25, 521.00, 3, 0, 0, 900}},
        // 14 days (category 2), 21 days (category 3), #3 unpaid 9 days (category 1).
        {"late, every category",
         account({paid(1, D(1, 15), 240, 60), paid(2, D(2, 22), 245, 55), installment(3), installment(4)}),
         D(3, 10),
         {515, 85, 0, 0, 600, 600, 300, 2, 1, 2, 3, D(2, 22), 16, 0.25, 519.00, 1, 1, 1, 900}},
        // #1 paid in two rows (160 then 140); the second row is 9 days late.
        // Past due: (300-160) + (0-140) + 300 + 300 = 600. Daily interest
        // 760 x .18 / 365 = 0.3748 -> 0.37; 64 days since 1/10.
        {"partial payments",
         account({paid(1, D(1, 1), 100, 60), further(1, D(1, 10), 140, 0), installment(2), installment(3),
                  installment(4)}),
         D(3, 15),
         {760, 140, 0, 0, 900, 300, 600, 1, 2, 3, 2, D(1, 10), 64, 0.37, 783.68, 1, 1, 1, 600}},
        // 460 on #1: 160 more principal; past due (300-460) shows 0. Daily
        // interest 600 x .18 / 365 = 0.2959 -> 0.30.
        {"overpayment",
         account({paid(1, D(1, 1), 400, 60), installment(2), installment(3), installment(4)}),
         D(1, 20),
         {600, 140, 0, 0, 740, 460, 0, 1, 0, 3, 2, D(1, 1), 19, 0.30, 605.70, 0, 0, 0, 760}},
        // 50.00 of adjustments and 25.00 of late charges; #2 paid 20.00 of
        // the adjustments and all the late charges.
        {"adjustments and late fees",
         account({paid(1, D(1, 1), 240, 60), paid(2, D(2, 1), 245, 55, 25, 20), installment(3), installment(4)}, 50,
                 25),
         D(3, 15),
         {515, 85, 30, 0, 630, 645, 255, 2, 1, 2, 3, D(2, 1), 42, 0.25, 525.50, 0, 1, 0, 900}},
        // Everything paid: no payoff, nothing left or missed; the adjustments
        // still owed are the balance.
        {"paid off",
         account({paid(1, D(1, 1), 240, 60), paid(2, D(2, 1), 245, 55), paid(3, D(3, 1), 250, 50),
                  paid(4, D(4, 1), 265, 35)},
                 50),
         D(4, 10),
         {0, 0, 50, 0, 50, 1200, 0, 4, 0, 0, 0, D(4, 1), 9, 0, 0, 0, 0, 0, 1500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AccountRecord a = accounts::ComputeAccount(c.rows, Currency(), M(300), 4, rulesOn(c.today));
        const Expected& e = c.e;
        EXPECT_EQ(a.PrinOwed, M(e.prinOwed));
        EXPECT_EQ(a.InterestOwed, M(e.interestOwed));
        EXPECT_EQ(a.AdjustOwed, M(e.adjustOwed));
        EXPECT_EQ(a.LatesOwed, M(e.latesOwed));
        EXPECT_EQ(a.Balance, M(e.balance));
        EXPECT_EQ(a.TotPaid, M(e.totPaid));
        EXPECT_EQ(a.PastDue, M(e.pastDue));
        EXPECT_EQ(a.PmtsMade, e.made);
        EXPECT_EQ(a.PmtsMissed, e.missed);
        EXPECT_EQ(a.PmtsLeft, e.left);
        EXPECT_EQ(a.CurrentPmtNo, e.nextPmt);
        EXPECT_EQ(a.NextDueDate, e.nextPmt ? D(e.nextPmt, 1) : QDate());
        EXPECT_EQ(a.LastPmtDate, e.lastPmt);
        EXPECT_EQ(a.OddDays, e.oddDays);
        EXPECT_EQ(a.DailyInt, M(e.dailyInt));
        EXPECT_EQ(a.CurrentPO, M(e.currentPO));
        EXPECT_EQ(a.LatesCat1, e.cat1);
        EXPECT_EQ(a.LatesCat2, e.cat2);
        EXPECT_EQ(a.LatesCat3, e.cat3);
        EXPECT_EQ(a.GrossStanding, M(e.grossStanding));
        EXPECT_EQ(a.DeliveryDate, D(12, 1, 2025));
    }
}

TEST(AccountFigures, NextInstallmentDueAndPayoffAreClearedOncePrincipalIsPaid)
{
    // Principal paid ahead on #1 leaves interest on the schedule: the
    // interest owed goes into the standing gross but not into the balance.
    const AccountRows rows = account({paid(1, D(1, 1), 1000, 60), installment(2), installment(3), installment(4)});
    const AccountRecord a = accounts::ComputeAccount(rows, Currency(), M(300), 4, rulesOn(D(3, 15)));
    EXPECT_EQ(a.PrinOwed, Currency());
    EXPECT_EQ(a.InterestOwed, Currency());
    EXPECT_EQ(a.GrossStanding, M(1500 - 140));
    EXPECT_EQ(a.CurrentPrinDue, Currency());
    EXPECT_EQ(a.CurrentInterestDue, Currency());
    EXPECT_EQ(a.CurrentPmtNo, 2); // the next installment row stays named
    EXPECT_EQ(a.PmtsLeft + a.PmtsMissed, 0);
    EXPECT_EQ(a.Balance, Currency());
}

TEST(AccountFigures, ABalloonAndAShortLastInstallmentCountAgainstTheRegularPayment)
{
    // The last installment was scheduled at 200.00 and collected in full;
    // it still counts as left, since 200 is below the regular 300.
    std::vector<PaymentRow> rows{paid(1, D(1, 1), 240, 60), paid(2, D(2, 1), 245, 55), paid(3, D(3, 1), 250, 50),
                                 paid(4, D(4, 1), 165, 35)};
    const AccountRecord a
        = accounts::ComputeAccount(account(rows), M(100), M(300), 4, rulesOn(D(4, 10)));
    EXPECT_EQ(a.PmtsMade, 3);
    EXPECT_EQ(a.PrinOwed, M(100));
    EXPECT_EQ(a.PmtsLeft, 2); // #4 and the balloon
    EXPECT_EQ(a.PmtsMissed, 1);
}

TEST(AccountFigures, NothingOfTheAccountComputedBeforeCarriesOver)
{
    AccountRecord before;
    before.NextDueDate = D(5, 1);
    before.LastPmtDate = D(4, 1);
    before.DeliveryDate = D(1, 1);
    before.PayPeriods = 26;
    before.PrinOwed = M(999);
    AccountRows none; // no deal row, no payments
    const AccountRecord a = accounts::ComputeAccount(none, Currency(), M(300), 4, rulesOn(D(3, 15)), before);
    EXPECT_FALSE(a.NextDueDate.isValid());
    EXPECT_FALSE(a.LastPmtDate.isValid());
    EXPECT_FALSE(a.DeliveryDate.isValid());
    EXPECT_EQ(a.OddDays, 0);
    EXPECT_EQ(a.APR, 0.0);
    EXPECT_EQ(a.PrinOwed, Currency());
    EXPECT_EQ(a.PayPeriods, 26); // not a figure of the rows
}

TEST(AccountFigures, LateCategoriesByDaysLate)
{
    struct LateCase {
        int daysLate; // from the due date to the payment; -1: not paid, due 30 days ago
        int category; // 0: none
    };
    const LateCase cases[] = {{-3, 0}, {6, 0}, {7, 1}, {13, 1}, {14, 2}, {20, 2}, {21, 3}, {40, 3}, {-1, 3}};
    const QDate today = D(6, 30);
    for (const LateCase& c : cases) {
        SCOPED_TRACE(c.daysLate);
        PaymentRow p;
        p.pmtNo = 1;
        p.due = D(5, 31);
        if (c.daysLate != -1)
            p.received = p.due.addDays(c.daysLate);
        PaymentRow future;
        future.pmtNo = 2;
        future.due = D(7, 1); // due after today: ends the count
        PaymentRow pastAfterFuture = p;
        pastAfterFuture.pmtNo = 3;
        AccountRecord a;
        accounts::CountLates({p, future, pastAfterFuture}, rulesOn(today), a);
        EXPECT_EQ(a.LatesCat1, c.category == 1);
        EXPECT_EQ(a.LatesCat2, c.category == 2);
        EXPECT_EQ(a.LatesCat3, c.category == 3);
    }
    // Thresholds of the settings move the categories.
    accounts::AccountRules narrow = rulesOn(today);
    narrow.caps = {2, 4, 6};
    PaymentRow p;
    p.pmtNo = 1;
    p.due = D(6, 1);
    p.received = D(6, 6);
    AccountRecord a;
    accounts::CountLates({p}, narrow, a);
    EXPECT_EQ(a.LatesCat2, 1);
}

TEST(AccountFigures, DailyInterestAndPaymentsAYear)
{
    EXPECT_EQ(accounts::DailyInterest(M(1000), 18.0, 365), M(0.49));
    EXPECT_EQ(accounts::DailyInterest(M(1000), 18.0, 360), M(0.50));
    EXPECT_EQ(accounts::DailyInterest(M(1000), 18.0, 0), Currency());
    EXPECT_EQ(accounts::PaymentsPerYear("Monthly"), 12);
    EXPECT_EQ(accounts::PaymentsPerYear("Weekly"), 52);
    EXPECT_EQ(accounts::PaymentsPerYear("Biweekly"), 26);
    EXPECT_EQ(accounts::PaymentsPerYear("Semimonthly"), 24);
    EXPECT_EQ(accounts::PaymentsPerYear("Quarterly"), 12);
}

} // namespace
