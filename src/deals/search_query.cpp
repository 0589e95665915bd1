/*
 * Builds the deal browser's list as one SELECT of the company's deals, joined to their buyer and
 * sold vehicle, with one "And" clause per filled search box and its bound values in the same
 * order. The result is wrapped in an outer select so the kept sort can name the list's own column
 * aliases. Sort texts pass through CheckedDealSort, which falls back to the default sort. Deletion
 * attaches the system file and removes the deal's eligible trade-ins and then the deal inside one
 * transaction that commits only at the end.
 */
#include "deals/search_query.h"

#include "core/system_attached.h"
#include "deals/deal_delete.h"
#include "inventory/invent_query.h"
#include "inventory/vehiclefiles.h"
#include "platform/db/search.h"

namespace deals {

namespace {

// The deal with its buyer and its sold vehicle; the criteria name the
// tables' own columns, the sort the list's.
const char kSelect[] =
    "Select d.[Pending], d.[Deal_Number], d.[Long1], i.[StkNum], d.[Stock#T1], d.[Stock#T2], d.[DeliveryDate], "
    "d.[Buyer_ID], d.[CoBuyer_ID], i.[Year], i.[Make], i.[Model], i.[VIN] As [Vin], c.[Last/CoName], c.[FirstName], "
    "c.[City], c.[State], d.[Lease], d.[Payment] "
    "From ([DealInfo] d Left Join [Customers] c On d.[Buyer_ID] = c.[Cust_ID]) "
    "Left Join [Inventory] i On d.[Co_Link] = i.[Co_Link] And d.[Stock#] = i.[StkNum] "
    "Where d.[Co_Link] = ?";

} // namespace

QStringList DealsShowCaptions()
{
    return {QStringLiteral("Pending Deals"), QStringLiteral("Pending Quotes"), QStringLiteral("Delivered Deals"),
            QStringLiteral("All Deals")};
}

QStringList DealListColumns()
{
    return {QStringLiteral("Pending"),  QStringLiteral("Deal_Number"), QStringLiteral("Long1"),
            QStringLiteral("StkNum"),   QStringLiteral("Stock#T1"),    QStringLiteral("Stock#T2"),
            QStringLiteral("DeliveryDate"), QStringLiteral("Buyer_ID"), QStringLiteral("CoBuyer_ID"),
            QStringLiteral("Year"),     QStringLiteral("Make"),        QStringLiteral("Model"),
            QStringLiteral("Vin"),      QStringLiteral("Last/CoName"), QStringLiteral("FirstName"),
            QStringLiteral("City"),     QStringLiteral("State"),       QStringLiteral("Lease"),
            QStringLiteral("Payment")};
}

QString CheckedDealSort(const QString& sorting)
{
    // CheckedSort checks the text against the list's column names; an empty result means it was
    // refused, and the default sort is used.
    const QString checked = inventory::CheckedSort(sorting, DealListColumns());
    return checked.isEmpty() ? kDefaultDealSorting : checked;
}

QString ColumnSort(const QString& column, const QString& currentSort)
{
    const QString asc = QStringLiteral(" Order By ") + lm::Database::quoteName(column) + QStringLiteral(" Asc");
    // For example, a current sort equal to Make's ascending text, clicked on Make, gives Make
    // descending. Any other state gives ascending, including Make already descending or another
    // column sorted.
    if (CheckedDealSort(currentSort).compare(asc, Qt::CaseInsensitive) == 0)
        return QStringLiteral(" Order By ") + lm::Database::quoteName(column) + QStringLiteral(" Desc");
    return asc;
}

DealListQuery DealsQuery(const QVariant& company, const DealSearch& s, const QString& sorting)
{
    DealListQuery q;
    QString where = QString::fromLatin1(kSelect);
    q.params << company;
    // Combo1 indexes 0 to 2 pick the Pending value in this table. Index 3 (All Deals) or any value
    // out of range adds no status clause.
    static const int kPending[] = {-1, -2, 0};
    if (s.Combo1 >= 0 && s.Combo1 < 3) {
        where += QStringLiteral(" And d.[Pending] = ?");
        q.params << kPending[s.Combo1];
    }
    // Deal and batch numbers must match exactly. A text that TypedWholeNumber refuses, such as
    // "12a", appends "And 0", which no row passes, so the list comes back empty instead of the box
    // being ignored.
    const std::pair<const QString*, const char*> numbers[] = {{&s.txtDeal, "d.[Deal_Number]"}, {&s.txtBatch, "d.[Long1]"}};
    for (const auto& [text, column] : numbers) {
        if (text->isEmpty())
            continue;
        const auto n = lm::TypedWholeNumber(*text);
        if (!n) {
            where += QStringLiteral(" And 0");
            continue;
        }
        where += QStringLiteral(" And %1 = ?").arg(QLatin1String(column));
        q.params << *n;
    }
    const std::pair<const QString*, const char*> prefixes[] = {
        {&s.txtName, "c.[Last/CoName]"}, {&s.txtFirst, "c.[FirstName]"}, {&s.txtCity, "c.[City]"},
        {&s.txtState, "c.[State]"},      {&s.txtSStock, "i.[StkNum]"},   {&s.txtSYear, "i.[Year]"},
        {&s.txtSMake, "i.[Make]"},       {&s.txtSModel, "i.[Model]"},    {&s.txtSVin, "i.[VIN]"},
    };
    // TypedSearch writes its clause and pushes its own bound values onto q.params, so clauses and
    // values stay in step.
    for (const auto& [text, column] : prefixes) {
        if (text->isEmpty())
            continue;
        where += QStringLiteral(" And ") + lm::TypedSearch(QLatin1String(column), *text, q.params);
    }
    // Stored dates may carry a time; the bounds are whole days.
    if (s.dteFrom.isValid()) {
        where += QStringLiteral(" And date(d.[DeliveryDate]) >= ?");
        q.params << s.dteFrom.toString(Qt::ISODate);
    }
    if (s.dteTo.isValid()) {
        where += QStringLiteral(" And date(d.[DeliveryDate]) <= ?");
        q.params << s.dteTo.toString(Qt::ISODate);
    }
    // The sort is joined as text, not bound, so it must already have come through CheckedDealSort.
    // The outer select lets it name aliases such as [Vin].
    q.sql = QStringLiteral("Select * From (") + where + QStringLiteral(")") + sorting;
    return q;
}

QString MatchingCaption(int rows)
{
    // The count follows a leading blank, e.g. 5 gives " 5 Matching Deals".
    return QStringLiteral(" %1 Matching Deals").arg(rows);
}

DealDeletion DeleteDealWithTrades(const lm::DatabasePtr& mainDb, const lm::DatabasePtr& sysDb, const QVariant& company,
                                  const QString& dealNumber)
{
    DealDeletion done;
    lm::Database& db = *mainDb;
    // Both the attachment and the transaction last until this function returns, so the trade-in
    // deletes and the deal delete share one transaction.
    lmbas::SystemAttached attached(db, *sysDb);
    lm::Transaction t(db);
    // A number that is not a whole number becomes 0.
    const qlonglong number = lm::TypedWholeNumber(dealNumber).value_or(0);
    const lm::QueryResult deal = db.query(
        QStringLiteral("Select [Stock#T1], [Stock#T2] From [DealInfo] Where [Co_Link] = ? And [Deal_Number] = ? Limit 1"),
        {company, number});
    inventory::VehicleFiles vehicles(mainDb, sysDb, company);
    // Slots 0 and 1 are Stock#T1 and Stock#T2. When no deal row is found, no trade-in is looked
    // at, but Delete_Deal below still runs.
    for (int slot = 0; slot < 2 && !deal.rows.empty(); ++slot) {
        const QString stock = deal.rows.front().value(slot).toString().trimmed();
        // A blank stock or "0" means there is no trade-in in that slot.
        if (stock.isEmpty() || stock == QLatin1String("0"))
            continue;
        // A trade-in delivered since is no longer this deal's to remove; nor
        // is one another deal names (sold on, or traded on it too), which the
        // vehicle delete itself keeps.
        const bool delivered
            = !db.scalar(QStringLiteral("Select 1 From [Inventory] Where [Co_Link] = ? And [StkNum] = ? And "
                                        "[InventType] = 2 Limit 1"),
                         {company, stock})
                   .isNull();
        // A trade-in is kept either when an Inventory row with InventType 2 exists for it, or when
        // Vehicle_Delete reports that it did not delete it.
        if (delivered || !vehicles.Vehicle_Delete(stock, number).deleted) {
            done.tradesKept << stock;
            continue;
        }
        done.tradesDeleted << stock;
    }
    DealRows(mainDb, sysDb, company).Delete_Deal(dealNumber);
    // Nothing is committed until the trade-ins and the deal rows have all been deleted.
    t.commit();
    return done;
}

} // namespace deals
