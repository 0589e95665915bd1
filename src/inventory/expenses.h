#pragma once
// A vehicle's expense entries (VehicleHistory) and the cost adjustment they
// add up to (Inventory.CostAdjust), free of widgets: the rights that let a
// user change entries, the texts the expense screens show, and the writes,
// each of which stores the new total with the entries it changed.
#include "platform/currency.h"
#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>

namespace inventory {

// The expense history screen lets a user change entries only with the
// vehicle-history right in full (while security is on).
bool MayChangeExpenses(bool securityOn, int vehicleHistoryRight);
// The full editor's tab needs the inventory right in full as well.
bool MayChangeEditorExpenses(bool securityOn, int inventoryRight, int vehicleHistoryRight);
// The compact editor's Expenses button: refused without the vehicle-history
// right, and when the user's costs are hidden.
bool MayOpenExpenses(bool securityOn, int vehicleHistoryRight, int hideCost);

// One vehicle's entries by date; parameters: stock number, company.
QString ExpenseListSql();
// A total as the screens show it ("######0.00").
QString ExpenseTotalText(lm::Currency total);
// The note for a vehicle without entries.
QString NoExpensesNote(const QString& stock);
// The status line's hint for a grid column (0 Date .. 4 Vendor).
QString ExpenseColumnHint(int column);
// An amount as the total counts it: a number, anything else 0.
lm::Currency ExpenseAmount(const QVariant& value);

// The entries of one company's vehicles and their cost adjustments.
class ExpenseBook {
public:
    ExpenseBook(lm::DatabasePtr main, QVariant company);

    // The sum of the vehicle's amounts; an amount that is no number counts 0.
    lm::Currency Total(const QString& stock) const;
    // Runs `write` (a change of the vehicle's entries) and stores the new
    // total, to the cent, as the vehicle's cost adjustment: both land or
    // neither does. Returns the total.
    lm::Currency Write(const QString& stock, const std::function<void()>& write);
    // A new entry of the vehicle dated `date`; returns its row id.
    qint64 Add(const QString& stock, const QDate& date);
    // Deletes one entry of the vehicle (by row id).
    void Remove(const QString& stock, qint64 rowid);

private:
    lm::DatabasePtr main_;
    QVariant company_;
};

} // namespace inventory
