#include "accounts/accountsave.h"

#include "accounts/rowreader.h"
#include "platform/basic.h"

#include <QHash>
#include <sqlite3.h>
#include <algorithm>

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
    lm::Statement s = db.prepare(QStringLiteral(
        "Select [Deal#], [Type], Sum([Amount]) From [BHPH_Adjusts] Where [Type] In (0, 1) Group By [Deal#], [Type]"));
    while (s.next()) {
        auto& pair = t.adjusts[s.value(0).toInt()];
        (s.value(1).toInt() == 0 ? pair.first : pair.second) = Currency::fromVariant(s.value(2));
    }
    return t;
}

// Walks the accounts in deal-number order beside one pass over the payment
// rows in the same order (the Deal# index), so each account's rows are
// gathered as the pass reaches them and only one account's rows are held.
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
    lm::Statement pay = db->prepare(QStringLiteral("Select [Deal#], ") + rowreader::kPaymentColumns
                                    + QStringLiteral(" From [BHPH_Payments] Order By [Deal#], rowid"));
    bool more = pay.next();
    AccountRows rows;
    int gathered = 0;
    bool any = false;
    for (const auto& [deal, rowid] : accounts) {
        if (!any || deal != gathered) {
            rows = AccountRows();
            while (more && sqlite3_column_int(pay.handle(), 0) < deal)
                more = pay.next();
            while (more && sqlite3_column_int(pay.handle(), 0) == deal) {
                rows.payments.push_back(rowreader::ReadPayment(pay, 1));
                more = pay.next();
            }
            std::stable_sort(rows.payments.begin(), rows.payments.end(),
                             [](const PaymentRow& a, const PaymentRow& b) { return a.pmtNo < b.pmtNo; });
            gathered = deal;
            any = true;
        }
        DealFields d;
        rows.dealApr.reset();
        rows.dealDelivery = QDate();
        if (const auto found = tables.deals.constFind(deal); found != tables.deals.cend()) {
            d = *found;
            rows.dealApr = d.apr;
            rows.dealDelivery = d.delivery;
        }
        const auto adj = tables.adjusts.value(deal);
        rows.adjustTot = adj.first;
        rows.latesTot = adj.second;
        rows.grossOrig = rowreader::TotalGross(profits, deal);
        AccountRecord kept;
        kept.PayPeriods = d.payPeriods;
        each(rowid, deal, ComputeAccount(rows, d.balloon, d.payment, d.term, rules, kept));
    }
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
    std::vector<std::pair<int, AccountRecord>> out;
    forEachAccount(db, company, rules, [&](qint64, int deal, const AccountRecord& a) { out.emplace_back(deal, a); });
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
    forEachAccount(db, company, rules, [&](qint64 rowid, int, const AccountRecord& a) {
        if (!batch)
            batch = std::make_unique<lm::Transaction>(*db);
        storeFigures(*db, rowid, a, rules.caps);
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
