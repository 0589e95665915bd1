/*
 * Reads and writes the inventory of one company. VehicleFiles holds the main file, the system file
 * and the company value, and every statement filters by that company. Queries look up vehicles and
 * deals by stock number. Adding, the DMV book, deletion and the bulk changes write under
 * lm::Transaction, with the system file attached as sysdb for statements that span both files.
 * Where a stock number may occur twice, lookups and single-row writes take the row with the lowest
 * rowid. A null that must become text or a number raises error 94 through required.
 */
#include "inventory/vehiclefiles.h"

#include "core/system_attached.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/db/recordset.h"
#include "platform/errorkit.h"

#include <QDate>

namespace inventory {
namespace {

// The notes built by Chk_Pending and Get_SoldTo begin with this carriage return.
const QChar kCR(13);

// Invalid and null variants both count as empty.
bool isEmpty(const QVariant& v) { return !v.isValid() || v.isNull(); }

// A Null that a routine must turn into text or a number: "Invalid use of Null".
const QVariant& required(const QVariant& v)
{
    if (isEmpty(v))
        lm::Raise(94);
    return v;
}

QString dateText(const QVariant& v) { return lm::Format(required(v).toDate(), QStringLiteral("mm/dd/yyyy")); }

// The value is read with Val, written back with Str and trimmed, so a null here does not raise; it
// is read as Val reads it.
QString numberText(const QVariant& v) { return lm::Str(lm::Val(v.toString())).trimmed(); }

// A record number passed as text ("*" never reaches here).
QVariant idValue(const QString& text) { return static_cast<qlonglong>(lm::Val(text)); }

bool any(lm::Database& db, const QString& sql, const QVariantList& params) { return !db.query(sql, params).isEmpty(); }

// The DMV row of a stock number: the first of the company's, added when
// missing. `db` is the system file or, in a spanning action, the main file
// with the system file attached as `prefix`.
void writeDmv(lm::Database& db, const QString& prefix, const QVariant& company, const QString& stock,
              const QString& newStock, const QStringList& parties)
{
    // kParties follows the order of `parties`: previous owner, purchased from, employee, sold to.
    static const char* const kParties[] = {"PrevOwner", "PurchFrom", "Emp_ID", "SoldTo"};
    const QString table = prefix + QStringLiteral("[DMVRecord]");
    const QVariant row = db.scalar(QStringLiteral("Select rowid From %1 Where [Co_ID] = ? And [Stock#] = ? "
                                                  "Order By rowid Limit 1").arg(table),
                                   {company, stock});
    QStringList names{QStringLiteral("[Co_ID]")};
    QVariantList values{company};
    // The key is the old stock number when no row exists yet or no new number was given, else the
    // new one. For example, an existing row of A1 with newStock B2 gets Stock# B2.
    const QString key = row.isNull() || newStock == QLatin1String("*") ? stock : newStock;
    // A key of * leaves Stock# out of the columns altogether.
    if (key != QLatin1String("*")) {
        names << QStringLiteral("[Stock#]");
        values << key;
    }
    for (int i = 0; i < 4; ++i) {
        // A * party is left out, so an update keeps that column and an insert leaves it unset.
        // Others are stored as record numbers, e.g. {"12","*","*","7"} sets PrevOwner 12 and
        // SoldTo 7.
        if (parties.value(i) != QLatin1String("*")) {
            names << QLatin1Char('[') + QLatin1String(kParties[i]) + QLatin1Char(']');
            values << idValue(parties.value(i));
        }
    }
    if (row.isNull()) {
        // With no row yet, one insert is made with a ? for each column.
        db.execute(QStringLiteral("Insert Into %1 (%2) Values (%3)")
                       .arg(table, names.join(QStringLiteral(", ")),
                            QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                   values);
        return;
    }
    QStringList sets;
    for (const QString& n : names)
        sets << n + QStringLiteral(" = ?");
    // The rowid goes last to match the Where that follows the Set list.
    values << row;
    db.execute(QStringLiteral("Update %1 Set %2 Where rowid = ?").arg(table, sets.join(QStringLiteral(", "))), values);
}

} // namespace

QVariant CompanyValue(const QString& text)
{
    // Text that is not numeric gives a null QVariant; as a parameter, `[Co_Link] = ?` then matches
    // no row.
    if (!lm::IsNumeric(text))
        return QVariant();
    return static_cast<qlonglong>(lm::Val(text));
}

VehicleFiles::VehicleFiles(lm::DatabasePtr mainDb, lm::DatabasePtr sysDb, QVariant company)
    : main_(std::move(mainDb)), sys_(std::move(sysDb)), company_(std::move(company))
{
}

// ---------------------------------------------------------------------------
// Queries

bool VehicleFiles::Dup_Stk(const QString& stock) const
{
    return any(*main_, QStringLiteral("Select 1 From [Inventory] Where [Co_Link] = ? And [StkNum] = ? Limit 1"),
               {company_, stock});
}

bool VehicleFiles::Global_Dup_Stk(const QString& company, const QString& stock) const
{
    return any(*main_, QStringLiteral("Select 1 From [Inventory] Where [Co_Link] = ? And [StkNum] = ? Limit 1"),
               {CompanyValue(company), stock});
}

bool VehicleFiles::IsValid_StkNum(const QString& stock) const
{
    // A stock of "0", surrounding spaces ignored, is never valid; any other number is valid only
    // when this company already holds it.
    if (stock.trimmed() == QLatin1String("0"))
        return false;
    return Dup_Stk(stock);
}

bool VehicleFiles::Is_Instock(const QString& company, const QString& stock) const
{
    // The unary + on Co_Link keeps SQLite from using an index on that column for this lookup; the
    // rows matched are the same.
    const QVariant status
        = main_->scalar(QStringLiteral("Select [InventType] From [Inventory] Where +[Co_Link] = ? And [StkNum] = ? "
                                       "Order By rowid Limit 1"),
                        {CompanyValue(company), stock});
    // A missing row or a null status counts as not in stock.
    return !isEmpty(status) && status.toInt() == InStock;
}

int VehicleFiles::Veh_Status(const QString& stock) const
{
    const QVariant status
        = main_->scalar(QStringLiteral("Select [InventType] From [Inventory] Where +[Co_Link] = ? And [StkNum] = ? "
                                       "Order By rowid Limit 1"),
                        {company_, stock});
    // A missing row or a null status gives 0.
    return isEmpty(status) ? 0 : status.toInt();
}

bool VehicleFiles::Vehicle_Linked(const QString& stock, qlonglong exceptDeal) const
{
    return namingDeal(company_, stock, exceptDeal) != 0;
}

bool VehicleFiles::Global_VehLinked(const QString& company, const QString& stock) const
{
    return namingDeal(CompanyValue(company), stock) != 0;
}

qlonglong VehicleFiles::namingDeal(const QVariant& company, const QString& stock, qlonglong exceptDeal) const
{
    // A deal names the vehicle as its sold stock or as either trade-in. The deal exceptDeal is
    // left out, so a deal checking its own vehicle does not count itself. The result is the
    // lowest-rowid match, 0 when none.
    const lm::QueryResult r = main_->query(
        QStringLiteral("Select [Deal_Number] From [DealInfo] Where [Co_Link] = ? And ([Stock#] = ? Or [Stock#T1] = ? "
                       "Or [Stock#T2] = ?) And [Deal_Number] <> ? Order By rowid Limit 1"),
        {company, stock, stock, stock, exceptDeal});
    return r.isEmpty() ? 0 : r.rows[0].value(0).toLongLong();
}

lm::QueryResult VehicleFiles::firstDeal(const QVariant& company, const QString& where, const QVariantList& params,
                                        bool last) const
{
    // The company comes first, then the caller's params, matching the order of the placeholders.
    // The where text sits in parentheses, so an Or inside it stays under the company filter. last
    // picks the highest rowid.
    QVariantList all{company};
    all << params;
    return main_->query(QStringLiteral("Select * From [DealInfo] Where [Co_Link] = ? And (%1) Order By rowid %2 Limit 1")
                            .arg(where, last ? QStringLiteral("Desc") : QStringLiteral("Asc")),
                        all);
}

PendingNote VehicleFiles::Chk_Pending(const QString& stock) const
{
    // The last deal on the vehicle counts, whatever its state.
    const lm::QueryResult r = firstDeal(company_, QStringLiteral("[Stock#] = ?"), {stock}, true);
    if (r.isEmpty())
        return {};
    PendingNote p;
    p.found = true;
    // For example, last name X, deposit 500 and deal 42 give CR "Note : X Has A $500 Deposit On
    // This Vehicle" CR "See Deal# (42)".
    p.note = kCR + QStringLiteral("Note : ") + r.value(0, QStringLiteral("Buyer_LName")).toString()
        + QStringLiteral(" Has A $") + numberText(r.value(0, QStringLiteral("Deposit")))
        + QStringLiteral(" Deposit On This Vehicle") + kCR + QStringLiteral("See Deal# (")
        + numberText(r.value(0, QStringLiteral("Deal_Number"))) + QStringLiteral(")");
    return p;
}

QString VehicleFiles::Get_DelDate(const QString& stock) const
{
    // The delivered deal that sold it, else a pending deal that takes it in trade.
    static const char* const kWhere[] = {"[Stock#] = ? And [Pending] = 0", "[Stock#T1] = ? And [Pending] = -1",
                                         "[Stock#T2] = ? And [Pending] = -1"};
    // The three tests run in order, and the first that finds a deal decides. A deal found without
    // a delivery date raises 94 through dateText.
    for (const char* where : kWhere) {
        const lm::QueryResult r = firstDeal(company_, QLatin1String(where), {stock});
        if (!r.isEmpty())
            return dateText(r.value(0, QStringLiteral("DeliveryDate")));
    }
    return QString();
}

QString VehicleFiles::Get_SoldTo(const QString& stock) const
{
    const lm::QueryResult r = firstDeal(company_, QStringLiteral("[Stock#] = ?"), {stock});
    if (r.isEmpty())
        return QString();
    // A first deal with no buyer last name or no delivery date raises 94 instead of returning.
    const QVariant buyer = required(r.value(0, QStringLiteral("Buyer_LName")));
    return kCR + buyer.toString() + QStringLiteral(" On ") + dateText(r.value(0, QStringLiteral("DeliveryDate")))
        + QStringLiteral(" - Deal# (") + numberText(r.value(0, QStringLiteral("Deal_Number"))) + QStringLiteral(")");
}

QString VehicleFiles::Get_ArrivalDate(const QString& stock) const
{
    // The first trade-in position is tried before the second, with the lowest rowid each.
    lm::QueryResult r = firstDeal(company_, QStringLiteral("[Stock#T1] = ?"), {stock});
    if (r.isEmpty())
        r = firstDeal(company_, QStringLiteral("[Stock#T2] = ?"), {stock});
    if (r.isEmpty())
        return QStringLiteral("Unknown");
    const QVariant delivery = r.value(0, QStringLiteral("DeliveryDate"));
    // A missing or invalid delivery date reads as Unknown here and does not raise.
    const QString when = isEmpty(delivery) || !delivery.toDate().isValid() ? QStringLiteral("Unknown")
                                                                           : dateText(delivery);
    return when + QStringLiteral(" - See Deal# (") + numberText(r.value(0, QStringLiteral("Deal_Number")))
        + QStringLiteral(")");
}

QString VehicleFiles::Get_XferFrom(const QString& company, const QString& stock) const
{
    if (stock.isEmpty())
        return QString();
    const lm::QueryResult r = main_->query(
        QStringLiteral("Select [Year], [Make], [Model], [VIN] From [Inventory] Where [Co_Link] = ? And [StkNum] = ? "
                       "Order By rowid Limit 1"),
        {CompanyValue(company), stock});
    if (r.isEmpty())
        return QString();
    // Make, Model and VIN are joined by single spaces, and a null one reads as empty text.
    return numberText(r.value(0, QStringLiteral("Year"))) + u' ' + r.value(0, QStringLiteral("Make")).toString() + u' '
        + r.value(0, QStringLiteral("Model")).toString() + u' ' + r.value(0, QStringLiteral("VIN")).toString();
}

// ---------------------------------------------------------------------------
// Adding and the DMV book

AddResult VehicleFiles::WithFreeStock(const QString& stock, const std::function<void()>& write)
{
    // BEGIN IMMEDIATE before the test: another workstation's add of the
    // same number either committed already (and is seen) or waits for ours.
    lm::Transaction t(*main_);
    if (Dup_Stk(stock))
        return AddResult::Duplicate;
    // A duplicate returns before write runs and without a commit.
    write();
    t.commit();
    return AddResult::Added;
}

AddResult VehicleFiles::AddVehicle(const QString& stock, const NewVehicle& values)
{
    // The system file stays attached for this call, so the DMV write in the same transaction
    // reaches it as sysdb.
    lmbas::SystemAttached attached(*main_, *sys_);
    return WithFreeStock(stock, [&] {
        // Original miles, miles and year start at 0, and the stock date at today.
        main_->execute(QStringLiteral("Insert Into [Inventory] ([Co_Link], [StkNum], [InventType], [StkDate], [Pack], "
                                      "[OrigMiles], [Miles], [Year]) Values (?, ?, ?, ?, ?, 0, 0, 0)"),
                       {company_, stock, values.inventType, lm::Today(), values.pack.toDouble()});
        const QString star = QStringLiteral("*");
        // With every argument a star, a new DMV row holds only company and stock, and an existing
        // first row is rewritten with the same company and stock.
        writeDmv(*main_, QStringLiteral("sysdb."), company_, stock, star, {star, star, star, star});
    });
}

void VehicleFiles::UpdateDMV(const QString& stock, const QString& newStock, const QString& prevOwner,
                             const QString& purchFrom, const QString& employee, const QString& soldTo)
{
    // One write transaction: two workstations cannot both add the row.
    lm::Transaction t(*sys_);
    // An empty prefix writes the system file through its own connection.
    writeDmv(*sys_, QString(), company_, stock, newStock, {prevOwner, purchFrom, employee, soldTo});
    t.commit();
}

void VehicleFiles::UpdateDMVAttached(const QString& stock, const QString& newStock, const QString& prevOwner,
                                     const QString& purchFrom, const QString& employee, const QString& soldTo)
{
    // The caller must have the system file attached as sysdb and holds any transaction around this
    // write.
    writeDmv(*main_, QStringLiteral("sysdb."), company_, stock, newStock, {prevOwner, purchFrom, employee, soldTo});
}

// ---------------------------------------------------------------------------
// Deletion

VehicleDeletion VehicleFiles::Vehicle_Delete(const QString& stock, qlonglong ownDeal)
{
    lmbas::SystemAttached attached(*main_, *sys_);
    // The link test and the deletes share one transaction, so nothing is removed when a deal names
    // the vehicle.
    lm::Transaction t(*main_);
    VehicleDeletion done;
    // A deal other than ownDeal that names the vehicle keeps it: keptFor holds that deal, and
    // deleted stays false.
    done.keptFor = namingDeal(company_, stock, ownDeal);
    if (done.keptFor != 0) {
        t.commit(); // nothing written
        return done;
    }
    const QVariantList key{company_, stock};
    // The vehicle, its sticker and its DMV row: the first match each (a file
    // may hold the number twice; the other row stays for the user to see).
    main_->execute(QStringLiteral("Delete From [Inventory] Where rowid = (Select rowid From [Inventory] "
                                  "Where [Co_Link] = ? And [StkNum] = ? Order By rowid Limit 1)"),
                   key);
    main_->execute(QStringLiteral("Delete From sysdb.[WSticker] Where rowid = (Select rowid From sysdb.[WSticker] "
                                  "Where [Co_ID] = ? And [StkNum] = ? Order By rowid Limit 1)"),
                   key);
    main_->execute(QStringLiteral("Delete From sysdb.[DMVRecord] Where rowid = (Select rowid From sysdb.[DMVRecord] "
                                  "Where [Co_ID] = ? And [Stock#] = ? Order By rowid Limit 1)"),
                   key);
    // History, WSOpt and WSStd lose every row of the stock, not only the first.
    main_->execute(QStringLiteral("Delete From [VehicleHistory] Where [Co_Link] = ? And [StkNum] = ?"), key);
    main_->execute(QStringLiteral("Delete From sysdb.[WSOpt] Where [Co_ID] = ? And [Stock#] = ?"), key);
    main_->execute(QStringLiteral("Delete From sysdb.[WSStd] Where [Co_ID] = ? And [Stock#] = ?"), key);
    t.commit();
    done.deleted = true;
    return done;
}

// ---------------------------------------------------------------------------
// Costs and floor plan

lm::Currency VehicleFiles::Get_Expense(const QString& stock) const
{
    // Every history amount of the stock is added in rowid order. A null amount raises 94; no rows
    // give the empty Currency.
    const lm::QueryResult r = main_->query(
        QStringLiteral("Select [Amount] From [VehicleHistory] Where [StkNum] = ? And [Co_Link] = ? Order By rowid"),
        {stock, company_});
    lm::Currency total;
    for (size_t i = 0; i < r.rows.size(); ++i)
        total += lm::Currency::fromVariant(required(r.rows[i].value(0)));
    return total;
}

void VehicleFiles::Save_Expenses(const QString& stock)
{
    // The total is rounded to cents and written to the first matching Inventory row.
    const lm::Currency total = Get_Expense(stock).roundedToCents();
    main_->execute(QStringLiteral("Update [Inventory] Set [CostAdjust] = ? Where rowid = (Select rowid From [Inventory] "
                                  "Where [Co_Link] = ? And [StkNum] = ? Order By rowid Limit 1)"),
                   {total.toDouble(), company_, stock});
}

void VehicleFiles::Synchro_Costs()
{
    // One statement: each vehicle's entries summed to four decimals. A
    // vehicle with an entry without an amount cannot be summed and keeps its
    // old total.
    lm::Transaction t(*main_);
    // Vehicles with no history rows get 0 through coalesce.
    main_->execute(QStringLiteral(
        "Update [Inventory] Set [CostAdjust] = round(coalesce((Select Sum(h.[Amount]) From [VehicleHistory] h "
        "Where h.[Co_Link] = [Inventory].[Co_Link] And h.[StkNum] = [Inventory].[StkNum]), 0), 4) "
        "Where [Co_Link] = ? And Not Exists (Select 1 From [VehicleHistory] h Where h.[Co_Link] = [Inventory].[Co_Link] "
        "And h.[StkNum] = [Inventory].[StkNum] And h.[Amount] Is Null)"),
                   {company_});
    t.commit();
}

lm::Currency VehicleFiles::Get_FloorTot(const QString& lender, const QString& stock) const
{
    // A lender that Val reads as 0 gives the empty Currency without a query.
    const double id = lm::Val(lender.trimmed());
    if (id == 0)
        return {};
    // The given stock is left out, so the total is what this lender floors on the company's other
    // vehicles.
    const QVariant sum = main_->scalar(
        QStringLiteral("Select Sum([FloorBal]) From [Inventory] Where [Co_Link] = ? And [StkNum] <> ? "
                       "And [FlrVend_ID] = ?"),
        {company_, stock.trimmed(), id});
    return lm::Currency::fromVariant(sum);
}

std::optional<FloorTotals> VehicleFiles::Update_Floor(const QString& lender, const QString& limit) const
{
    // A company with no vehicles gets no totals (nullopt), which is different from zero totals.
    if (!any(*main_, QStringLiteral("Select 1 From [Inventory] Where [Co_Link] = ? Limit 1"), {company_}))
        return std::nullopt;
    const QVariant sum
        = main_->scalar(QStringLiteral("Select Sum([FloorBal]) From [Inventory] Where [Co_Link] = ? And [FlrVend_ID] = ?"),
                        {company_, lm::Val(lender)});
    FloorTotals t;
    t.floored = lm::Currency::fromVariant(sum);
    // For example, a limit of 50000 with 32000 floored gives 18000 available; the result can go
    // below zero.
    t.available = lm::Val(limit) - t.floored.toDouble();
    return t;
}

// ---------------------------------------------------------------------------
// Bulk changes

bool VehicleFiles::AutoMarkup(lm::Currency markup, bool changeAll)
{
    const lm::QueryResult r = main_->query(
        QStringLiteral("Select rowid, [ACV], [CostAdjust], [Retail] From [Inventory] Where [Co_Link] = ? "
                       "And [InventType] = 1 Order By rowid"),
        {company_});
    // With no rows of InventType 1, nothing is written and the result is false.
    if (r.isEmpty())
        return false;
    // All the company's prices or none: a vehicle that cannot be priced
    // stops the markup before anything is written.
    lm::Transaction t(*main_);
    for (size_t i = 0; i < r.rows.size(); ++i) {
        const QVariant retail = r.rows[i].value(3);
        // Without changeAll, only vehicles whose retail reads as the empty Currency are priced.
        if (!changeAll && lm::Currency::fromVariant(retail) != lm::Currency())
            continue;
        // Price is ACV plus cost adjustment plus markup, e.g. 8000 + 450 + 2000 gives 10450. A
        // null ACV or adjustment raises 94 before the commit.
        const lm::Currency price = lm::Currency::fromVariant(required(r.rows[i].value(1)))
            + lm::Currency::fromVariant(required(r.rows[i].value(2))) + markup;
        main_->execute(QStringLiteral("Update [Inventory] Set [Retail] = ? Where rowid = ?"),
                       {price.toDouble(), r.rows[i].value(0)});
    }
    t.commit();
    return true;
}

bool VehicleFiles::AutoPack(lm::Currency pack)
{
    lm::Transaction t(*main_);
    // Only InventType 1 vehicles marked RETAIL change; the result is true when at least one row
    // changed.
    const int changed = main_->execute(QStringLiteral("Update [Inventory] Set [Pack] = ? Where [Co_Link] = ? "
                                                      "And [InventType] = 1 And [Ret/Wsl] = 'RETAIL'"),
                                       {pack.toDouble(), company_});
    t.commit();
    return changed > 0;
}

int VehicleFiles::Inventory_Selection(int flag, const QString& query, const QVariantList& params)
{
    // Any flag other than vbTrue goes into Int1 on every vehicle of the company, and the count of
    // rows is returned.
    if (flag != lm::vbTrue) {
        lm::Transaction t(*main_);
        const int n = main_->execute(QStringLiteral("Update [Inventory] Set [Int1] = ? Where [Co_Link] = ?"),
                                     {flag, company_});
        t.commit();
        return n;
    }
    // The caller's list query names the rows; each is marked through it.
    lm::Recordset rs(main_, query, params);
    if (rs.RecordCount() == 0)
        return 0;
    lm::Transaction t(*main_);
    for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext()) {
        rs.Edit();
        rs.setValue(QStringLiteral("Int1"), flag);
        rs.Update();
    }
    t.commit();
    return rs.RecordCount();
}

} // namespace inventory
