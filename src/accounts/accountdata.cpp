#include "accounts/accountdata.h"

#include "accounts/rowreader.h"
#include "core/lmbas.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/errorkit.h"
#include "platform/settings.h"

#include <algorithm>
#include <cmath>

namespace accounts {

AccountRecord AccountData;

Currency DailyInterest(Currency principal, double apr, int rateBasis)
{
    if (rateBasis == 0)
        return {};
    return Currency::cents(principal.toDouble() * (apr / 100.0) / rateBasis);
}

int PaymentsPerYear(const QString& frequency)
{
    const QString f = frequency.trimmed();
    if (f.compare(QLatin1String("Weekly"), Qt::CaseInsensitive) == 0)
        return 52;
    if (f.compare(QLatin1String("Biweekly"), Qt::CaseInsensitive) == 0)
        return 26;
    if (f.compare(QLatin1String("Semimonthly"), Qt::CaseInsensitive) == 0)
        return 24;
    return 12;
}

void CountLates(const std::vector<PaymentRow>& rows, const AccountRules& rules, AccountRecord& out)
{
    out.LatesCat1 = out.LatesCat2 = out.LatesCat3 = 0;
    for (const PaymentRow& row : rows) {
        if (!row.due.isValid() || row.due > rules.today)
            break;
        const QDate paid = row.received.isValid() ? row.received : rules.today;
        const qint64 late = row.due.daysTo(paid);
        if (late >= rules.caps.late3)
            ++out.LatesCat3;
        else if (late >= rules.caps.late2)
            ++out.LatesCat2;
        else if (late >= rules.caps.late1)
            ++out.LatesCat1;
    }
}

AccountRecord ComputeAccount(const AccountRows& rows, Currency balloon, Currency payment, int term,
                             const AccountRules& rules, const AccountRecord& kept)
{
    // Every figure starts cleared, the dates included, so nothing of the
    // account computed before can show on this one.
    AccountRecord a;
    a.PayPeriods = kept.PayPeriods;
    a.NewPrin = kept.NewPrin;
    a.AccruedInt = kept.AccruedInt;

    CountLates(rows.payments, rules, a);
    if (rows.dealApr) {
        a.APR = *rows.dealApr;
        a.DeliveryDate = rows.dealDelivery;
        a.LastPmtDate = rows.dealDelivery;
    }
    a.AdjustTot = rows.adjustTot;
    a.LatesTot = rows.latesTot;

    const PaymentRow* lastPayment = nullptr;
    for (const PaymentRow& p : rows.payments) {
        a.PrinTot += p.principalDue;
        a.InterestTot += p.interestDue;
        a.AdjustPaid += p.adjustments;
        a.LatesPaid += p.lateFees;
        a.InterestPaid += p.interest;
        a.PrinPaid += p.principal;
        a.TotPaid += p.totalAmount;
        // The last payment on an installment, by number and then by date received.
        if (p.totalAmount > Currency() && p.pmtNo > 0 && p.received.isValid()
            && (!lastPayment || p.pmtNo > lastPayment->pmtNo
                || (p.pmtNo == lastPayment->pmtNo && p.received >= lastPayment->received)))
            lastPayment = &p;
    }
    a.AdjustOwed = a.AdjustTot - a.AdjustPaid;
    a.LatesOwed = a.LatesTot - a.LatesPaid;
    a.InterestOwed = a.InterestTot - a.InterestPaid;
    a.PrinOwed = a.PrinTot - a.PrinPaid;

    // An installment counts as made once the principal and interest collected
    // on its number reach the regular payment. One pass: per installment
    // number, the due date of its first row and what its rows collected.
    if (term > 0) {
        struct Installment {
            const PaymentRow* first = nullptr;
            Currency collected;
        };
        std::vector<Installment> byNumber(static_cast<std::size_t>(term) + 1);
        for (const PaymentRow& p : rows.payments) {
            if (p.pmtNo < 1 || p.pmtNo > term)
                continue;
            Installment& k = byNumber[std::size_t(p.pmtNo)];
            if (!k.first)
                k.first = &p;
            k.collected += p.principal + p.interest;
        }
        for (int i = 1; i <= term; ++i) {
            const Installment& k = byNumber[std::size_t(i)];
            if (!k.first)
                continue;
            if (k.first->due.isValid() && k.first->due <= rules.today && k.collected < payment)
                ++a.PmtsMissed;
            if (k.collected >= payment)
                ++a.PmtsMade;
            else
                ++a.PmtsLeft;
        }
    }
    if (balloon > Currency())
        ++a.PmtsLeft;

    a.GrossOrig = rows.grossOrig;
    a.GrossStanding = a.GrossOrig - (a.PrinOwed + a.InterestOwed);

    for (const PaymentRow& p : rows.payments) {
        if (!p.due.isValid() || p.due >= rules.today)
            break;
        a.PastDue += (p.principalDue + p.interestDue) - p.totalAmount;
    }
    if (a.PastDue < Currency())
        a.PastDue = Currency();

    for (const PaymentRow& p : rows.payments) {
        if (p.totalAmount.isZero()) {
            a.CurrentPmtNo = p.pmtNo;
            a.NextDueDate = p.due;
            a.CurrentPrinDue = p.principalDue;
            a.CurrentInterestDue = p.interestDue;
            break;
        }
    }
    if (lastPayment)
        a.LastPmtDate = lastPayment->received;

    a.DailyInt = DailyInterest(a.PrinOwed, a.APR, rules.rateBasis);
    if (a.LastPmtDate.isValid())
        a.OddDays = static_cast<int>(a.LastPmtDate.daysTo(rules.today));
    a.CurrentPO = a.PrinOwed + a.DailyInt * a.OddDays;

    if (a.PrinOwed <= Currency()) {
        a.CurrentPO = a.CurrentInterestDue = a.CurrentPrinDue = a.InterestOwed = Currency();
        a.PmtsLeft = a.PmtsMissed = 0;
    }
    a.Balance = a.PrinOwed + a.InterestOwed + a.AdjustOwed + a.LatesOwed;
    return a;
}

// ---------------------------------------------------------------------------
// Reading the rows

std::optional<int> DealNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

static int threshold(const char* key, const char* def)
{
    const QString text = lm::GetSetting(lmbas::AppName, QStringLiteral("Defaults"), QLatin1String(key),
                                        QLatin1String(def));
    if (!lm::IsNumeric(text))
        lm::Raise(13, QStringLiteral("Type mismatch"));
    return static_cast<int>(lm::Val(text));
}

LateCaps ReadLateCaps()
{
    return {threshold("Late1", "7"), threshold("Late2", "14"), threshold("Late3", "21")};
}

AccountRules CurrentRules()
{
    AccountRules r;
    r.today = lm::Today();
    r.caps = ReadLateCaps();
    r.rateBasis = lmbas::OptRateBasis > 0 ? lmbas::OptRateBasis : 365;
    return r;
}

namespace {

// Everything of the account's rows but the deal's gross.
AccountRows readOwedRows(lm::Database& db, int deal)
{
    AccountRows rows;
    const lm::QueryResult d = db.query(
        QStringLiteral("Select [APR], [DeliveryDate] From [DealInfo] Where [Deal_Number] = ? Limit 1"), {deal});
    if (!d.isEmpty()) {
        rows.dealApr = d.value(0, QStringLiteral("APR")).toDouble();
        rows.dealDelivery = rowreader::DateOf(d.value(0, QStringLiteral("DeliveryDate")));
    }
    rows.adjustTot = Currency::fromVariant(
        db.scalar(QStringLiteral("Select Sum([Amount]) From [BHPH_Adjusts] Where [Deal#] = ? And [Type] = 0"), {deal}));
    rows.latesTot = Currency::fromVariant(
        db.scalar(QStringLiteral("Select Sum([Amount]) From [BHPH_Adjusts] Where [Deal#] = ? And [Type] = 1"), {deal}));
    lm::Statement s = db.prepare(QStringLiteral("Select ") + rowreader::kPaymentColumns
                                 + QStringLiteral(" From [BHPH_Payments] Where [Deal#] = ? Order By [Pmt#] Asc, rowid Asc"));
    s.bind({deal});
    while (s.next())
        rows.payments.push_back(rowreader::ReadPayment(s, 0));
    return rows;
}

} // namespace

AccountRows ReadAccountRows(const lm::DatabasePtr& dbp, int deal, std::optional<int> company)
{
    AccountRows rows = readOwedRows(*dbp, deal);
    rows.grossOrig = rowreader::TotalGross(dbp, deal, company);
    return rows;
}

Currency StoredBalance(lm::Database& db, int deal)
{
    // The balance owes nothing to the terms, the day or the late rules: the
    // same arithmetic as the account's figures, on the rows as stored now.
    AccountRules rules;
    rules.today = lm::Today();
    return ComputeAccount(readOwedRows(db, deal), Currency(), Currency(), 0, rules).Balance;
}

void ReadDealTerms(lm::Database& db, int deal, DealTerms& t)
{
    t.amountFinanced = t.balloon = Currency();
    t.apr.clear();
    t.term.clear();
    t.payment.clear();
    t.frequency.clear();
    const lm::QueryResult r
        = db.query(QStringLiteral("Select * From [DealInfo] Where [Deal_Number] = ? Limit 1"), {deal});
    if (r.isEmpty())
        return;
    const auto money = [&](const char* field) {
        return Currency::fromVal(r.value(0, QLatin1String(field)).toString());
    };
    for (const char* f : {"SellingPrice", "PayOff1", "PayOff2", "WarrantySell", "OtherFin1", "OtherFin2", "UCC", "VSI",
                          "Adminfees", "TitleFee", "GapIns", "TaxFin", "LifePrem", "AHPrem"})
        t.amountFinanced += money(f);
    t.amountFinanced -= money("Allowance") + money("COD") + money("Deposit");
    t.apr = r.value(0, QStringLiteral("APR")).toString();
    t.term = r.value(0, QStringLiteral("Term")).toString();
    t.payment = r.value(0, QStringLiteral("Payment")).toString();
    t.frequency = r.value(0, QStringLiteral("PmtFrequency")).toString();
    const QDate delivery = rowreader::DateOf(r.value(0, QStringLiteral("DeliveryDate")));
    if (delivery.isValid()) {
        t.delivery = delivery;
        t.firstPayment = delivery.addDays(r.value(0, QStringLiteral("DaysTil1")).toInt());
    }
    t.stock = r.value(0, QStringLiteral("Stock#")).toString();
    t.balloon = Currency::fromVariant(r.value(0, QStringLiteral("TaxRate2")));
    // Pick-up payments are part of the down payment, so the payment was worked
    // out on the amount less them; a promissory note is a debt of its own,
    // which the payment leaves alone, and so do the schedule and the account.
    // The method is read as the deal editor reads it: nothing set is P-Note.
    if (r.value(0, QStringLiteral("TaxRate1")).toDouble() <= 0)
        return;
    const QVariant notes = db.scalar(QStringLiteral("Select Sum([AmtDue]) From [PNotes] Where [Deal_ID] = ?"), {deal});
    if (!notes.isNull())
        t.amountFinanced -= Currency::fromVariant(notes);
}

QString InstallmentPayoff(lm::Database& db, int deal, const QDate& payoffDate, const AccountRecord& data)
{
    lm::Statement s = db.prepare(QStringLiteral("Select ") + rowreader::kPaymentColumns
                                 + QStringLiteral(" From [BHPH_Payments] Where [Deal#] = ? And [Total Amount] < "
                                                  "([Principal Due] + [Interest Due]) Order By [Pmt#] Asc, [Received] Asc"));
    s.bind({deal});
    std::vector<PaymentRow> unpaid;
    while (s.next())
        unpaid.push_back(rowreader::ReadPayment(s, 0));
    if (unpaid.empty())
        return {};
    Currency accrued;
    for (const PaymentRow& p : unpaid) {
        if (p.due.isValid() && p.due < payoffDate) {
            accrued += p.interestDue - p.interest;
            continue;
        }
        const qint64 days = payoffDate.daysTo(p.due);
        return lm::Format((data.PrinOwed + p.interestDue + accrued) - data.TotPaid - data.DailyInt * static_cast<std::int64_t>(days),
                          QStringLiteral("######0.00"));
    }
    // Every unpaid installment fell due before the date: the interest left
    // unpaid on them, and daily interest from the last due date on.
    const qint64 days = unpaid.back().due.isValid() ? unpaid.back().due.daysTo(payoffDate) : 0;
    return lm::Format((data.PrinOwed + accrued) - data.TotPaid + data.DailyInt * static_cast<std::int64_t>(days), QStringLiteral("######0.00"));
}

} // namespace accounts
