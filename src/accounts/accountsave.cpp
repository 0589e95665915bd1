#include "accounts/accountsave.h"

#include "accounts/rowreader.h"
#include "platform/basic.h"

#include <QHash>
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

struct AllRows {
    std::vector<std::pair<qint64, int>> accounts; // rowid, deal
    QHash<int, DealFields> deals;
    QHash<int, std::vector<PaymentRow>> payments;
    QHash<int, std::pair<Currency, Currency>> adjusts; // Type 0, Type 1
};

AllRows readAll(lm::Database& db)
{
    AllRows all;
    {
        lm::Statement s = db.prepare(QStringLiteral("Select rowid, [Deal#] From [BHPH_Accounts] Order By rowid"));
        while (s.next())
            all.accounts.emplace_back(s.value(0).toLongLong(), s.value(1).toInt());
    }
    {
        lm::Statement s = db.prepare(QStringLiteral(
            "Select [Deal_Number], [APR], [DeliveryDate], [TaxRate2], [Payment], [Term], [PmtFrequency] From [DealInfo] "
            "Where [Deal_Number] In (Select [Deal#] From [BHPH_Accounts]) Order By rowid"));
        while (s.next()) {
            const int deal = s.value(0).toInt();
            if (all.deals.contains(deal))
                continue;
            DealFields d;
            d.apr = s.value(1).toDouble();
            d.delivery = rowreader::DateOf(s.value(2));
            d.balloon = Currency::fromVariant(s.value(3));
            d.payment = Currency::fromDouble(lm::Val(s.value(4).toString()));
            d.term = static_cast<int>(lm::Val(s.value(5).toString()));
            d.payPeriods = PaymentsPerYear(s.value(6).toString());
            all.deals.insert(deal, d);
        }
    }
    {
        lm::Statement s = db.prepare(QStringLiteral(
            "Select [Deal#], [Type], Sum([Amount]) From [BHPH_Adjusts] Where [Type] In (0, 1) Group By [Deal#], [Type]"));
        while (s.next()) {
            auto& pair = all.adjusts[s.value(0).toInt()];
            (s.value(1).toInt() == 0 ? pair.first : pair.second) = Currency::fromVariant(s.value(2));
        }
    }
    {
        // One pass in the table's order; each account's rows then sorted by
        // installment number, keeping the order they were written in.
        lm::Statement s
            = db.prepare(QStringLiteral("Select [Deal#], ") + rowreader::kPaymentColumns + QStringLiteral(" From [BHPH_Payments]"));
        int lastDeal = 0;
        std::vector<PaymentRow>* rows = nullptr;
        while (s.next()) {
            const int deal = s.value(0).toInt();
            if (!rows || deal != lastDeal) {
                rows = &all.payments[deal];
                lastDeal = deal;
            }
            rows->push_back(rowreader::ReadPayment(s, 1));
        }
        for (auto& v : all.payments)
            std::stable_sort(v.begin(), v.end(), [](const PaymentRow& a, const PaymentRow& b) { return a.pmtNo < b.pmtNo; });
    }
    return all;
}

template <typename Each>
int forEachAccount(const lm::DatabasePtr& db, std::optional<int> company, const AccountRules& rules, Each&& each)
{
    AllRows all = readAll(*db);
    if (all.accounts.empty())
        return 0;
    const rowreader::PreloadedProfits profits(*db, company);
    for (const auto& [rowid, deal] : all.accounts) {
        AccountRows rows;
        DealFields d;
        const auto found = all.deals.constFind(deal);
        if (found != all.deals.cend()) {
            d = *found;
            rows.dealApr = d.apr;
            rows.dealDelivery = d.delivery;
        }
        if (const auto p = all.payments.find(deal); p != all.payments.end())
            rows.payments = *p; // copied: an account listed twice reads the same rows
        const auto adj = all.adjusts.value(deal);
        rows.adjustTot = adj.first;
        rows.latesTot = adj.second;
        rows.grossOrig = rowreader::TotalGross(profits, deal);
        AccountRecord kept;
        kept.PayPeriods = d.payPeriods;
        each(rowid, deal, ComputeAccount(rows, d.balloon, d.payment, d.term, rules, kept));
    }
    return static_cast<int>(all.accounts.size());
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
