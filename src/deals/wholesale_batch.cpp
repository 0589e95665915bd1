#include "deals/wholesale_batch.h"

#include "core/system_attached.h"
#include "deals/deal_status.h"
#include "inventory/invent_query.h"
#include "platform/basic.h"
#include "platform/currency.h"
#include "platform/db/dberror.h"
#include "platform/db/ownercheck.h"
#include "platform/db/search.h"

namespace deals {

VehicleListQuery WholesaleVehicles(const QVariant& company, const QString& search)
{
    VehicleListQuery q;
    q.sql = QStringLiteral("Select [StkNum], [Year], [Make], [Model], [Type], [Color], [Miles], [VIN], [StkDate], [ACV], "
                           "[CostAdjust], ifnull([ACV], 0) + ifnull([CostAdjust], 0) As [Total] From [Inventory] "
                           "Where [Co_Link] = ?");
    q.params << company;
    if (!search.isEmpty()) {
        q.sql += QStringLiteral(" And ") + lm::TypedSearch(QStringLiteral("[StkNum]"), search, q.params);
    }
    q.sql += QStringLiteral(" And [InventType] = 1 Order By [Year] Asc");
    return q;
}

QString VehicleText(const QString& year, const QString& make, const QString& model)
{
    return year.trimmed() + u' ' + make + u' ' + model;
}

void NumberBatch(QVector<BatchRow>& rows, int base)
{
    for (int i = 0; i < rows.size(); ++i)
        rows[i].dealNumber = QString::number(base + 1 + i);
}

QString MoneyText(double value)
{
    return lm::Format(value, QStringLiteral("######0.00"));
}

BatchTotals BatchProfit(const QVector<BatchRow>& rows, const QString& costTotal)
{
    lm::Currency sell;
    for (const BatchRow& r : rows)
        sell += lm::Currency::fromVal(r.sell);
    const lm::Currency profit = sell - lm::Currency::fromVal(costTotal);
    return {MoneyText(sell.toDouble()), MoneyText(profit.toDouble())};
}

WrittenBatch WriteBatch(const lm::DatabasePtr& mainDb, const lm::DatabasePtr& sysDb, const QVariant& company,
                        const QVector<BatchRow>& rows, const BatchOrder& order)
{
    WrittenBatch done;
    lm::Database& db = *mainDb;
    lmbas::SystemAttached attached(db, *sysDb);
    lm::Transaction t(db);
    // Taken inside the write, so two workstations never share a batch number.
    done.batchId = db.scalar(QStringLiteral("Select ifnull(Max([Long1]), 0) + 1 From [DealInfo] Where [Co_Link] = ? And [Long1] > 0"),
                             {company})
                       .toInt();
    const QVariant delivery = order.deliveryDate.isValid() ? QVariant(order.deliveryDate.toString(Qt::ISODate)) : QVariant();
    for (const BatchRow& r : rows) {
        // A deal sells a vehicle the wizard listed: none is made for one
        // another workstation has deleted since, and the batch waits whole.
        lm::RequireOwner(db, QStringLiteral("Inventory"), {QStringLiteral("Co_Link"), QStringLiteral("StkNum")},
                         {company, r.stock});
        // Nor for one another workstation has sold since: a sold vehicle
        // stands on no new deal.
        if (db.scalar(QStringLiteral("Select 1 From [Inventory] Where [Co_Link] = ? And [StkNum] = ? And "
                                     "[InventType] = 1 Limit 1"),
                      {company, r.stock})
                .isNull())
            lm::throwDbError(lm::dbErrChangedElsewhere,
                             QStringLiteral("Stock# %1 was sold or taken out of stock on another workstation after "
                                            "this list read it. Nothing was written: take it off the batch and "
                                            "process the batch again.")
                                 .arg(r.stock));
        const double price = lm::Currency::fromVal(r.sell).toDouble();
        db.execute(QStringLiteral("Insert Into [DealInfo] ([Co_Link], [Buyer_ID], [Buyer_LName], [Stock#], [SellingPrice], "
                                  "[COD], [DeliveryDate], [Pending], [Long1], [AsIs], [Wholesale]) "
                                  "Values (?, ?, ?, ?, ?, ?, ?, ?, ?, -1, -1)"),
                   {company, qlonglong(lm::Val(r.custId)), order.buyerName, r.stock, price, price, delivery, kPending,
                    done.batchId});
        const qint64 number = db.lastInsertId();
        // The commission row goes under the number the deal was given, which
        // differs from the wizard's forecast when another company's deal or a
        // deleted one took the next number.
        db.execute(QStringLiteral("Insert Into sysdb.[Commissions] ([Co_ID], [Deal_ID], [Stock#]) Select ?, ?, ? "
                                  "Where Not Exists (Select 1 From sysdb.[Commissions] Where [Co_ID] = ? And [Deal_ID] = ?)"),
                   {company, number, r.stock, company, number});
        done.dealNumbers << number;
    }
    t.commit();
    return done;
}

} // namespace deals
