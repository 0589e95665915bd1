#pragma once
// The "Post Payments" tab without its widgets: the installments due as of the
// date received, the spread of the amount received over them, and the
// writing of the payment. The state is the texts the tab shows, named like
// its controls; the screen copies them in and out.
#include "accounts/accountdata.h"

#include <QStringList>
#include <array>
#include <vector>

namespace accounts {

// Columns of the posting grid.
namespace post {
enum Column { Apply = 0, PmtNo, DueDate, Balance, PrinInt, Adjusts, Lates, Principal, Interest, ColumnCount };
}

using PostRow = std::array<QString, post::ColumnCount>;

struct PostingTab {
    QString dteRcvd; // MM/DD/YYYY
    QString txtAmtRcvd, labUnapplied;
    QString labPrinIntDue, labAdjusts, labLateFees, labTotDue;
    QString labPayment, labTerm, labBalloon, labLastPmt; // from the account's figures
    bool chkShowAll = false, chkPayoff = false;
    std::vector<PostRow> dbgPost;
    bool gridEditable = false;
    bool applyColumnsHidden = false; // "Show All Pmts": no apply column, no second group
    int row = 0, col = post::PrinInt; // the current cell
};

// What the tab's arithmetic reads of the account. AccruedInt and NewPrin are
// the two fields the tab sets itself.
struct PostingAccount {
    AccountRecord data;
    std::vector<PaymentRow> payments; // the deal's rows by installment number, then date received
    int rateBasis = 365;
    QDate today;
    QString basis; // ReadPostingBasis when the account was read
};

// The received date of the box; invalid when the text is no date.
QDate ReceivedDate(const PostingTab& tab);

// The interest accrued from the last payment to the received date: sets
// AccruedInt and NewPrin.
void GetNewPrin(const PostingTab& tab, PostingAccount& account);
// Rebuilds the grid and the amounts due.
void GetPmtsDue(PostingTab& tab, PostingAccount& account);
// The amounts due as the payoff on the received date.
void GetPO(PostingTab& tab, const PostingAccount& account);

// Totals of the grid by kind: 1 principal and interest, 2 adjustments,
// 3 late fees, 4 unapplied, 5 all applied, 6 adjustments and late fees.
Currency PaymentTotal(const PostingTab& tab, int kind);

// The interest owed at the received date (days since the last payment times
// the daily interest in whole cents).
Currency InterestOwedAt(const PostingTab& tab, const AccountRecord& data, int rateBasis);

void AutoApply(PostingTab& tab, const PostingAccount& account);
// The row's button: applies the row, or clears it when it was applied.
void ApplyRow(PostingTab& tab, const PostingAccount& account, int row);
void AdjustInterest(PostingTab& tab, const PostingAccount& account);
// Principal or interest typed on the current row (column 7 or 8).
void SeeSaw(PostingTab& tab, int changedColumn);
void ClearAllRows(PostingTab& tab, const PostingAccount& account);
void ClearSelectedRow(PostingTab& tab, const PostingAccount& account);

// Why "Record Payment" refuses, in the order it checks.
enum class PostRefusal { None, NoRows, Unapplied, NoAmount, LatesTooHigh, AdjustsTooHigh, BadDate, DateBeforeLast, NothingApplied };
PostRefusal CheckPayment(const PostingTab& tab);
// The message of a refusal (title "Payment Application").
QString RefusalMessage(PostRefusal refusal, const PostingTab& tab);

// One payment row to write: the grid row's installment and amounts.
struct PaymentEntry {
    int gridRow = 0;
    int pmtNo = 0;
    Currency adjustments, lateFees, principal, interest;
    Currency total() const { return adjustments + lateFees + principal + interest; }
};
std::vector<PaymentEntry> PaymentEntries(const PostingTab& tab);

// The account's payment and adjustment rows as they stand, every column with
// its rowid: what a posting grid is built from. Another workstation's
// payment, adjustment or deletion changes it.
QString ReadPostingBasis(lm::Database& db, int deal);

// WritePayment's answer when the account's rows are no longer the ones the
// grid was built from.
constexpr int kChangedElsewhere = -1;

// Writes the payment of the tab (checked first) into BHPH_Payments and the
// account's refreshed figures into its BHPH_Accounts row, in one
// transaction: all of it or nothing. `basis` is ReadPostingBasis as the grid
// was built; when the rows read inside the transaction differ, nothing is
// written and kChangedElsewhere comes back. Else returns the rows written;
// raises on a failure (nothing written).
int WritePayment(const lm::DatabasePtr& db, int deal, std::optional<int> company, const PostingTab& tab,
                 const AccountRules& rules, const QString& basis);

// After posting: the grid cleared, the amounts emptied.
void AfterPosting(PostingTab& tab, const PostingAccount& account);

} // namespace accounts
