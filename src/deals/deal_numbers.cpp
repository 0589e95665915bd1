/*
 * Reads and writes the single values the deal editor looks up: deal and batch numbers, customer,
 * vendor and employee names, rep commission rates, vendor pick lists, form margins, vehicle data
 * and DMV control numbers. Tables the company owns (DealInfo, Employees, Inventory, DMVRecord) are
 * filtered by company_, while Customers and Vendors are found by id alone. Lookups that expect one
 * row take the first stored one ("Order By rowid Limit 1"). A missing row or a Null field gives
 * the screen's default ("NONE", "0" or empty), and fieldText turns stored numbers into the text
 * the screens show.
 */
#include "deals/deal_numbers.h"

#include "platform/basic.h"
#include "platform/errorkit.h"

namespace deals {
namespace {

// An invalid QVariant and a Null one both count as empty.
bool isEmpty(const QVariant& v) { return !v.isValid() || v.isNull(); }

// A field as the screens show it: numbers without padding, Null as empty.
QString fieldText(const QVariant& v)
{
    if (isEmpty(v))
        return QString();
    // Floating-point values go through lm::Str and are trimmed; every other type uses its own text
    // form.
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return lm::Str(v.toDouble()).trimmed();
    default:
        return v.toString();
    }
}

// An id typed or kept as text, as a query value.
QVariant idValue(const QString& text) { return static_cast<qlonglong>(lm::Val(text)); }

// Returns the first column of the first row.
QVariant firstValue(lm::Database& db, const QString& sql, const QVariantList& params)
{
    return db.scalar(sql, params);
}

} // namespace

DealLookups::DealLookups(lm::DatabasePtr mainDb, lm::DatabasePtr sysDb, QVariant company)
    : main_(std::move(mainDb)), sys_(std::move(sysDb)), company_(std::move(company))
{
}

// Status −1 is stored as given, and any other status is stored as Pending −2. Admin and title fees
// are stored as numbers. The result is the id the main database reports for the inserted row.
qint64 DealLookups::NewDeal(const NewDealValues& values)
{
    // The counter numbers the row; nothing here predicts or writes a number.
    main_->execute(QStringLiteral("Insert Into [DealInfo] ([Co_Link], [Pending], [Recourse], [Wholesale], "
                                  "[AdminFees], [DeliveryDate], [AsIs], [Lease], [TitleFee], [Conjunctive]) "
                                  "Values (?, ?, 0, 0, ?, ?, 0, 0, ?, ?)"),
                   {company_, values.status == -1 ? -1 : -2, values.adminFee.toDouble(), values.today,
                    values.titleFee.toDouble(), values.conjunctive});
    return main_->lastInsertId();
}

int DealLookups::Get_NextDealNum() const
{
    const QVariant last
        = firstValue(*main_, QStringLiteral("Select Max([Deal_Number]) From [DealInfo] Where [Co_Link] = ?"), {company_});
    // Max over no rows is Null, so a company's first deal gets 1. After deal 57 comes 58.
    return isEmpty(last) ? 1 : last.toInt() + 1;
}

QString DealLookups::Get_LastDealNum() const
{
    const QVariant last
        = firstValue(*main_, QStringLiteral("Select Max([Deal_Number]) From [DealInfo] Where [Co_Link] = ?"), {company_});
    // "0" when the company has no deals yet.
    return isEmpty(last) ? QStringLiteral("0") : QString::number(last.toLongLong());
}

int DealLookups::Get_BatchID() const
{
    // Only positive Long1 values count, so the first batch is 1, and after batch 4 comes 5.
    const QVariant last = firstValue(
        *main_, QStringLiteral("Select Max([Long1]) From [DealInfo] Where [Co_Link] = ? And [Long1] > 0"), {company_});
    return isEmpty(last) ? 1 : last.toInt() + 1;
}

QString DealLookups::GetCustName(const QString& id) const
{
    // An id that Val reads as 0 never reaches the query.
    if (lm::Val(id) == 0)
        return QString();
    return fieldText(
        firstValue(*main_, QStringLiteral("Select [Last/CoName] From [Customers] Where [Cust_ID] = ? Order By rowid "
                                          "Limit 1"),
                   {idValue(id)}));
}

BuyerInfo DealLookups::Get_BuyerInfo(const QString& id) const
{
    BuyerInfo info;
    if (lm::Val(id) == 0)
        return info;
    const lm::QueryResult r = main_->query(
        QStringLiteral("Select [Address], [City], [State], [ZipCode], [HPhone], [WPhone] From [Customers] "
                       "Where [Cust_ID] = ? Order By rowid Limit 1"),
        {idValue(id)});
    if (r.isEmpty())
        return info;
    const auto field = [&](const char* name) { return r.value(0, QString::fromLatin1(name)); };
    // A missing part of the address leaves the whole line blank.
    bool whole = true;
    // Only Null or missing parts blank the line. A part stored as an empty string still counts as
    // present.
    for (const char* part : {"Address", "City", "State", "ZipCode"})
        whole = whole && !isEmpty(field(part));
    if (whole)
        info.address = field("Address").toString() + QStringLiteral(", ") + field("City").toString()
            + QStringLiteral(", ") + field("State").toString() + u' ' + field("ZipCode").toString();
    // Home and work phones are joined by a carriage return, each formatted with its own H or W
    // mark.
    info.phones = lm::FormatText(fieldText(field("HPhone")), QStringLiteral("(###) ###-#### H")) + QChar(13)
        + lm::FormatText(fieldText(field("WPhone")), QStringLiteral("(###) ###-#### W"));
    return info;
}

QString DealLookups::GetVendor_Name(const QString& id) const
{
    const QVariant name = firstValue(
        *main_, QStringLiteral("Select [Name] From [Vendors] Where [Vend_ID] = ? Order By rowid Limit 1"), {idValue(id)});
    // "NONE" for an unknown vendor id.
    return isEmpty(name) ? QStringLiteral("NONE") : name.toString();
}

QString DealLookups::Get_WarrMU(const QString& id) const
{
    const QVariant markup
        = firstValue(*main_, QStringLiteral("Select [MarkUp] From [Vendors] Where [Vend_ID] = ? Order By rowid Limit 1"),
                     {idValue(id)});
    return isEmpty(markup) ? QStringLiteral("0") : fieldText(markup);
}

bool DealLookups::IsBHPH(const QString& dealNumber) const
{
    // Deal numbers are unique over all companies, so the number alone finds it.
    const QVariant kind = firstValue(
        *main_,
        QStringLiteral("Select v.[VendType] From [DealInfo] d Join [Vendors] v On v.[Vend_ID] = d.[Bank_ID] "
                       "Where d.[Deal_Number] = ? Order By d.rowid, v.rowid Limit 1"),
        {idValue(dealNumber)});
    // True only when the deal's bank vendor has VendType 5, one of the two kinds the lienholder
    // lists offer.
    return !isEmpty(kind) && kind.toInt() == 5;
}

QString DealLookups::Get_RepName(const QString& id) const
{
    const lm::QueryResult r = main_->query(
        QStringLiteral("Select [FName], [MName], [LName] From [Employees] Where [Co_Link] = ? And [Emp_ID] = ? "
                       "Order By rowid Limit 1"),
        {company_, idValue(id)});
    // "NONE" when there is no such employee, or when any of the three name parts is Null.
    if (r.isEmpty())
        return QStringLiteral("NONE");
    QStringList parts;
    for (const QVariant& v : r.rows.front()) {
        if (isEmpty(v))
            return QStringLiteral("NONE");
        parts << v.toString();
    }
    return parts.join(u' ').trimmed();
}

std::optional<std::array<QString, 5>> DealLookups::Get_RepInfo(const QString& id) const
{
    // An empty id gives none, while an unknown employee gives five "0" rates.
    if (id.isEmpty())
        return std::nullopt;
    std::array<QString, 5> rates;
    rates.fill(QStringLiteral("0"));
    const lm::QueryResult r = main_->query(
        QStringLiteral("Select [CommRate], [WarrComm%], [FinComm%], [LAHComm%], [Cur1] From [Employees] "
                       "Where [Co_Link] = ? And [Emp_ID] = ? Order By rowid Limit 1"),
        {company_, idValue(id)});
    // Each Null rate keeps its "0".
    if (!r.isEmpty())
        for (int i = 0; i < 5; ++i)
            if (!isEmpty(r.rows.front().value(i)))
                rates[size_t(i)] = fieldText(r.rows.front().value(i));
    return rates;
}

VendorList DealLookups::Get_VendList(int kind) const
{
    struct Kind {
        const char* types;
        const char* none;
    };
    // Each kind index maps to the VendType list its combo offers and to the text of its first,
    // no-vendor entry. The types text comes only from this table.
    static const Kind kKinds[] = {
        {"2, 5", "NO LIENHOLDER"}, {"2, 5", "NO LIEN TRADE 1"}, {"6", "NO AUTO INSURANCE"},
        {"7", "NO GAP INSURANCE"}, {"3", "NO WARRANTY"},      {"1", "NO INSURANCE"},
    };
    VendorList list;
    // A kind outside 0 to 5 gives an empty list, without even the no-vendor entry.
    if (kind < 0 || kind > 5)
        return list;
    const Kind& k = kKinds[kind];
    // The no-vendor entry always comes first, with id "0", so index 0 of names and ids stands for
    // none.
    list.names << QString::fromLatin1(k.none);
    list.ids << QStringLiteral("0");
    // Only active vendors (Active = −1) with a non-empty name are listed, sorted by name.
    const lm::QueryResult r = main_->query(
        QStringLiteral("Select [Name], [Vend_ID] From [Vendors] Where [VendType] In (%1) And [Name] <> '' "
                       "And [Active] = -1 Order By [Name] Asc")
            .arg(QLatin1String(k.types)));
    for (const QVariantList& row : r.rows) {
        list.names << row.value(0).toString();
        list.ids << fieldText(row.value(1)).trimmed();
    }
    return list;
}

Margins DealLookups::Get_Margins(const QString& fileName) const
{
    Margins m;
    const lm::QueryResult r = main_->query(
        QStringLiteral("Select [Left], [Top] From [Forms] Where [FileName] = ? Order By rowid Limit 1"), {fileName});
    // An unknown form file leaves both margins empty.
    if (r.isEmpty())
        return m;
    m.left = fieldText(r.rows.front().value(0));
    m.top = fieldText(r.rows.front().value(1));
    return m;
}

void DealLookups::SaveNewDefault(const QString& vendorId, int which, const QString& value)
{
    // which runs from 1 to 5 and picks the vendor field to update; any other value writes nothing.
    static const char* const kFields[] = {"BnkVSI", "BnkReserve", "MarkUp", "InsLife", "InsAH"};
    if (which < 1 || which > 5)
        return;
    // Text that is not numeric raises error 13 before anything is written. The field name comes
    // from the fixed table, quoted.
    if (!lm::IsNumeric(value))
        lm::Raise(13);
    main_->execute(QStringLiteral("Update [Vendors] Set %1 = ? Where [Vend_ID] = ?")
                       .arg(lm::Database::quoteName(QLatin1String(kFields[which - 1]))),
                   {lm::Val(value), idValue(vendorId)});
}

std::optional<VehicleData> DealLookups::Get_VehData(const QString& stock, bool inStockOnly) const
{
    // With inStockOnly set, only a vehicle in stock (InventType 1) is found.
    const lm::QueryResult r = main_->query(
        QStringLiteral("Select [Year], [Make], [Model], [VIN], [Type], [Color], [Miles], [Retail] From [Inventory] "
                       "Where [Co_Link] = ? And [StkNum] = ? %1 Order By rowid Limit 1")
            .arg(inStockOnly ? QStringLiteral("And [InventType] = 1") : QString()),
        {company_, stock});
    if (r.isEmpty())
        return std::nullopt;
    const QVariantList& row = r.rows.front();
    VehicleData v;
    // The pointers follow the order of the eight selected columns.
    QString* const fields[] = {&v.Year, &v.Make, &v.Model, &v.VIN, &v.Type, &v.Color, &v.Miles, &v.Retail};
    for (int i = 0; i < 8; ++i)
        *fields[i] = fieldText(row.value(i));
    // Retail is trimmed whatever type it is stored as.
    v.Retail = v.Retail.trimmed();
    return v;
}

QString DealLookups::Control_Num(const QString& stock) const
{
    // DMV records live in the system database, keyed by company and stock number.
    return fieldText(firstValue(
        *sys_, QStringLiteral("Select [Control #] From [DMVRecord] Where [Co_ID] = ? And [Stock#] = ? Order By rowid "
                              "Limit 1"),
        {company_, stock}));
}

void DealLookups::Update_Control(const QString& stock, const QString& controlNumber)
{
    // Changes only the first matching record and creates none when it is missing. The number is
    // cut to 30 characters, as AskControlNumber cuts it.
    sys_->execute(QStringLiteral("Update [DMVRecord] Set [Control #] = ? Where rowid = (Select rowid From "
                                 "[DMVRecord] Where [Co_ID] = ? And [Stock#] = ? Order By rowid Limit 1)"),
                  {controlNumber.left(30), company_, stock});
}

} // namespace deals
