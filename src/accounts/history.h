#pragma once
// The payment history of one account without widgets: its rows as the
// history grid lists them, the figures the page shows, the questions it asks,
// and the changes its actions make. Each change runs in one transaction, so a
// failure half-way leaves the account's rows as they were.
#include "accounts/accountdata.h"
#include "platform/db/database.h"

#include <QString>
#include <vector>

namespace accounts {

// One row of BHPH_Payments as the history grid shows it, in the order
// [Pmt#], then [Received] (rows not received first), then the order written.
struct HistoryRow {
    qint64 rowid = 0;
    PaymentRow p;
    // A row a posting added beside the schedule (no principal was due on it).
    bool added() const { return p.principalDue == Currency(); }
};

std::vector<HistoryRow> ReadHistory(lm::Database& main, int deal);

// The grid's columns: captions and the texts of one row.
enum HistoryColumn {
    HPmtNo, HDue, HPrincipalDue, HInterestDue, HReceived, HTotal, HPrincipal, HInterest, HLateFees, HAdjustments,
    HistoryColumnCount
};
QStringList HistoryCaptions();
QStringList HistoryTexts(const HistoryRow& row);

// The figures of the page, as their labels show them.
struct HistoryFigures {
    QString labBalance, labPO, labUnpaidLate, labUnpaidAdjust, labTotPO;
    QString labCPrin, labCInt, labCLate, labCAdjust, labCTot;
    QString labUPrin, labUInt, labULate, labUAdjust, labUTot;
    QString labLate30, labLate60, labLate90;
};
HistoryFigures HistoryFiguresOf(const AccountRecord& a);

// The last installment number: the term, one more with a balloon.
int LastInstallment(int term, Currency balloon);

// The questions of the three actions on runs of installments.
QString DeleteThroughQuestion(int n);
QString DeleteFollowingQuestion(int n, int last);
QString MakeCurrentQuestion(int n);

// A days-late category as typed into its question: an empty answer keeps
// `current`, anything else becomes the number it begins with (0 for none).
QString LateCategoryAnswer(const QString& answer, const QString& current);

// ---- changes (lotmark.mdb)

enum class EntryDeleted { Removed, Cleared, ChangedElsewhere };

// Deletes one entry as the grid showed it: a row a posting added goes, an
// installment's own row keeps its schedule and loses what was received on
// it. The row is read again in the transaction of the write: when it is gone
// or no longer holds what `shown` holds (another workstation posted on it or
// changed it), nothing is written.
EntryDeleted DeleteEntry(lm::Database& main, int deal, const HistoryRow& shown);

// Deletes the entries of installments 1 to n (and the payments of fees only,
// numbered 0); the number of rows changed.
int DeleteThrough(lm::Database& main, int deal, int n);

// Deletes the entries of installment n and every later one.
int DeleteFollowing(lm::Database& main, int deal, int n);

// Registers installments 1 to n as paid on their due dates as scheduled.
// What was posted on them before is overwritten: each keeps only its own
// row, so the principal paid on it is its scheduled principal. The
// installment numbers that have no row are returned (nothing to register).
std::vector<int> MakeCurrentThrough(lm::Database& main, int deal, int n);

} // namespace accounts
