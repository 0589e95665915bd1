#include "accounts/posting.h"

#include "accounts/accountsave.h"
#include "accounts/rowreader.h"
#include "platform/basic.h"
#include "platform/errorkit.h"

namespace accounts {

using namespace post;

namespace {

const QString kMoney6 = QStringLiteral("######0.00");
const QString kMoney7 = QStringLiteral("#######0.00");
const QString kZero = QStringLiteral("0.00");

Currency V(const QString& text) { return Currency::fromVal(text); }
QString fmt6(Currency c) { return lm::Format(c, kMoney6); }
QString fmt7(Currency c) { return lm::Format(c, kMoney7); }
QString dateText(const QDate& d) { return d.toString(QStringLiteral("MM/dd/yyyy")); }

void clearRow(PostRow& r)
{
    for (int c = PrinInt; c <= Interest; ++c)
        r[c] = kZero;
    r[Apply] = QStringLiteral("...");
}

// What a row's installment has collected for principal and interest. Fees
// posted on an installment's row pay fees, not the installment, so they do
// not make it count as paid (the account's figures count the same way).
Currency collectedOn(const std::vector<PaymentRow>& rows, int pmtNo)
{
    Currency sum;
    for (const PaymentRow& p : rows)
        if (p.pmtNo == pmtNo)
            sum += p.principal + p.interest;
    return sum;
}

void totalsDue(PostingTab& tab, Currency running)
{
    tab.labPrinIntDue = fmt6(running);
    tab.labTotDue = fmt7(V(tab.labPrinIntDue) + V(tab.labLateFees) + V(tab.labAdjusts));
}

// Fills columns 4 to 6 of one row from what is left unapplied: principal and
// interest up to the row's balance, then the adjustments and the late fees
// still owed; a rest stays on the last row's principal and interest.
void applyOne(PostingTab& tab, int r, Currency adjustsOwed, Currency latesOwed)
{
    PostRow& row = tab.dbgPost[std::size_t(r)];
    Currency remaining = V(tab.labUnapplied);
    const Currency balance = V(row[Balance]);
    if (V(row[PrinInt]) > Currency()) {
        clearRow(row);
        return;
    }
    const Currency pi = remaining > balance ? balance : remaining;
    row[PrinInt] = pi.toText();
    remaining -= pi;
    const auto fee = [&remaining](QString& cell, Currency owed) {
        if (owed <= Currency())
            return;
        if (remaining > owed)
            cell = owed.toText();
        else if (remaining > Currency())
            cell = remaining.toText();
        remaining -= V(cell);
    };
    fee(row[Adjusts], adjustsOwed);
    fee(row[Lates], latesOwed);
    if (remaining > Currency() && r == int(tab.dbgPost.size()) - 1)
        row[PrinInt] = (V(row[PrinInt]) + remaining).toText();
    row[Apply] = QStringLiteral("x");
}

} // namespace

QDate ReceivedDate(const PostingTab& tab)
{
    return lm::IsDate(tab.dteRcvd) ? lm::CDate(tab.dteRcvd) : QDate();
}

Currency InterestOwedAt(const PostingTab& tab, const AccountRecord& data, int rateBasis)
{
    const QDate received = ReceivedDate(tab);
    if (!received.isValid() || !data.LastPmtDate.isValid())
        return {};
    return DailyInterest(data.PrinOwed, data.APR, rateBasis) * static_cast<std::int64_t>(data.LastPmtDate.daysTo(received));
}

void GetNewPrin(const PostingTab& tab, PostingAccount& account)
{
    account.data.AccruedInt = InterestOwedAt(tab, account.data, account.rateBasis);
    account.data.NewPrin = ReceivedDate(tab).isValid() ? account.data.PrinOwed - account.data.AccruedInt : Currency();
}

void GetPO(PostingTab& tab, const PostingAccount& account)
{
    const QDate received = ReceivedDate(tab);
    const qint64 days = received.isValid() && account.data.LastPmtDate.isValid()
        ? account.data.LastPmtDate.daysTo(received)
        : 0;
    totalsDue(tab, account.data.PrinOwed + account.data.DailyInt * static_cast<std::int64_t>(days));
    if (account.data.PrinOwed.isZero())
        tab.labPrinIntDue = kZero;
    if (!tab.dbgPost.empty())
        tab.txtAmtRcvd = tab.labUnapplied = tab.labTotDue;
}

void GetPmtsDue(PostingTab& tab, PostingAccount& account)
{
    GetNewPrin(tab, account);
    const AccountRecord& a = account.data;
    Currency running;
    tab.txtAmtRcvd = tab.labUnapplied = tab.labPrinIntDue = tab.labTotDue = kZero;
    const QDate received = ReceivedDate(tab);
    tab.dbgPost.clear();
    tab.gridEditable = false;
    if (a.Balance <= Currency() || account.payments.empty())
        return;
    tab.applyColumnsHidden = tab.chkShowAll;

    const Currency installment = V(tab.labPayment);
    const int term = static_cast<int>(lm::Val(tab.labTerm));
    const Currency balloon = V(tab.labBalloon);
    int last = 0;
    bool finalListed = false;

    // The row of an installment not yet paid; `accrued` whether the last
    // regular installment takes the interest accrued to the received date.
    const auto list = [&](const PaymentRow& p, bool accrued) {
        const Currency paid = collectedOn(account.payments, p.pmtNo);
        if (p.pmtNo <= 0 || p.pmtNo == last || paid >= installment)
            return false;
        last = p.pmtNo;
        PostRow row;
        row[Apply] = QStringLiteral("...");
        row[PmtNo] = QString::number(p.pmtNo);
        row[DueDate] = dateText(p.due);
        Currency balance;
        if (p.pmtNo < term)
            balance = installment - paid;
        else if (p.pmtNo == term)
            balance = (a.PrinOwed + (accrued ? a.AccruedInt : Currency())) - (balloon + running);
        else
            balance = p.principalDue;
        row[Balance] = fmt6(balance);
        running += V(row[Balance]);
        tab.dbgPost.push_back(row);
        return true;
    };

    for (const PaymentRow& p : account.payments) {
        if (!tab.chkShowAll && p.due.isValid() && received.isValid() && p.due > received)
            break;
        if (!tab.chkShowAll && (!p.due.isValid() || !received.isValid()))
            break;
        if (list(p, true)) {
            PostRow& row = tab.dbgPost.back();
            for (int c = PrinInt; c <= Interest; ++c)
                row[c] = kZero;
            if (term <= p.pmtNo)
                finalListed = true;
        }
    }
    if (tab.dbgPost.empty() && !tab.chkShowAll) {
        // Before the first unpaid due date: the next installment alone.
        last = 0;
        for (const PaymentRow& p : account.payments)
            if (list(p, false))
                break;
    }
    if (last > term)
        running -= balloon;
    totalsDue(tab, running);
    if (!tab.dbgPost.empty())
        tab.txtAmtRcvd = tab.labUnapplied = tab.labTotDue;
    tab.row = 0;
    tab.col = PrinInt;
    if (!tab.chkShowAll && V(tab.txtAmtRcvd) > Currency())
        tab.gridEditable = true;

    if (tab.dbgPost.empty() && a.PrinOwed > Currency()) {
        // Every installment is paid but principal remains.
        PostRow row;
        row[Apply] = QStringLiteral("...");
        row[PmtNo] = QString::number(term);
        row[DueDate] = dateText(account.today);
        row[Balance] = a.PrinOwed.toText();
        tab.dbgPost.push_back(row);
        running = a.PrinOwed;
        tab.txtAmtRcvd = a.PrinOwed.toText();
        totalsDue(tab, running);
    }
    if (finalListed)
        GetPO(tab, account);
}

Currency PaymentTotal(const PostingTab& tab, int kind)
{
    if (tab.dbgPost.empty())
        return {};
    Currency pi, adjusts, lates;
    for (const PostRow& r : tab.dbgPost) {
        pi += V(r[PrinInt]);
        adjusts += V(r[Adjusts]);
        lates += V(r[Lates]);
    }
    pi = pi.roundedToCents();
    adjusts = adjusts.roundedToCents();
    lates = lates.roundedToCents();
    switch (kind) {
    case 1: return pi;
    case 2: return adjusts;
    case 3: return lates;
    case 4: return (V(tab.txtAmtRcvd) - (pi + adjusts + lates)).roundedToCents();
    case 5: return pi + adjusts + lates;
    case 6: return adjusts + lates;
    default: return {};
    }
}

void AdjustInterest(PostingTab& tab, const PostingAccount& account)
{
    if (!ReceivedDate(tab).isValid())
        return;
    Currency owed = InterestOwedAt(tab, account.data, account.rateBasis);
    for (std::size_t r = 0; r < tab.dbgPost.size(); ++r) {
        PostRow& row = tab.dbgPost[r];
        const Currency pi = V(row[PrinInt]);
        Currency principal, interest;
        if (owed > pi) {
            interest = pi;
        } else if (owed < pi) {
            interest = owed;
            principal = pi - owed;
        } else {
            interest = owed;
        }
        owed -= interest;
        // The cell being typed in keeps its text as typed.
        if (tab.col != PrinInt && int(r) != tab.row)
            row[PrinInt] = fmt6(pi);
        row[Adjusts] = fmt6(V(row[Adjusts]));
        row[Lates] = fmt6(V(row[Lates]));
        row[Principal] = fmt6(principal);
        row[Interest] = fmt6(interest);
    }
}

void AutoApply(PostingTab& tab, const PostingAccount& account)
{
    for (int r = 0; r < int(tab.dbgPost.size()); ++r) {
        tab.row = r;
        applyOne(tab, r, V(tab.labAdjusts) - PaymentTotal(tab, 2), V(tab.labLateFees) - PaymentTotal(tab, 3));
        tab.labUnapplied = PaymentTotal(tab, 4).toText();
    }
    AdjustInterest(tab, account);
    tab.row = 0;
    tab.col = PrinInt;
}

void ApplyRow(PostingTab& tab, const PostingAccount& account, int r)
{
    if (r < 0 || r >= int(tab.dbgPost.size()))
        return;
    applyOne(tab, r, V(tab.labAdjusts) - PaymentTotal(tab, 2), V(tab.labLateFees) - PaymentTotal(tab, 3));
    tab.row = r;
    tab.col = Apply;
    AdjustInterest(tab, account);
    tab.labUnapplied = PaymentTotal(tab, 4).toText();
    tab.col = PrinInt;
}

void SeeSaw(PostingTab& tab, int changedColumn)
{
    if (tab.row < 0 || tab.row >= int(tab.dbgPost.size()))
        return;
    PostRow& row = tab.dbgPost[std::size_t(tab.row)];
    if (changedColumn == Principal)
        row[Interest] = fmt6(V(row[PrinInt]) - V(row[Principal]));
    else if (changedColumn == Interest)
        row[Principal] = fmt6(V(row[PrinInt]) - V(row[Interest]));
    if (V(row[PrinInt]).isZero())
        row[Principal] = row[Interest] = kZero;
}

void ClearAllRows(PostingTab& tab, const PostingAccount& account)
{
    for (PostRow& r : tab.dbgPost)
        clearRow(r);
    tab.col = Apply;
    AdjustInterest(tab, account);
    tab.labUnapplied = PaymentTotal(tab, 4).toText();
    tab.row = 0;
    tab.col = PrinInt;
}

void ClearSelectedRow(PostingTab& tab, const PostingAccount& account)
{
    if (tab.row < 0 || tab.row >= int(tab.dbgPost.size()))
        return;
    clearRow(tab.dbgPost[std::size_t(tab.row)]);
    const int col = tab.col;
    tab.col = Apply;
    AdjustInterest(tab, account);
    tab.col = col;
    tab.labUnapplied = PaymentTotal(tab, 4).toText();
}

std::vector<PaymentEntry> PaymentEntries(const PostingTab& tab)
{
    std::vector<PaymentEntry> out;
    for (int r = 0; r < int(tab.dbgPost.size()); ++r) {
        const PostRow& row = tab.dbgPost[std::size_t(r)];
        PaymentEntry e;
        e.gridRow = r;
        e.pmtNo = static_cast<int>(lm::Val(row[PmtNo]));
        e.adjustments = V(row[Adjusts]);
        e.lateFees = V(row[Lates]);
        e.principal = V(row[Principal]);
        e.interest = V(row[Interest]);
        if (e.total() > Currency())
            out.push_back(e);
    }
    return out;
}

PostRefusal CheckPayment(const PostingTab& tab)
{
    if (tab.dbgPost.empty())
        return PostRefusal::NoRows;
    if (!V(tab.labUnapplied).isZero())
        return PostRefusal::Unapplied;
    if (V(tab.txtAmtRcvd).isZero())
        return PostRefusal::NoAmount;
    // A paid charge deleted afterwards leaves a negative amount owed; it
    // still allows a payment with nothing applied to it.
    if (std::max(V(tab.labLateFees), Currency()) < PaymentTotal(tab, 3))
        return PostRefusal::LatesTooHigh;
    if (std::max(V(tab.labAdjusts), Currency()) < PaymentTotal(tab, 2))
        return PostRefusal::AdjustsTooHigh;
    const QDate received = ReceivedDate(tab);
    if (!received.isValid())
        return PostRefusal::BadDate;
    if (lm::IsDate(tab.labLastPmt) && received < lm::CDate(tab.labLastPmt))
        return PostRefusal::DateBeforeLast;
    if (PaymentEntries(tab).empty())
        return PostRefusal::NothingApplied;
    return PostRefusal::None;
}

QString RefusalMessage(PostRefusal refusal, const PostingTab& tab)
{
    switch (refusal) {
    case PostRefusal::Unapplied: return QStringLiteral("The unapplied amount must be equal to zero!");
    case PostRefusal::NoAmount: return QStringLiteral("You must specify an amount received!");
    case PostRefusal::LatesTooHigh:
        return QStringLiteral("The applied late fees cannot exceed the amount of late fees owed!");
    case PostRefusal::AdjustsTooHigh:
        return QStringLiteral("The applied adjustments cannot exceed the amount of adjustments owed!");
    case PostRefusal::BadDate:
        return QStringLiteral("The date received is not a valid date! Please enter the date the payment was received.");
    case PostRefusal::DateBeforeLast:
        return QStringLiteral("All payments must be posted in order and you have already posted one or more payments "
                              "after this selected date! Please choose a date that is equal to or greater than ")
            + tab.labLastPmt + QStringLiteral(".");
    case PostRefusal::NothingApplied:
        return QStringLiteral("Nothing of the amount received has been applied to principal, interest, adjustments or "
                              "late fees! No payment was recorded.");
    case PostRefusal::None:
    case PostRefusal::NoRows: break;
    }
    return {};
}

QString ReadPostingBasis(lm::Database& db, int deal)
{
    QString text;
    for (const char* table : {"[BHPH_Payments]", "[BHPH_Adjusts]"}) {
        const lm::QueryResult r = db.query(
            QStringLiteral("Select rowid, * From %1 Where [Deal#] = ? Order By rowid").arg(QLatin1String(table)), {deal});
        for (const QVariantList& row : r.rows) {
            for (const QVariant& v : row)
                text += (v.isNull() ? QStringLiteral("-") : v.toString()) + u'|';
            text += u'\n';
        }
        text += QStringLiteral("--\n");
    }
    return text;
}

int WritePayment(const lm::DatabasePtr& db, int deal, std::optional<int> company, const PostingTab& tab,
                 const AccountRules& rules, const QString& basis)
{
    if (CheckPayment(tab) != PostRefusal::None)
        lm::Raise(5, QStringLiteral("Invalid procedure call or argument"));
    const QDate received = ReceivedDate(tab);
    const std::vector<PaymentEntry> entries = PaymentEntries(tab);
    lm::Transaction t(*db);
    // The split was worked out on the rows the grid was built from; another
    // workstation's posting since then would have it pay interest twice.
    if (ReadPostingBasis(*db, deal) != basis)
        return kChangedElsewhere;
    for (const PaymentEntry& e : entries) {
        const lm::QueryResult found = db->query(
            QStringLiteral("Select rowid, [Pmt#], [Due Date], [Total Amount] From [BHPH_Payments] Where [Deal#] = ? "
                           "And [Pmt#] = ? Order By [Received] Asc, rowid Asc Limit 1"),
            {deal, e.pmtNo});
        if (found.isEmpty())
            lm::Raise(3021, QStringLiteral("No current record."));
        const QVariantList& f = found.rows[0];
        const Currency pi = V(tab.dbgPost[std::size_t(e.gridRow)][PrinInt]);
        const int installment = pi.isZero() ? 0 : f[1].toInt();
        const QVariantList amounts{e.total().toDouble(), e.principal.toDouble(), e.interest.toDouble(),
                                   e.lateFees.toDouble(), e.adjustments.toDouble()};
        if (Currency::fromVariant(f[3]).isZero() && installment > 0) {
            db->execute(QStringLiteral("Update [BHPH_Payments] Set [Received] = ?, [Total Amount] = ?, [Principal] = ?, "
                                       "[Interest] = ?, [Late Fees] = ?, [Adjustments] = ? Where rowid = ?"),
                        QVariantList{received} + amounts + QVariantList{f[0]});
        } else {
            db->execute(QStringLiteral("Insert Into [BHPH_Payments] ([Deal#], [Pmt#], [Received], [Due Date], "
                                       "[Total Amount], [Principal], [Interest], [Late Fees], [Adjustments]) "
                                       "Values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        QVariantList{deal, installment, received, f[2]} + amounts);
        }
    }
    AccountRecord refreshed;
    SaveAccount(db, deal, company, rules, refreshed);
    t.commit();
    return static_cast<int>(entries.size());
}

void AfterPosting(PostingTab& tab, const PostingAccount& account)
{
    ClearAllRows(tab, account);
    tab.txtAmtRcvd.clear();
    tab.labUnapplied.clear();
}

} // namespace accounts
