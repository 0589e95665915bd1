/*
 * Reads, shows and changes one deal's rows of BHPH_Payments. readRows turns a filtered query into
 * HistoryRow values in the grid's order, and the text helpers turn those rows and an AccountRecord
 * into cells and label texts. Each change reads and writes inside a transaction that it commits at
 * its end. DeleteThrough and DeleteFollowing share deleteRange and differ only in the Pmt#
 * comparison. A row with zero Principal Due counts as one a posting added and is deleted, while an
 * installment's own row is only cleared.
 */
#include "accounts/history.h"

#include "accounts/rowreader.h"
#include "accounts/schedule.h"
#include "platform/basic.h"

namespace accounts {

namespace {

// The labels' format; the grid's cells use kCurrency, which has one digit placeholder fewer.
const QString kMoney = QStringLiteral("#######0.00");
const QString kCurrency = QStringLiteral("######0.00");

QString money(Currency c) { return lm::Format(c.toDouble(), kMoney); }
QString cell(Currency c) { return lm::Format(c.toDouble(), kCurrency); }
QString date(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString(); }

// What was received on a row goes; its schedule stays.
void clearRow(lm::Database& main, qint64 rowid)
{
    main.execute(QStringLiteral("Update [BHPH_Payments] Set [Received] = Null, [Principal] = 0, [Interest] = 0, "
                                "[Total Amount] = 0, [Adjustments] = 0, [Late Fees] = 0 Where rowid = ?"),
                 {rowid});
}

// The rows of installments in a range: those a posting added are deleted,
// the installments' own rows cleared.
int deleteRange(lm::Database& main, int deal, const QString& range, int n)
{
    // The range is appended to the query text and n is bound to its one placeholder; the read and
    // every delete or clear commit together.
    lm::Transaction t(main);
    int changed = 0;
    const lm::QueryResult rows = main.query(
        QStringLiteral("Select rowid, [Principal Due] From [BHPH_Payments] Where [Deal#] = ? And ") + range, {deal, n});
    for (const QVariantList& r : rows.rows) {
        // Zero Principal Due is the same test as HistoryRow::added. Every matched row is counted,
        // even one that was already clear.
        if (Currency::fromVariant(r[1]) == Currency())
            main.execute(QStringLiteral("Delete From [BHPH_Payments] Where rowid = ?"), {r[0]});
        else
            clearRow(main, r[0].toLongLong());
        ++changed;
    }
    t.commit();
    return changed;
}

// The rows of the account that `where` (bound to `params`) selects, in the grid's order.
std::vector<HistoryRow> readRows(lm::Database& main, const QString& where, const QVariantList& params)
{
    std::vector<HistoryRow> rows;
    // rowid comes last, so rows with the same Pmt# and Received come back in the same order on
    // every read.
    lm::Statement s = main.prepare(QStringLiteral("Select rowid, ") + rowreader::kPaymentColumns
                                   + QStringLiteral(" From [BHPH_Payments] Where ") + where
                                   + QStringLiteral(" Order By [Pmt#] Asc, [Received] Asc, rowid Asc"));
    s.bind(params);
    while (s.next()) {
        HistoryRow row;
        row.rowid = s.value(0).toLongLong();
        row.p = rowreader::ReadPayment(s, 1);
        rows.push_back(row);
    }
    return rows;
}

} // namespace

std::vector<HistoryRow> ReadHistory(lm::Database& main, int deal)
{
    return readRows(main, QStringLiteral("[Deal#] = ?"), {deal});
}

QStringList HistoryCaptions()
{
    return {QStringLiteral("Pmt#"),        QStringLiteral("Due Date"),   QStringLiteral("Principal Due"),
            QStringLiteral("Interest Due"), QStringLiteral("Received On"), QStringLiteral("Total Paid"),
            QStringLiteral("Principal"),   QStringLiteral("Interest"),   QStringLiteral("Late Fees"),
            QStringLiteral("Adjustments")};
}

// The cells follow the HistoryColumn order and HistoryCaptions; a new column must be added in all
// three.
QStringList HistoryTexts(const HistoryRow& row)
{
    const PaymentRow& p = row.p;
    return {QString::number(p.pmtNo), date(p.due),       cell(p.principalDue), cell(p.interestDue),
            date(p.received),         cell(p.totalAmount), cell(p.principal),  cell(p.interest),
            cell(p.lateFees),         cell(p.adjustments)};
}

HistoryFigures HistoryFiguresOf(const AccountRecord& a)
{
    // LatesOwed and AdjustOwed each feed two labels, and labUTot shows the same Balance as
    // labBalance.
    HistoryFigures f;
    f.labBalance = money(a.Balance);
    f.labPO = money(a.CurrentPO);
    f.labUnpaidLate = money(a.LatesOwed);
    f.labUnpaidAdjust = money(a.AdjustOwed);
    // Added up from the texts shown, so the total agrees with its parts to the cent.
    f.labTotPO = lm::Format(lm::Val(f.labPO) + lm::Val(f.labUnpaidLate) + lm::Val(f.labUnpaidAdjust), kMoney);
    f.labCPrin = money(a.PrinPaid);
    f.labCInt = money(a.InterestPaid);
    f.labCLate = money(a.LatesPaid);
    f.labCAdjust = money(a.AdjustPaid);
    f.labCTot = money(a.TotPaid);
    f.labUPrin = money(a.PrinOwed);
    f.labUInt = money(a.InterestOwed);
    f.labULate = money(a.LatesOwed);
    f.labUAdjust = money(a.AdjustOwed);
    f.labUTot = money(a.Balance);
    f.labLate30 = QString::number(a.LatesCat1);
    f.labLate60 = QString::number(a.LatesCat2);
    f.labLate90 = QString::number(a.LatesCat3);
    return f;
}

int LastInstallment(int term, Currency balloon)
{
    // A balloon counts only when above zero: term 36 with a 500.00 balloon gives 37, and with none
    // gives 36.
    return balloon > Currency() ? term + 1 : term;
}

QString DeleteThroughQuestion(int n)
{
    return QStringLiteral("Delete payment entries (1 Through ") + lm::Str(n) + QStringLiteral(")?  Are you sure?");
}

QString DeleteFollowingQuestion(int n, int last)
{
    return QStringLiteral("Delete payment entries (") + lm::Str(n) + QStringLiteral(" Through ") + lm::Str(last)
        + QStringLiteral(")?  Are you sure?");
}

QString MakeCurrentQuestion(int n)
{
    return QStringLiteral("Auto-Register payment entries (1 Through ") + lm::Str(n)
        + QStringLiteral(")?  Are you sure?\r(Warning - this action will overwrite any existing payment entries)");
}

QString LateCategoryAnswer(const QString& answer, const QString& current)
{
    if (answer.isEmpty())
        return current;
    // Example: " 45 days" gives Val 45 and the text "45", while "abc" gives "0"; the last trim
    // drops any blank around Str's text.
    return lm::Str(lm::Val(answer.trimmed())).trimmed();
}

EntryDeleted DeleteEntry(lm::Database& main, int deal, const HistoryRow& shown)
{
    lm::Transaction t(main);
    // The row must match both rowid and deal, and the whole PaymentRow must equal the one shown,
    // not only its amounts.
    const std::vector<HistoryRow> now
        = readRows(main, QStringLiteral("rowid = ? And [Deal#] = ?"), {shown.rowid, deal});
    if (now.empty() || !(now.front().p == shown.p))
        return EntryDeleted::ChangedElsewhere;
    EntryDeleted done = EntryDeleted::Cleared;
    if (shown.added()) {
        main.execute(QStringLiteral("Delete From [BHPH_Payments] Where rowid = ?"), {shown.rowid});
        done = EntryDeleted::Removed;
    } else {
        clearRow(main, shown.rowid);
    }
    t.commit();
    return done;
}

int DeleteThrough(lm::Database& main, int deal, int n)
{
    return deleteRange(main, deal, QStringLiteral("[Pmt#] <= ?"), n);
}

int DeleteFollowing(lm::Database& main, int deal, int n)
{
    return deleteRange(main, deal, QStringLiteral("[Pmt#] >= ?"), n);
}

std::vector<int> MakeCurrentThrough(lm::Database& main, int deal, int n)
{
    std::vector<int> missing;
    lm::Transaction t(main);
    for (int k = 1; k <= n; ++k) {
        // The installment's own row is the scheduled one; a row a posting
        // added would leave its amounts beside the registered ones.
        const QVariant own = main.scalar(
            QStringLiteral("Select rowid From [BHPH_Payments] Where [Deal#] = ? And [Pmt#] = ? "
                           "Order By ([Principal Due] = 0) Asc, rowid Asc Limit 1"),
            {deal, k});
        // The query sorts rows with a nonzero Principal Due first, since (x = 0) is 0 for them,
        // then by rowid. With rows 12 (due 0.00) and 15 (due 200.00) it keeps 15; when all are
        // zero, the lowest rowid is kept. A null result means installment k has no row.
        if (own.isNull()) {
            missing.push_back(k);
            continue;
        }
        // Every other row of installment k is deleted before RegisterScheduledPayment writes the
        // scheduled figures onto the kept one; all of it commits only after the last installment.
        main.execute(QStringLiteral("Delete From [BHPH_Payments] Where [Deal#] = ? And [Pmt#] = ? And rowid <> ?"),
                     {deal, k, own});
        RegisterScheduledPayment(main, deal, k);
    }
    t.commit();
    return missing;
}

} // namespace accounts
