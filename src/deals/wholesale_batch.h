#pragma once
// The wholesale wizard's batch without widgets: the in-stock vehicle list,
// the rows' numbering and totals, and the writer that turns a batch into one
// pending wholesale deal per vehicle with one batch number.
#include "platform/db/database.h"
#include "platform/db/sqlquery.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVector>

namespace deals {

// One batch row as the grid shows it.
struct BatchRow {
    QString dealNumber; // column 0: the number the row's deal is expected to get
    QString custId;     // column 1
    QString stock;      // column 2
    QString vehicle;    // column 3: year, make and model
    QString sell;       // column 4: typed by the user
    QString cost;       // column 5: the vehicle's total cost
};

using VehicleListQuery = lm::SqlQuery;

// The company's in-stock vehicles, oldest model year first; `search` a
// stock-number prefix (its own % _ \ match themselves).
VehicleListQuery WholesaleVehicles(const QVariant& company, const QString& search);

// "Year Make Model" with single blanks.
QString VehicleText(const QString& year, const QString& make, const QString& model);

// Row i shows base + 1 + i ("########").
void NumberBatch(QVector<BatchRow>& rows, int base);

// Money as the labels show it ("######0.00"; a loss negative).
QString MoneyText(double value);

// The sell total of the rows (each price's leading numeric value) and the
// profit against `costTotal`.
struct BatchTotals {
    QString sell, profit;
};
BatchTotals BatchProfit(const QVector<BatchRow>& rows, const QString& costTotal);

// What the writer takes beyond the rows.
struct BatchOrder {
    QString buyerName; // the buyer box's text, as each deal's Buyer_LName
    QDate deliveryDate;
};

struct WrittenBatch {
    int batchId = 0;
    QVector<qint64> dealNumbers; // in row order, as the table's counter gave them
};

// Writes one pending wholesale deal per row (Co_Link the company, the row's
// buyer and stock number, the price as SellingPrice and COD, as-is, the
// batch's delivery date, Long1 the next batch number of the company) and the
// Commissions row of each under the number its deal was given, in one
// transaction over both files: a failure writes none and raises.
WrittenBatch WriteBatch(const lm::DatabasePtr& mainDb, const lm::DatabasePtr& sysDb, const QVariant& company,
                        const QVector<BatchRow>& rows, const BatchOrder& order);

} // namespace deals
