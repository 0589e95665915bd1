/*
 * Database-backed sources and stores behind the deal calculators. Readers turn record numbers
 * typed or stored as text into whole numbers before binding them; a bad number gives no row, zero
 * or none without running a query. Missing rows and NULL fields become empty optionals or
 * defaults. DealRowFields and DealRowAt share the field order of kLeadFields and kAmountFields, so
 * a statement selecting that list can be read by column position. DbAmortStore writes a deal's
 * schedule in one transaction, and ReadCoverageSetup fills the offer flags from the General table.
 */
#include "deals/calc/dbsources.h"

#include "platform/basic.h"

#include <cmath>
#include <sqlite3.h>

namespace deals {
namespace {

// A record number typed or stored as text; none when the text is no whole number.
std::optional<qlonglong> wholeNumber(const QString& text)
{
    // Accepts "12" or "12.0" as 12 and refuses "12.5". Above 9e15 a double can no longer hold
    // every whole number exactly, so such values are refused too.
    if (!lm::IsNumeric(text))
        return std::nullopt;
    const double v = lm::CDbl(text);
    if (v != std::floor(v) || std::fabs(v) > 9e15)
        return std::nullopt;
    return static_cast<qlonglong>(v);
}

// An invalid or NULL value, or one that does not convert to a number, is none; callers choose the
// default.
std::optional<double> amount(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

std::optional<QString> text(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

template <std::size_t N>
void readFamily(std::array<float, N>& target, const lm::QueryResult& r, const char* prefix)
{
    // Index 0 is skipped to match the 1-based families. Fields are named like "AH1", and a missing
    // or NULL one stores 0.
    for (std::size_t i = 1; i < N; ++i)
        target[i] = static_cast<float>(amount(r.value(0, QLatin1String(prefix) + QString::number(i))).value_or(0));
}

} // namespace

std::optional<LAHInsRow> DbLAHRates::one(const QString& sql, const QVariantList& params) const
{
    const lm::QueryResult r = db_->query(sql, params);
    // Only the first row of the result is read.
    if (r.isEmpty())
        return std::nullopt;
    LAHInsRow row;
    row.TermMos = r.value(0, QStringLiteral("TermMos")).toInt();
    readFamily(row.rates.SL, r, "SL");
    readFamily(row.rates.JL, r, "JL");
    readFamily(row.rates.AH, r, "AH");
    readFamily(row.rates.JAH, r, "JAH");
    return row;
}

std::optional<LAHInsRow> DbLAHRates::findTerm(const QString& broker, int termMos) const
{
    const auto id = wholeNumber(broker);
    // A broker text that is no whole number returns none without touching the database.
    if (!id)
        return std::nullopt;
    return one(QStringLiteral("Select * From [LAHIns] Where [Co_Link] = ? And [TermMos] = ?"), {*id, termMos});
}

std::optional<LAHInsRow> DbLAHRates::firstRow(const QString& broker) const
{
    const auto id = wholeNumber(broker);
    if (!id)
        return std::nullopt;
    // Picks the shortest term; rowid breaks ties, so duplicates always give the same row.
    return one(QStringLiteral("Select * From [LAHIns] Where [Co_Link] = ? Order By [TermMos] Asc, rowid Asc Limit 1"),
               {*id});
}

double DbPickUps::totalDue(const QString& dealNumber) const
{
    const auto id = wholeNumber(dealNumber);
    if (!id)
        return 0;
    // Sum gives NULL when the deal has no notes, and that reads as 0, as does a deal number that
    // is no whole number.
    return amount(db_->scalar(QStringLiteral("Select Sum([AmtDue]) From [PNotes] Where [Deal_ID] = ?"), {*id}))
        .value_or(0);
}

QVector<TaxLine> DbTaxSource::taxLines() const
{
    // Tax lines come from the system database in rowid order; customers come from the main one.
    const lm::QueryResult r = sys_->query(QStringLiteral("Select * From [Taxes] Order By rowid"));
    QVector<TaxLine> lines;
    lines.reserve(static_cast<qsizetype>(r.rows.size()));
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        const auto num = [&](const char* field) { return amount(r.value(i, QLatin1String(field))).value_or(0); };
        TaxLine l;
        // A NULL state reads as empty text, while County stays optional so that NULL and empty
        // remain distinct.
        l.State = text(r.value(i, QStringLiteral("State"))).value_or(QString());
        l.County = text(r.value(i, QStringLiteral("County")));
        l.SellRate = num("SellRate");
        l.LahRate = num("LahRate");
        l.WarrRate = num("WarrRate");
        l.AdminRate = num("AdminRate");
        l.TitleRate = num("TitleRate");
        l.UCCRate = num("UCCRate");
        l.VSIRate = num("VSIRate");
        l.OtherRate = num("OtherRate");
        l.Rate1 = num("Rate1");
        l.GapRate = num("GapRate");
        l.FlatRate = num("FlatRate");
        l.Rate2 = num("Rate2");
        // Text1 is read as text and turned into a number with Val.
        l.Text1 = lm::Val(text(r.value(i, QStringLiteral("Text1"))).value_or(QString()));
        // Allow is true for any nonzero value; NULL or non-numeric reads as false.
        l.Allow = num("Allow") != 0;
        lines.append(l);
    }
    return lines;
}

std::optional<TaxLocation> DbTaxSource::customerLocation(int custId) const
{
    const lm::QueryResult r
        = main_->query(QStringLiteral("Select [State], [County] From [Customers] Where [Cust_ID] = ?"), {custId});
    if (r.isEmpty())
        return std::nullopt;
    // A NULL state or county becomes empty text.
    return TaxLocation{r.value(0, QStringLiteral("State")).toString(), r.value(0, QStringLiteral("County")).toString()};
}

namespace {

// The amount fields of a DealRow and the DealInfo fields they come from.
struct AmountField {
    const char* name;
    // A pointer to the DealRow member, so one table drives DealRowOf, DealRowFields and DealRowAt
    // alike.
    DealRow::Amount DealRow::*member;
};
// GapCost is filled from the TaxRate4 field.
constexpr AmountField kAmountFields[] = {
    {"SellingPrice", &DealRow::SellingPrice}, {"Allowance", &DealRow::Allowance}, {"COD", &DealRow::COD},
    {"Deposit", &DealRow::Deposit}, {"PayOff1", &DealRow::PayOff1}, {"PayOff2", &DealRow::PayOff2},
    {"OrigFee", &DealRow::OrigFee}, {"TitleFee", &DealRow::TitleFee}, {"AdminFees", &DealRow::AdminFees},
    {"SetUpFee", &DealRow::SetUpFee}, {"WarrantySell", &DealRow::WarrantySell},
    {"WarrantyCost", &DealRow::WarrantyCost}, {"LifePrem", &DealRow::LifePrem}, {"AHPrem", &DealRow::AHPrem},
    {"LifeComm%", &DealRow::LifeCommPct}, {"AHComm%", &DealRow::AHCommPct}, {"GapIns", &DealRow::GapIns},
    {"TaxRate4", &DealRow::GapCost}, {"Reserve", &DealRow::Reserve}, {"OtherFin1", &DealRow::OtherFin1},
    {"OtherFin2", &DealRow::OtherFin2}, {"UCC", &DealRow::UCC}, {"VSI", &DealRow::VSI}, {"TaxFin", &DealRow::TaxFin},
};
// Read before the amounts, in this order.
constexpr const char* kLeadFields[] = {"Stock#", "Stock#T1", "Stock#T2", "Lease"};

} // namespace

DealRow DealRowOf(const lm::QueryResult& r, std::size_t row)
{
    const auto f = [&](const char* field) { return amount(r.value(row, QLatin1String(field))); };
    DealRow d;
    d.StockNo = r.value(row, QStringLiteral("Stock#")).toString();
    d.StockNoT1 = r.value(row, QStringLiteral("Stock#T1")).toString();
    d.StockNoT2 = r.value(row, QStringLiteral("Stock#T2")).toString();
    // A NULL Lease reads as 0; a fractional one is truncated.
    d.Lease = static_cast<int>(f("Lease").value_or(0));
    for (const AmountField& a : kAmountFields)
        d.*a.member = f(a.name);
    return d;
}

// Reads a number by the value's own SQLite storage class. NULL is none, an integer converts
// directly, and a float is taken as it is unless the declared field type is text or memo. Those
// floats, along with text and blobs, go through the QVariant conversion, where non-numeric text
// becomes none.
std::optional<double> NumberAt(const lm::Statement& s, int col)
{
    sqlite3_stmt* st = s.handle();
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return double(sqlite3_column_int64(st, col));
    case SQLITE_FLOAT:
        // A text field gives its number as 15-digit text: that is read below.
        if (s.columnType(col) != lm::dbText && s.columnType(col) != lm::dbMemo)
            return sqlite3_column_double(st, col);
        break;
    default:
        break;
    }
    return amount(s.value(col));
}

QString DealRowFields()
{
    QStringList names;
    // Lead fields come first, then the amounts, in the exact order DealRowAt reads them from
    // column `first` on.
    for (const char* name : kLeadFields)
        names << lm::Database::quoteName(QLatin1String(name));
    for (const AmountField& a : kAmountFields)
        names << lm::Database::quoteName(QLatin1String(a.name));
    return names.join(QStringLiteral(", "));
}

DealRow DealRowAt(const lm::Statement& s, int first)
{
    const auto stock = [&](int col) {
        // A text stock number is taken straight from its UTF-8 bytes and byte count; other storage
        // classes go through value().
        if (sqlite3_column_type(s.handle(), col) == SQLITE_TEXT)
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.handle(), col)),
                                     sqlite3_column_bytes(s.handle(), col));
        return s.value(col).toString();
    };
    DealRow d;
    d.StockNo = stock(first);
    d.StockNoT1 = stock(first + 1);
    d.StockNoT2 = stock(first + 2);
    // Column first + 3 is Lease, and the amounts follow from first + 4 in kAmountFields order.
    // Changing either array shifts every column after it.
    d.Lease = static_cast<int>(NumberAt(s, first + 3).value_or(0));
    int col = first + 4;
    for (const AmountField& a : kAmountFields)
        d.*a.member = NumberAt(s, col++);
    return d;
}

std::optional<DealRow> DbProfitSource::deal(const QString& dealNumber) const
{
    const auto id = wholeNumber(dealNumber);
    if (!id)
        return std::nullopt;
    // With a company, the deal must belong to it; without one, the first deal with that number in
    // any company is used.
    const lm::QueryResult r = company_
        ? db_->query(QStringLiteral("Select * From [DealInfo] Where [Co_Link] = ? And [Deal_Number] = ?"),
                     {*company_, *id})
        : db_->query(QStringLiteral("Select * From [DealInfo] Where [Deal_Number] = ?"), {*id});
    if (r.isEmpty())
        return std::nullopt;
    return DealRowOf(r, 0);
}

std::optional<VehicleRow> DbProfitSource::vehicle(const QString& stockNumber) const
{
    // Inventory is looked up per company, so without one there is no vehicle.
    if (!company_)
        return std::nullopt;
    const lm::QueryResult r = db_->query(
        QStringLiteral("Select [ACV], [CostAdjust], [Pack] From [Inventory] Where [Co_Link] = ? And [StkNum] = ?"),
        {*company_, stockNumber});
    if (r.isEmpty())
        return std::nullopt;
    return VehicleRow{amount(r.value(0, QStringLiteral("ACV"))), amount(r.value(0, QStringLiteral("CostAdjust"))),
                      amount(r.value(0, QStringLiteral("Pack")))};
}

std::optional<double> DbProfitSource::pickUpTotal(const QString& dealNumber) const
{
    const auto id = wholeNumber(dealNumber);
    if (!id)
        return std::nullopt;
    // Unlike DbPickUps::totalDue, a deal without notes gives none here rather than 0.
    return amount(db_->scalar(QStringLiteral("Select Sum([AmtDue]) From [PNotes] Where [Deal_ID] = ?"), {*id}));
}

QVector<Employee> DbEmployees::employees() const
{
    // Terminated employees are returned too; List_Reps leaves them out.
    const lm::QueryResult r = db_->query(
        QStringLiteral("Select [Emp_ID], [FName], [MName], [LName], [TermDate] From [Employees] "
                       "Where [Co_Link] = ? Order By [FName] Asc"),
        {company_});
    QVector<Employee> out;
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        Employee e;
        e.Emp_ID = text(r.value(i, QStringLiteral("Emp_ID")));
        e.FName = text(r.value(i, QStringLiteral("FName")));
        e.MName = text(r.value(i, QStringLiteral("MName")));
        e.LName = text(r.value(i, QStringLiteral("LName")));
        const QVariant term = r.value(i, QStringLiteral("TermDate"));
        // A NULL termination date stays empty. A value that does not convert gives an invalid
        // date, which List_Reps treats as no termination.
        if (term.isValid() && !term.isNull())
            e.TermDate = term.toDate();
        out.append(e);
    }
    return out;
}

void DbAmortStore::replaceSchedule(int dealId, const QVector<AmortRow>& rows)
{
    // The delete and every insert share one transaction, committed only after the last insert, and
    // only this deal's rows are deleted.
    lm::Transaction t(*db_);
    db_->execute(QStringLiteral("Delete From [Amort] Where [Deal_ID] = ?"), {dealId});
    for (const AmortRow& row : rows) {
        db_->execute(QStringLiteral("Insert Into [Amort] ([Deal_ID], [PmtNo], [DueDate], [Interest], [Principal], "
                                    "[Balance], [TotPmts]) Values (?, ?, ?, ?, ?, ?, ?)"),
                     {row.Deal_ID, row.PmtNo, row.DueDate.isValid() ? QVariant(row.DueDate) : QVariant(),
                      row.Interest, row.Principal, row.Balance ? QVariant(*row.Balance) : QVariant(),
                      row.TotPmts});
    }
    t.commit();
}

CoverageSetup ReadCoverageSetup(lm::Database& sysDb)
{
    CoverageSetup setup;
    const lm::QueryResult r = sysDb.query(QStringLiteral("Select * From [General] Limit 1"));
    // Without a General row every coverage stays offered and the mob method stays off.
    if (r.isEmpty())
        return setup;
    const auto read = [&](auto& family, const char* prefix) {
        for (std::size_t i = 1; i < family.size(); ++i)
            family[i] = static_cast<int>(
                amount(r.value(0, QLatin1String(prefix) + QString::number(i))).value_or(lm::vbTrue));
    };
    read(setup.offers.flags.SL, "SL");
    read(setup.offers.flags.JL, "JL");
    read(setup.offers.flags.AH, "AH");
    read(setup.offers.flags.JAH, "JAH");
    // The mob method is on only when Option5 equals lm::vbTrue exactly; NULL reads as 0 and leaves
    // it off.
    setup.mobMethod = amount(r.value(0, QStringLiteral("Option5"))).value_or(0) == lm::vbTrue;
    return setup;
}

} // namespace deals
