/*
 * Reads and writes a deal's account row in BHPH_Accounts: its buyers, status, memo and closure
 * (BLType, BLDate, BLStk#). Saves read the row again inside a transaction and compare it with what
 * the editor read, so a change made elsewhere is reported instead of overwritten. StatusOf derives
 * the status from the closure type and the stored balance. Repossession adds the vehicle to stock
 * and records the closure in one step, and undoing it deletes that vehicle. The file also composes
 * the note texts and shows the related message boxes.
 */
#include "accounts/closure.h"

#include "accounts/accountdata.h"
#include "accounts/schedule.h"
#include "core/system_attached.h"
#include "inventory/invent_rules.h"
#include "inventory/vehiclefiles.h"
#include "platform/basic.h"
#include "platform/db/dberror.h"
#include "platform/db/ownercheck.h"
#include "platform/prompter.h"

#include <algorithm>

namespace accounts {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Numeric text becomes an integer; anything else, "" included, is stored as 0.
QVariant idValue(const QString& id) { return lm::IsNumeric(id) ? QVariant(qlonglong(lm::Val(id))) : QVariant(0); }

// An invalid date is stored as NULL.
QVariant dateValue(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

// Accepts a stored QDate, a QDateTime or text whose first ten characters are an ISO date; other
// text gives an invalid date.
QDate storedDate(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

} // namespace

std::optional<AccountRow> ReadAccountRow(lm::Database& db, int deal)
{
    // If several rows share the deal, the first one inserted is read; no row gives nullopt.
    const lm::QueryResult r = db.query(
        QStringLiteral("Select [Buyer 1 ID], [Buyer 2 ID], [Buyer 3 ID], [Account Status], [Memo], [BLType], [BLDate], "
                       "[BLStk#] From [BHPH_Accounts] Where [Deal#] = ? Order By rowid Limit 1"),
        {deal});
    if (r.isEmpty())
        return std::nullopt;
    const QVariantList& v = r.rows[0];
    AccountRow row;
    row.deal = deal;
    row.buyer1 = text(v[0]);
    row.buyer2 = text(v[1]);
    row.buyer3 = text(v[2]);
    row.status = v[3].toInt();
    row.memo = text(v[4]);
    row.blType = v[5].toInt();
    row.blDate = storedDate(v[6]);
    // A NULL stock reads as "0", the same value that marks a repossession without a vehicle.
    row.blStk = v[7].isNull() ? QStringLiteral("0") : v[7].toString();
    return row;
}

// The existence check and the insert run in one transaction. False means a row was already there
// and nothing changed. A new account has status 0 and BLType 0.
bool EnsureAccountRow(lm::Database& db, int deal, const std::array<QString, 3>& buyers,
                      const std::array<QString, 3>& reps)
{
    lm::Transaction t(db);
    if (!db.scalar(QStringLiteral("Select 1 From [BHPH_Accounts] Where [Deal#] = ? Limit 1"), {deal}).isNull())
        return false;
    // An account is its deal's: none is made for a deal another workstation
    // has deleted since the list that opened it read it.
    lm::RequireOwner(db, QStringLiteral("DealInfo"), {QStringLiteral("Deal_Number")}, {deal});
    db.execute(QStringLiteral("Insert Into [BHPH_Accounts] ([Deal#], [Buyer 1 ID], [Buyer 2 ID], [Buyer 3 ID], "
                              "[Account Status], [Rep 1 ID], [Rep 2 ID], [Rep 3 ID], [BLType]) "
                              "Values (?, ?, ?, ?, 0, ?, ?, ?, 0)"),
               {deal, idValue(buyers[0]), idValue(buyers[1]), idValue(buyers[2]), idValue(reps[0]), idValue(reps[1]),
                idValue(reps[2])});
    t.commit();
    return true;
}

// SaveClosure has no transaction of its own; its callers run it inside theirs. An invalid blDate
// is written as NULL.
void SaveClosure(lm::Database& db, const AccountRow& row)
{
    db.execute(QStringLiteral("Update [BHPH_Accounts] Set [BLType] = ?, [BLDate] = ?, [BLStk#] = ?, [Account Status] = ? "
                              "Where [Deal#] = ?"),
               {row.blType, dateValue(row.blDate), row.blStk, row.status, row.deal});
}

// read is the row as the editor loaded it, row the user's edits, now the row as stored. An edit
// counts only if the user changed it and it differs from storage. It conflicts when storage also
// moved away from read. Example memo: read "A", row "B", now "C" gives ChangedElsewhere; now "B"
// writes nothing. stored is set to now before any early return, so the caller can show the stored
// row.
EditsSaved SaveAccountEdits(lm::Database& db, const AccountRow& read, const AccountRow& row, AccountRow& stored)
{
    const auto sameClosure = [](const AccountRow& a, const AccountRow& b) {
        return a.blType == b.blType && a.blDate == b.blDate && a.blStk == b.blStk;
    };
    lm::Transaction t(db);
    const std::optional<AccountRow> now = ReadAccountRow(db, row.deal);
    if (!now)
        return EditsSaved::Deleted;
    stored = *now;
    const bool notes = row.memo != read.memo && now->memo != row.memo;
    const bool closure = !sameClosure(row, read) && !sameClosure(*now, row);
    if ((notes && now->memo != read.memo) || (closure && !sameClosure(*now, read)))
        return EditsSaved::ChangedElsewhere;
    // The stored balance is read only when the closure changes.
    const Currency balance = closure ? StoredBalance(db, row.deal) : Currency();
    // Another workstation's payment may have paid the account off since the
    // editor worked out its figures: such an account is closed by no one.
    if (closure && row.blType != NotClosed && row.blType != now->blType && IsPaidInFull(balance))
        return EditsSaved::PaidInFull;
    if (notes) {
        db.execute(QStringLiteral("Update [BHPH_Accounts] Set [Memo] = ? Where [Deal#] = ?"), {row.memo, row.deal});
        stored.memo = row.memo;
    }
    if (closure) {
        stored.blType = row.blType;
        stored.blDate = row.blDate;
        stored.blStk = row.blStk;
        stored.status = StatusOf(row.blType, balance, now->status);
        SaveClosure(db, stored);
    }
    t.commit();
    return EditsSaved::Saved;
}

// Recomputes the status from the stored closure and balance and writes it only when it differs. A
// missing row returns Active and writes nothing.
int SaveAccountStatus(lm::Database& db, int deal)
{
    lm::Transaction t(db);
    const std::optional<AccountRow> now = ReadAccountRow(db, deal);
    if (!now)
        return Active;
    const int status = StatusOf(now->blType, StoredBalance(db, deal), now->status);
    if (status != now->status)
        db.execute(QStringLiteral("Update [BHPH_Accounts] Set [Account Status] = ? Where [Deal#] = ?"), {status, deal});
    t.commit();
    return status;
}

// Only NotClosed looks at the balance; a closure type other than the three listed keeps the
// current status.
int StatusOf(int blType, lm::Currency balance, int current)
{
    switch (blType) {
    case NotClosed:
        return IsPaidInFull(balance) ? PaidInFull : Active;
    case WriteOff:
        return WrittenOff;
    case Repossess:
        return Repossession;
    default:
        return current;
    }
}

// An empty string returns the default-constructed answer, while blanks alone give Blank. Otherwise
// the text is trimmed and upper-cased: " abc12 " becomes Stock "ABC12", and "none" becomes
// NoVehicle with stock "0".
RepoAnswer ReadRepoAnswer(const QString& typed)
{
    RepoAnswer a;
    if (typed.isEmpty())
        return a;
    const QString stock = typed.trimmed().toUpper();
    if (stock.isEmpty()) {
        a.kind = RepoAnswer::Blank;
        return a;
    }
    // Read as every other screen reads a stock number: NONE is no vehicle, as "0" is.
    const bool none = inventory::NoVehicleStock(stock);
    a.stock = none ? QStringLiteral("0") : stock;
    a.kind = none ? RepoAnswer::NoVehicle : RepoAnswer::Stock;
    return a;
}

RepoResult RepossessIntoStock(const lm::DatabasePtr& main, const lm::DatabasePtr& sys, AccountRow& row,
                              const RepoVehicle& r)
{
    AccountRow updated = row;
    updated.blType = Repossess;
    updated.blDate = r.asOf;
    updated.blStk = r.newStock;
    updated.status = Repossession;
    inventory::VehicleFiles vehicles(main, sys, r.company);
    // Stays Duplicate unless WithFreeStock returns something else, and that result is reported as
    // InUse.
    inventory::AddResult added = inventory::AddResult::Duplicate;
    struct PaidOff {};
    try {
        lmbas::SystemAttached attached(*main, *sys);
        added = vehicles.WithFreeStock(r.newStock, [&] {
            // Decided on the payments as stored when the vehicle is taken
            // back, not on the figures the editor showed before its question.
            if (IsPaidInFull(StoredBalance(*main, row.deal)))
                throw PaidOff{};
            // A missing company or a failed AddRepossessed becomes error 3021. That error, like
            // any other lm::RuntimeError except a damaged file, returns NotAdded.
            if (!r.company.isValid() || r.company.isNull()
                || !AddRepossessed(*main, r.company.toInt(), r.oldStock, r.newStock, r.asOf, r.buyerName,
                                   QString::number(row.deal)))
                lm::throwDbError(3021, QStringLiteral("No current record."));
            const QString star = QStringLiteral("*");
            vehicles.UpdateDMVAttached(r.newStock, star, r.buyerId, star, star, star);
            SaveClosure(*main, updated);
        });
    } catch (const PaidOff&) {
        return RepoResult::PaidInFull;
    } catch (const lm::RuntimeError& e) {
        // A damaged file is no vehicle left out: the caller's trap has it asked about.
        if (e.number() == lm::dbErrDamaged)
            throw;
        return RepoResult::NotAdded;
    }
    if (added == inventory::AddResult::Duplicate)
        return RepoResult::InUse;
    // The caller's row changes only when the vehicle was added.
    row = updated;
    return RepoResult::Added;
}

// The closure type is kept; only the stock becomes "0" and the status is recomputed. A closed
// account now paid in full returns false before any change is committed. keptFor, when given,
// receives the deal that still names the vehicle, or 0.
bool UndoRepossession(const lm::DatabasePtr& main, const lm::DatabasePtr& sys, const QVariant& company, AccountRow& row,
                      qlonglong* keptFor)
{
    qlonglong kept = 0;
    AccountRow updated = row;
    updated.blStk = QStringLiteral("0");
    {
        lmbas::SystemAttached attached(*main, *sys);
        lm::Transaction t(*main);
        const Currency balance = StoredBalance(*main, row.deal);
        if (updated.blType != NotClosed && IsPaidInFull(balance))
            return false;
        updated.status = StatusOf(updated.blType, balance, row.status);
        const QString stock = row.blStk.trimmed();
        // "0" marks a repossession without a vehicle: nothing to remove.
        // A vehicle sold on (or taken in) on a deal since stays for that
        // deal; the account's closure changes all the same.
        if (!stock.isEmpty() && stock != QLatin1String("0"))
            kept = inventory::VehicleFiles(main, sys, company).Vehicle_Delete(stock).keptFor;
        SaveClosure(*main, updated);
        t.commit();
    }
    // row is updated only after the commit.
    row = updated;
    if (keptFor)
        *keptFor = kept;
    return true;
}

void TellRepossessedVehicleKept(const QString& stock, qlonglong deal)
{
    lm::MsgBox(QStringLiteral("The repossessed vehicle, stock# %1, stays in your inventory: deal# %2 names it.")
                   .arg(stock)
                   .arg(deal),
               lm::vbInformation, QStringLiteral("Undo Repossession"));
}

// Adds a line such as "* Talked to <name> on <today> - customer agrees to ... by <date>." after
// the notes, with a line break only when the notes are not blank. kind indexes kTexts, so the
// order of the Agreement values must match the three texts.
QString AgreementNote(const QString& notes, const QString& firstName, const QDate& today, Agreement kind,
                      const QDate& byDate)
{
    static const char* const kTexts[] = {" - customer agrees to make partial payment by ",
                                         " - customer agrees to make account current by ",
                                         " - customer agrees to payoff loan by "};
    QString out = notes;
    if (!notes.trimmed().isEmpty())
        out += QStringLiteral("\r\n");
    out += QStringLiteral("* Talked to ") + firstName + QStringLiteral(" on ") + lm::Format(today, QStringLiteral("mm/dd/yyyy"))
        + QLatin1String(kTexts[static_cast<int>(kind)]) + lm::Format(byDate, QStringLiteral("mm/dd/yyyy"))
        + QLatin1Char('.');
    return out.trimmed();
}

QString PasteDate(const QString& notes, int start, int length, const QDate& date)
{
    // start is clamped into 0..size and length to what remains. For 10-character notes, start 8
    // with length 5 replaces only the last 2 characters.
    start = std::clamp(start, 0, int(notes.size()));
    length = std::clamp(length, 0, int(notes.size()) - start);
    QString out = notes;
    // The date is padded with a blank on each side; trimming removes the padding at either end.
    out.replace(start, length, u' ' + lm::Format(date, QStringLiteral("mm/dd/yyyy")) + u' ');
    return out.trimmed();
}

void TellAccountChangedElsewhere()
{
    lm::MsgBox(QStringLiteral("This account was changed on another workstation. Your change was not saved; the screen "
                              "now shows the account as it is stored. Make your change again if it is still needed."),
               lm::vbInformation, QStringLiteral("NOTICE"));
}

void TellAccountDeleted()
{
    lm::MsgBox(QStringLiteral("This account was deleted on another workstation. Your changes to it could not be saved."),
               lm::vbInformation, QStringLiteral("NOTICE"));
}

QString PhoneText(const QString& phone)
{
    // Only exactly ten characters are formatted: "1234567890" becomes "(123)-456-7890". Any other
    // length is returned as it is.
    if (phone.size() != 10)
        return phone;
    return QStringLiteral("(%1)-%2-%3").arg(phone.left(3), phone.mid(3, 3), phone.mid(6));
}

} // namespace accounts
