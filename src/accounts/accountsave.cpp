#include "accounts/accountsave.h"

#include "accounts/rowreader.h"
#include "platform/basic.h"

#include <QHash>
#include <sqlite3.h>
#include <algorithm>
#include <tuple>

namespace accounts {
namespace {

QVariant dateValue(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }
QVariant money(Currency c) { return c.toDouble(); }

void storeFigures(lm::Database& db, qint64 rowid, const AccountRecord& a, const LateCaps& caps)
{
    db.execute(QStringLiteral(
                   "Update [BHPH_Accounts] Set [Balance] = ?, [AdjustTot] = ?, [AdjustPaid] = ?, [AdjustOwed] = ?, "
                   "[LatesTot] = ?, [LatesPaid] = ?, [LatesOwed] = ?, [PrinTot] = ?, [PrinPaid] = ?, [PrinOwed] = ?, "
                   "[InterestTot] = ?, [InterestPaid] = ?, [InterestOwed] = ?, [NextDueDate] = ?, [LastPmtDate] = ?, "
                   "[OddDays] = ?, [DailyInt] = ?, [CurrentPO] = ?, [CurrentInterestDue] = ?, [CurrentPmtNo] = ?, "
                   "[PastDue] = ?, [CurrentPrinDue] = ?, [PayPeriods] = ?, [LatesCat1] = ?, [LatesCat2] = ?, "
                   "[LatesCat3] = ?, [TotPaid] = ?, [PmtsMissed] = ?, [PmtsMade] = ?, [PmtsLeft] = ?, "
                   "[GrossOrig] = ?, [GrossStanding] = ?, [LateCap1] = ?, [LateCap2] = ?, [LateCap3] = ? "
                   "Where rowid = ?"),
               {money(a.Balance), money(a.AdjustTot), money(a.AdjustPaid), money(a.AdjustOwed), money(a.LatesTot),
                money(a.LatesPaid), money(a.LatesOwed), money(a.PrinTot), money(a.PrinPaid), money(a.PrinOwed),
                money(a.InterestTot), money(a.InterestPaid), money(a.InterestOwed), dateValue(a.NextDueDate),
                dateValue(a.LastPmtDate), a.OddDays, money(a.DailyInt), money(a.CurrentPO),
                money(a.CurrentInterestDue), a.CurrentPmtNo, money(a.PastDue), money(a.CurrentPrinDue), a.PayPeriods,
                a.LatesCat1, a.LatesCat2, a.LatesCat3, money(a.TotPaid), a.PmtsMissed, a.PmtsMade, a.PmtsLeft,
                money(a.GrossOrig), money(a.GrossStanding), caps.late1, caps.late2, caps.late3, rowid});
}

// The deal fields the figures take, for every account at once.
struct DealFields {
    double apr = 0;
    QDate delivery;
    Currency balloon, payment;
    int term = 0;
    int payPeriods = 12;
};

// The deals and adjustment sums of every account, read at once.
struct AccountTables {
    QHash<int, DealFields> deals;
    QHash<int, std::pair<Currency, Currency>> adjusts; // Type 0, Type 1
};

AccountTables readTables(lm::Database& db)
{
    AccountTables t;
    {
        lm::Statement s = db.prepare(QStringLiteral(
            "Select [Deal_Number], [APR], [DeliveryDate], [TaxRate2], [Payment], [Term], [PmtFrequency] From [DealInfo] "
            "Where [Deal_Number] In (Select [Deal#] From [BHPH_Accounts]) Order By rowid"));
        while (s.next()) {
            const int deal = s.value(0).toInt();
            if (t.deals.contains(deal))
                continue;
            DealFields d;
            d.apr = s.value(1).toDouble();
            d.delivery = rowreader::DateOf(s.value(2));
            d.balloon = Currency::fromVariant(s.value(3));
            d.payment = Currency::fromDouble(lm::Val(s.value(4).toString()));
            d.term = static_cast<int>(lm::Val(s.value(5).toString()));
            d.payPeriods = PaymentsPerYear(s.value(6).toString());
            t.deals.insert(deal, d);
        }
    }
    // One pass over the table: its Deal# index would cost a seek per row.
    lm::Statement s = db.prepare(QStringLiteral("Select [Deal#], [Type], Sum([Amount]) From [BHPH_Adjusts] Not Indexed "
                                                "Where [Type] In (0, 1) Group By [Deal#], [Type]"));
    while (s.next()) {
        auto& pair = t.adjusts[s.value(0).toInt()];
        (s.value(1).toInt() == 0 ? pair.first : pair.second) = Currency::fromVariant(s.value(2));
    }
    return t;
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
    const AccountTables tables = readTables(*db);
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
        std::stable_sort(rows.payments.begin(), rows.payments.end(),
                         [](const PaymentRow& a, const PaymentRow& b) { return a.pmtNo < b.pmtNo; });
        DealFields d;
        if (const auto found = tables.deals.constFind(deal); found != tables.deals.cend()) {
            d = *found;
            rows.dealApr = d.apr;
            rows.dealDelivery = d.delivery;
        }
        const auto adj = tables.adjusts.value(deal);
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
    lm::Statement pay = db->prepare(QStringLiteral("Select rowid, [Deal#], ") + rowreader::kPaymentColumns
                                    + QStringLiteral(" From [BHPH_Payments]"));
    while (!pending.isEmpty() && pay.next()) {
        const auto it = pending.find(sqlite3_column_int(pay.handle(), 1));
        if (it == pending.end())
            continue;
        it->payments.push_back(rowreader::ReadPayment(pay, 2));
        if (sqlite3_column_int64(pay.handle(), 0) >= it->lastRow) {
            finish(it.key(), *it);
            pending.erase(it);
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
    storeFigures(*db, rowid.toLongLong(), a, rules.caps);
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
    constexpr int kBatch = 500;
    std::unique_ptr<lm::Transaction> batch;
    int done = 0;
    int count = 0;
    {
        const QVariant n = db->scalar(QStringLiteral("Select Count(*) From [BHPH_Accounts]"));
        count = n.toInt();
    }
    if (count == 0)
        return 0;
    forEachAccount(db, company, rules, [&](qint64 rowid, int, const AccountRecord& a, bool lastInOrder) {
        if (!batch)
            batch = std::make_unique<lm::Transaction>(*db);
        storeFigures(*db, rowid, a, rules.caps);
        if (lastInOrder)
            last = a;
        ++done;
        if (done % kBatch == 0 || done == count) {
            batch->commit();
            batch.reset();
        }
        if (progress)
            progress(done, count);
    });
    if (batch)
        batch->commit();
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
