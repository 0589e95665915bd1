#include "accounts/accountsave.h"

#include "accounts/rowreader.h"
#include "platform/basic.h"
#include "platform/db/cells.h"
#include "platform/db/damagetold.h"
#include "platform/db/dbvalue.h"

#include <QHash>
#include <QScopeGuard>
#include <sqlite3.h>
#include <algorithm>
#include <array>
#include <optional>
#include <tuple>

namespace accounts {
namespace {

// The figures of accounts into their rows through one statement, each value
// bound as the data layer binds it (money as a double, a day as its ISO text).
// A row whose stored figures all equal the new ones is left alone: the
// comparison takes the column's type as storing would, so the row reads the
// same either way, and an unchanged account costs no journal page.
class FigureWriter {
public:
    explicit FigureWriter(lm::Database& db)
        : st_(db.prepare(updateText()))
    {
    }

    void store(qint64 rowid, const AccountRecord& a, const LateCaps& caps)
    {
        sqlite3_stmt* s = st_.handle();
        int at = 0;
        const auto money = [&](Currency c) { sqlite3_bind_double(s, ++at, c.toDouble()); };
        const auto whole = [&](qint64 v) { sqlite3_bind_int64(s, ++at, v); };
        const auto day = [&](const QDate& d) {
            if (!d.isValid())
                return void(sqlite3_bind_null(s, ++at));
            const QByteArray text = lm::isoText(d).toUtf8();
            sqlite3_bind_text(s, ++at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        };
        for (const Currency c : {a.Balance, a.AdjustTot, a.AdjustPaid, a.AdjustOwed, a.LatesTot, a.LatesPaid,
                                 a.LatesOwed, a.PrinTot, a.PrinPaid, a.PrinOwed, a.InterestTot, a.InterestPaid,
                                 a.InterestOwed})
            money(c);
        day(a.NextDueDate);
        day(a.LastPmtDate);
        whole(a.OddDays);
        money(a.DailyInt);
        money(a.CurrentPO);
        money(a.CurrentInterestDue);
        whole(a.CurrentPmtNo);
        money(a.PastDue);
        money(a.CurrentPrinDue);
        for (const int v : {a.PayPeriods, a.LatesCat1, a.LatesCat2, a.LatesCat3})
            whole(v);
        money(a.TotPaid);
        for (const int v : {a.PmtsMissed, a.PmtsMade, a.PmtsLeft})
            whole(v);
        money(a.GrossOrig);
        money(a.GrossStanding);
        for (const int v : {caps.late1, caps.late2, caps.late3})
            whole(v);
        whole(rowid);
        while (st_.next()) {
        }
        sqlite3_reset(s);
    }

private:
    static QString updateText()
    {
        static const char* const kFields[]
            = {"Balance", "AdjustTot", "AdjustPaid", "AdjustOwed", "LatesTot", "LatesPaid", "LatesOwed", "PrinTot",
               "PrinPaid", "PrinOwed", "InterestTot", "InterestPaid", "InterestOwed", "NextDueDate", "LastPmtDate",
               "OddDays", "DailyInt", "CurrentPO", "CurrentInterestDue", "CurrentPmtNo", "PastDue", "CurrentPrinDue",
               "PayPeriods", "LatesCat1", "LatesCat2", "LatesCat3", "TotPaid", "PmtsMissed", "PmtsMade", "PmtsLeft",
               "GrossOrig", "GrossStanding", "LateCap1", "LateCap2", "LateCap3"};
        QStringList set, changed;
        int at = 0;
        for (const char* field : kFields) {
            const QString param = QStringLiteral("?%1").arg(++at);
            set << QStringLiteral("[%1] = %2").arg(QLatin1String(field), param);
            changed << QStringLiteral("[%1] Is Not %2").arg(QLatin1String(field), param);
        }
        return QStringLiteral("Update [BHPH_Accounts] Set %1 Where rowid = ?%2 And (%3)")
            .arg(set.join(QStringLiteral(", ")))
            .arg(at + 1)
            .arg(changed.join(QStringLiteral(" Or ")));
    }

    lm::Statement st_;
};

// The adjustment sums of every account (Type 0, Type 1), read in one pass.
// They are summed as SQL's Sum sums (exactly while every amount is whole,
// else in doubles in the order read) without its sort of every row by group.
QHash<int, std::pair<Currency, Currency>> readAdjusts(lm::Database& db)
{
    struct Sum {
        qint64 whole = 0;
        double real = 0;
        bool approx = false;
        Currency value() const { return Currency::fromVariant(approx ? QVariant(real) : QVariant(whole)); }
    };
    QHash<int, std::array<Sum, 2>> sums;
    const lm::CellReader add = [&sums](sqlite3_value** cells, int) {
        Sum& sum = sums[sqlite3_value_int(cells[0])][sqlite3_value_int(cells[1]) == 0 ? 0 : 1];
        sqlite3_value* amount = cells[2];
        switch (sqlite3_value_numeric_type(amount)) {
        case SQLITE_NULL:
            return;
        case SQLITE_INTEGER: {
            const qint64 v = sqlite3_value_int64(amount);
            sum.real += double(v);
            sum.approx = sum.approx || qAddOverflow(sum.whole, v, &sum.whole);
            return;
        }
        default:
            sum.real += sqlite3_value_double(amount);
            sum.approx = true;
        }
    };
    lm::Statement s = db.prepare(QStringLiteral(
        "Select lm_cells(?, [Deal#], [Type], [Amount]) From [BHPH_Adjusts] Not Indexed Where [Type] In (0, 1)"));
    lm::BindCells(s, 1, add);
    while (s.next()) {
    }
    QHash<int, std::pair<Currency, Currency>> adjusts;
    adjusts.reserve(sums.size());
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        adjusts.insert(it.key(), {(*it)[0].value(), (*it)[1].value()});
    return adjusts;
}

// Gathers each account's payment rows in one pass over the table in the order
// the rows were written (reading them in deal order through the Deal# index
// costs a seek per row) and makes the account's figures as soon as its last
// row is read, so only the rows of accounts not yet complete are held: an
// account's rows are mostly written together. Accounts are passed to `each`
// in that order; the one last in deal-number order is passed `true`.
template <typename Each>
int forEachAccount(const lm::DatabasePtr& db, std::optional<int> company, const AccountRules& rules, Each&& each)
{
    std::vector<std::pair<int, qint64>> accounts; // deal, rowid
    {
        lm::Statement s = db->prepare(QStringLiteral("Select [Deal#], rowid From [BHPH_Accounts] Order By [Deal#], rowid"));
        while (s.next())
            accounts.emplace_back(sqlite3_column_int(s.handle(), 0), sqlite3_column_int64(s.handle(), 1));
    }
    if (accounts.empty())
        return 0;
    const QHash<int, std::pair<Currency, Currency>> adjusts = readAdjusts(*db);
    const rowreader::PreloadedProfits profits(*db, company);

    // Per deal: its accounts (a range of `accounts`), the rowid of its last
    // payment row and the rows gathered so far.
    struct Pending {
        std::size_t first = 0, end = 0;
        qint64 lastRow = -1;
        std::vector<PaymentRow> payments;
    };
    QHash<int, Pending> pending;
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        Pending& p = pending[accounts[i].first];
        if (p.end == 0)
            p.first = i;
        p.end = i + 1;
    }
    {
        // Each account's end of the Deal# index, not the whole index.
        lm::Statement s = db->prepare(QStringLiteral(
            "Select a.[Deal#], (Select Max(p.rowid) From [BHPH_Payments] p Where p.[Deal#] = a.[Deal#]) "
            "From (Select Distinct [Deal#] From [BHPH_Accounts]) a"));
        while (s.next()) {
            const auto it = pending.find(sqlite3_column_int(s.handle(), 0));
            if (it != pending.end() && sqlite3_column_type(s.handle(), 1) != SQLITE_NULL)
                it->lastRow = std::max(it->lastRow, sqlite3_column_int64(s.handle(), 1));
        }
    }
    const auto finish = [&](int deal, Pending& p) {
        AccountRows rows;
        rows.payments = std::move(p.payments);
        // Mostly written in Pmt# order already: then there is nothing to move.
        const auto byNumber = [](const PaymentRow& a, const PaymentRow& b) { return a.pmtNo < b.pmtNo; };
        if (!std::is_sorted(rows.payments.begin(), rows.payments.end(), byNumber))
            std::stable_sort(rows.payments.begin(), rows.payments.end(), byNumber);
        rowreader::AccountDeal d;
        if (const rowreader::AccountDeal* found = profits.accountDeal(deal)) {
            d = *found;
            rows.dealApr = d.apr;
            rows.dealDelivery = d.delivery;
        }
        const auto adj = adjusts.value(deal);
        rows.adjustTot = adj.first;
        rows.latesTot = adj.second;
        rows.grossOrig = rowreader::TotalGross(profits, deal);
        for (std::size_t i = p.first; i < p.end; ++i) {
            AccountRecord kept;
            kept.PayPeriods = d.payPeriods;
            each(accounts[i].second, deal, ComputeAccount(rows, d.balloon, d.payment, d.term, rules, kept),
                 i + 1 == accounts.size());
        }
    };
    // Accounts without payment rows first, then each as its rows are complete.
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->lastRow < 0) {
            finish(it.key(), *it);
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    // The rows' cells are taken while the step reads them: a pass over every
    // payment row pays no locked column call per cell.
    struct {
        qint64 rowid = 0;
        int deal = 0;
        PaymentRow row;
    } read;
    const lm::CellReader take = [&read](sqlite3_value** cells, int) {
        read.rowid = sqlite3_value_int64(cells[0]);
        read.deal = sqlite3_value_int(cells[1]);
        read.row = rowreader::ReadPayment(cells + 2);
    };
    lm::Statement pay = db->prepare(QStringLiteral("Select lm_cells(?, rowid, [Deal#], ") + rowreader::kPaymentColumns
                                    + QStringLiteral(") From [BHPH_Payments]"));
    lm::BindCells(pay, 1, take);
    // An account's rows mostly follow one another: its entry is kept at hand.
    int current = 0;
    Pending* at = nullptr;
    while (!pending.isEmpty() && pay.next()) {
        const int deal = read.deal;
        if (!at || deal != current) {
            const auto it = pending.find(deal);
            at = it == pending.end() ? nullptr : &*it;
            current = deal;
        }
        if (!at)
            continue;
        at->payments.push_back(read.row);
        if (read.rowid >= at->lastRow) {
            finish(deal, *at);
            pending.remove(deal);
            at = nullptr;
        }
    }
    // Rows the pass no longer saw (none while it holds the file).
    for (auto it = pending.begin(); it != pending.end(); ++it)
        finish(it.key(), *it);
    return static_cast<int>(accounts.size());
}

} // namespace

bool SaveAccount(const lm::DatabasePtr& db, int deal, std::optional<int> company, const AccountRules& rules,
                 AccountRecord& out)
{
    const QVariant rowid
        = db->scalar(QStringLiteral("Select rowid From [BHPH_Accounts] Where [Deal#] = ? Order By rowid Limit 1"), {deal});
    if (rowid.isNull())
        return false;
    DealTerms terms;
    ReadDealTerms(*db, deal, terms);
    AccountRecord kept = out;
    kept.PayPeriods = PaymentsPerYear(terms.frequency);
    const AccountRecord a = ComputeAccount(ReadAccountRows(db, deal, company), terms.balloon,
                                           Currency::fromDouble(lm::Val(terms.payment)),
                                           static_cast<int>(lm::Val(terms.term)), rules, kept);
    lm::Transaction t(*db);
    FigureWriter(*db).store(rowid.toLongLong(), a, rules.caps);
    t.commit();
    out = a;
    return true;
}

std::vector<std::pair<int, AccountRecord>> ComputeAllAccounts(const lm::DatabasePtr& db, std::optional<int> company,
                                                             const AccountRules& rules)
{
    std::vector<std::tuple<int, qint64, AccountRecord>> made;
    forEachAccount(db, company, rules,
                   [&](qint64 rowid, int deal, const AccountRecord& a, bool) { made.emplace_back(deal, rowid, a); });
    std::sort(made.begin(), made.end(),
              [](const auto& a, const auto& b) { return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b)); });
    std::vector<std::pair<int, AccountRecord>> out;
    out.reserve(made.size());
    for (auto& [deal, rowid, a] : made)
        out.emplace_back(deal, std::move(a));
    return out;
}

int SaveAllAccounts(const lm::DatabasePtr& db, std::optional<int> company, const AccountRules& rules,
                    const RefreshProgress& progress, AccountRecord& last)
{
    // The write lock comes before the first read: asked for in the middle of
    // the read pass, SQLite refuses it at once instead of waiting for another
    // workstation's save to end (a reader that waits could deadlock with the
    // writer). Holding it also keeps what is written to what was read.
    lm::Transaction writes(*db);
    const int count = db->scalar(QStringLiteral("Select Count(*) From [BHPH_Accounts]")).toInt();
    if (count == 0)
        return 0;
    FigureWriter writer(*db);
    int done = 0;
    // Every row in one transaction: one journal and one round of syncs. The
    // changed pages stay in memory until the commit rather than being written
    // part-way, which would shut the file to its readers for the rest of the
    // refresh. A failure part-way keeps the rows written before it.
    const int spill = db->scalar(QStringLiteral("PRAGMA cache_spill")).toInt();
    db->execute(QStringLiteral("PRAGMA cache_spill = OFF"));
    const auto restoreSpill = qScopeGuard([&] {
        try {
            if (spill != 0)
                db->execute(QStringLiteral("PRAGMA cache_spill = ON"));
        } catch (const std::exception& e) {
            lm::DamageOfCleanUpToPolicy(e);
        } catch (...) {
        }
    });
    try {
        forEachAccount(db, company, rules, [&](qint64 rowid, int, const AccountRecord& a, bool lastInOrder) {
            writer.store(rowid, a, rules.caps);
            if (lastInOrder)
                last = a;
            ++done;
            if (progress)
                progress(done, count);
        });
    } catch (...) {
        try {
            writes.commit();
        } catch (...) {
        }
        throw;
    }
    writes.commit();
    return done;
}

void SaveRefreshDate(lm::Database& db, const QDate& day)
{
    lm::Transaction t(db);
    const QVariant rowid = db.scalar(QStringLiteral("Select rowid From [Security] Order By rowid Limit 1"));
    if (rowid.isNull())
        db.execute(QStringLiteral("Insert Into [Security] ([Modified]) Values (?)"), {day});
    else
        db.execute(QStringLiteral("Update [Security] Set [Modified] = ? Where rowid = ?"), {day, rowid});
    t.commit();
}

QDate LastRefreshDate(lm::Database& db, const QDate& today)
{
    QDate result = today.addDays(-1);
    const lm::QueryResult r = db.query(QStringLiteral("Select [Modified] From [Security] Order By rowid Limit 1"));
    if (r.isEmpty()) {
        db.execute(QStringLiteral("Insert Into [Security] ([Modified]) Values (?)"), {result});
        return result;
    }
    const QDate stored = rowreader::DateOf(r.rows[0][0]);
    return stored.isValid() ? stored : result;
}

} // namespace accounts
