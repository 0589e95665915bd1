#pragma once
// The figures of one in-house account (the global record AccountData) and the
// arithmetic that makes them from the account's rows. The arithmetic takes the
// rows as plain values, so the one-account routine and the refresh of every
// account compute the same figures by the same code, and nothing else can run
// in between: the record is built locally and copied out whole at the end.
#include "platform/currency.h"
#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>


namespace accounts {

using lm::Currency;

struct AccountRecord {
    double APR = 0;
    Currency Balance, AdjustTot, AdjustPaid, AdjustOwed, LatesTot, LatesPaid, LatesOwed;
    Currency PrinTot, PrinPaid, PrinOwed, InterestTot, InterestPaid, InterestOwed;
    QDate NextDueDate, LastPmtDate, DeliveryDate;
    int OddDays = 0;
    Currency DailyInt, CurrentPO, CurrentPrinDue;
    int CurrentPmtNo = 0;
    Currency PastDue, CurrentInterestDue;
    int PayPeriods = 0;
    int LatesCat1 = 0, LatesCat2 = 0, LatesCat3 = 0;
    Currency TotPaid;
    int PmtsMissed = 0, PmtsMade = 0, PmtsLeft = 0;
    Currency GrossOrig, GrossStanding;
    Currency NewPrin, AccruedInt;

    bool operator==(const AccountRecord&) const = default;
};

// The account computed last (one for the whole program).
extern AccountRecord AccountData;

// One row of BHPH_Payments as the figures read it.
struct PaymentRow {
    int pmtNo = 0;
    QDate received; // invalid when empty
    QDate due;
    Currency principalDue, interestDue, totalAmount, principal, interest, lateFees, adjustments;
    bool operator==(const PaymentRow&) const = default;
};

// Everything the figures of one account are made from. The payment rows are
// in the order [Pmt#] then the order they were written.
struct AccountRows {
    std::optional<double> dealApr; // none: the deal row is missing
    QDate dealDelivery;
    std::vector<PaymentRow> payments;
    Currency adjustTot, latesTot; // BHPH_Adjusts of Type 0 and Type 1
    Currency grossOrig;           // the deal's total gross
};

struct LateCaps {
    int late1 = 7, late2 = 14, late3 = 21;
};

// What the computation needs from outside the account.
struct AccountRules {
    QDate today;
    LateCaps caps;
    int rateBasis = 365;
};

// The three late counts: each row due by today counts by the days from its
// due date to its payment (today when unpaid).
void CountLates(const std::vector<PaymentRow>& rows, const AccountRules& rules, AccountRecord& out);

// The figures of the account. `payment` and `term` are the regular
// installment and the number of installments, `balloon` the balloon payment.
// PayPeriods, NewPrin and AccruedInt are not figures of the rows and are
// taken over from `kept`.
AccountRecord ComputeAccount(const AccountRows& rows, Currency balloon, Currency payment, int term,
                             const AccountRules& rules, const AccountRecord& kept = {});

// The daily interest on a principal: whole cents, halves away from zero.
Currency DailyInterest(Currency principal, double apr, int rateBasis);

// Payments a year of a frequency text; 12 for a text that is none of the four.
int PaymentsPerYear(const QString& frequency);

// The deal's financing terms as Get_DealInfo reads them.
struct DealTerms {
    Currency amountFinanced, balloon;
    QString apr, term, payment, frequency;
    QDate firstPayment, delivery; // left as passed when the deal has no delivery date
    QString stock;
};

// ---- reading the rows (lotmark.mdb)

// The late thresholds of the settings; raises 13 when one is not a number.
LateCaps ReadLateCaps();
// Today, the thresholds and the interest year of the running program.
AccountRules CurrentRules();

// The account's rows; deal numbers that are no whole number give no rows.
AccountRows ReadAccountRows(const lm::DatabasePtr& db, int deal, std::optional<int> company);
// The account's balance as its stored rows give it now (the Balance of its
// figures): what an action that hangs on the balance decides on, read in
// the action's own transaction rather than taken from a screen.
Currency StoredBalance(lm::Database& db, int deal);
// The financing terms of the deal; a missing deal clears the amounts and texts.
void ReadDealTerms(lm::Database& db, int deal, DealTerms& terms);
// The payoff from the unpaid installments as of a date (the account's
// figures in `data`): "######0.00", empty when no installment is unpaid.
QString InstallmentPayoff(lm::Database& db, int deal, const QDate& payoffDate, const AccountRecord& data);

// A deal number as the routines take it ("512", " 512"); none when it is not one.
std::optional<int> DealNumber(const QString& text);

} // namespace accounts
