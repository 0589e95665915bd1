#pragma once
// The account row as the account editor keeps it (notes, closure, status),
// the decisions of a write-off or a repossession, and the texts the editor
// writes into its notes. No widgets: the editor copies texts in and out.
// Every value reaches SQL as a bound parameter; an action that writes more
// than one row runs in one transaction.
#include "platform/currency.h"
#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>

namespace accounts {

// BLType: how an account was closed.
enum Closure { NotClosed = 0, WriteOff = 1, Repossess = 2 };
// Account Status.
enum Status { Active = 0, PaidInFull = 1, Repossession = 2, WrittenOff = 3 };

// The fields of BHPH_Accounts the editor shows and writes.
struct AccountRow {
    int deal = 0;
    QString buyer1, buyer2, buyer3;
    int status = Active;
    QString memo;
    int blType = NotClosed;
    QDate blDate; // invalid when empty
    QString blStk = QStringLiteral("0");
};

// The deal's account row; none when there is none.
std::optional<AccountRow> ReadAccountRow(lm::Database& db, int deal);
// Adds the deal's account row (status and closure "0", the deal's buyers and
// reps) when there is none; true when it was added.
bool EnsureAccountRow(lm::Database& db, int deal, const std::array<QString, 3>& buyers,
                      const std::array<QString, 3>& reps);
// Writes the closure (its type, its date and the stock number) and the
// status, which the caller has set to the one the closure implies, in one
// statement: a closed account is never stored with the status of an open one.
void SaveClosure(lm::Database& db, const AccountRow& row);

// Where a save of the editor's edits ended.
enum class EditsSaved {
    Saved,
    ChangedElsewhere, // nothing written
    Deleted,          // the account row is gone: nothing written
    PaidInFull,       // a write-off or repossession of an account whose stored rows owe nothing: nothing written
};
// Writes what the editor changed: the notes and the closure (each as a whole,
// the closure with the status it implies by the stored balance) where `row`
// differs from `read`, the row as the editor read or last wrote it. When the
// stored row no longer holds, for one of them, what was read (another
// workstation changed it) and does not already hold the editor's value,
// nothing is written; nor when the closure newly writes off or repossesses an
// account the stored payments have paid in full, whatever the editor's
// figures said. The balance is read in the write's transaction. `stored`
// receives the row as it is stored now.
EditsSaved SaveAccountEdits(lm::Database& db, const AccountRow& read, const AccountRow& row, AccountRow& stored);
// Writes the status that follows from the stored closure and the stored
// balance when it is not the stored one; returns the status.
int SaveAccountStatus(lm::Database& db, int deal);

// An account whose balance is nothing or less (overpaid) owes nothing, so it
// can be neither written off nor repossessed.
inline bool IsPaidInFull(lm::Currency balance) { return balance <= lm::Currency(); }
// The status that follows from the closure and the balance; a closure value
// of no meaning leaves the status as it was.
int StatusOf(int blType, lm::Currency balance, int current);

// The new stock number typed for a repossessed vehicle.
struct RepoAnswer {
    enum Kind {
        Cancelled, // empty: the closure goes back to "N/A"
        Blank,     // blanks only: beep, stays "Repossess", no vehicle
        NoVehicle, // "0": repossessed without taking the vehicle back
        Stock,     // a stock number (capitals, trimmed)
    } kind = Cancelled;
    QString stock;
};
RepoAnswer ReadRepoAnswer(const QString& typed);

// Where a repossession into stock ended.
enum class RepoResult {
    Added,     // the vehicle, its DMV row and the account's fields written
    InUse,     // the stock number is taken: nothing written
    NotAdded,  // the sold vehicle is not in stock or a write failed: nothing written
    PaidInFull, // the stored payments have paid the account in full: nothing written
};

// What a repossession into stock writes.
struct RepoVehicle {
    QVariant company;  // the active company
    QString oldStock;  // the sold vehicle's stock number
    QString newStock;  // the number it comes back under
    QDate asOf;        // the closure's date, the vehicle's stock date
    QString buyerId;   // the DMV row's previous owner
    QString buyerName; // the vehicle's options text
};

// Takes the vehicle back into stock as a copy of its sold row under the new
// stock number, writes its DMV row (the buyer as previous owner) and marks
// the account repossessed with that stock number (the closure written, with
// blType, blDate and blStk set here), all in one transaction
// over both files: a failure leaves the account and the stock as they were.
// `sys` is the system file (DMV rows).
RepoResult RepossessIntoStock(const lm::DatabasePtr& main, const lm::DatabasePtr& sys, AccountRow& row,
                              const RepoVehicle& r);

// Removes the repossessed vehicle `row.blStk` from stock with every row of
// its stock number, sets `BLStk#` to "0" and writes the closure (type and
// date as the caller set them, the status they imply by the stored balance),
// in one transaction. A stock number of "0" or none removes no vehicle; nor
// does one a deal names, which stays in stock with `*keptFor` set to that
// deal (else 0) while the closure is written all the same.
// False, with nothing written, when the account is to be written off but its
// stored payments have paid it in full.
bool UndoRepossession(const lm::DatabasePtr& main, const lm::DatabasePtr& sys, const QVariant& company, AccountRow& row,
                      qlonglong* keptFor = nullptr);
// Tells that the repossessed vehicle `stock` stayed in stock for `deal`.
void TellRepossessedVehicleKept(const QString& stock, qlonglong deal);

// ---- notes

enum class Agreement { PartialPayment, Current, Payoff };

// The notes with the dated agreement appended: on a new line unless the
// notes are empty, trimmed.
QString AgreementNote(const QString& notes, const QString& firstName, const QDate& today, Agreement kind,
                      const QDate& byDate);
// The notes with the selection [start, start+length) replaced by the date
// between blanks, trimmed.
QString PasteDate(const QString& notes, int start, int length, const QDate& date);

// The notices of an account another workstation changed or deleted while
// a screen showed it.
void TellAccountChangedElsewhere();
void TellAccountDeleted();

// A telephone number of ten characters as "(###)-###-####"; others as stored.
QString PhoneText(const QString& phone);

} // namespace accounts
