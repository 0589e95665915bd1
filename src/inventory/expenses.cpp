#include "inventory/expenses.h"

#include "platform/basic.h"

namespace inventory {

bool MayChangeExpenses(bool securityOn, int vehicleHistoryRight)
{
    return !securityOn || vehicleHistoryRight == 1;
}

bool MayChangeEditorExpenses(bool securityOn, int inventoryRight, int vehicleHistoryRight)
{
    return !securityOn || (inventoryRight == 1 && vehicleHistoryRight == 1);
}

bool MayOpenExpenses(bool securityOn, int vehicleHistoryRight, int hideCost)
{
    // Entries are costs: a user kept from the cost row is kept from them too.
    return !securityOn || (vehicleHistoryRight != 0 && hideCost != 1);
}

QString ExpenseListSql()
{
    return QStringLiteral("Select * From [VehicleHistory] Where [StkNum] = ? and [Co_Link] = ? Order By [Date] Asc");
}

QString ExpenseTotalText(lm::Currency total) { return lm::Format(total.toDouble(), QStringLiteral("######0.00")); }

QString NoExpensesNote(const QString& stock)
{
    return QStringLiteral("Stock# ") + stock +
           QStringLiteral(" does not yet have any recorded expenses!  To add a record click then 'Add New' button.");
}

QString ExpenseColumnHint(int column)
{
    switch (column) {
    case 0: return QStringLiteral("Enter the date of the expense and then press <Tab>.");
    case 1: return QStringLiteral("Enter a reference number for the expense and then press <Tab>.");
    case 2: return QStringLiteral("Enter a description for the expense and then press <Tab>.");
    case 3: return QStringLiteral("Enter the amount of the expence and then press <Tab>.");
    case 4: return QStringLiteral("<< SELECT A VENDOR >>");
    default: return QString();
    }
}

lm::Currency ExpenseAmount(const QVariant& value)
{
    if (value.isNull())
        return {};
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (ok)
        return lm::Currency::fromDouble(d);
    const QString text = value.toString().trimmed();
    return lm::IsNumeric(text) ? lm::Currency::fromText(text) : lm::Currency();
}

ExpenseBook::ExpenseBook(lm::DatabasePtr main, QVariant company) : main_(std::move(main)), company_(std::move(company)) {}

lm::Currency ExpenseBook::Total(const QString& stock) const
{
    const lm::QueryResult r = main_->query(
        QStringLiteral("Select [Amount] From [VehicleHistory] Where [StkNum] = ? And [Co_Link] = ?"), {stock, company_});
    lm::Currency total;
    for (const auto& row : r.rows)
        total += ExpenseAmount(row.value(0));
    return total;
}

lm::Currency ExpenseBook::Write(const QString& stock, const std::function<void()>& write)
{
    lm::Transaction t(*main_);
    if (write)
        write();
    const lm::Currency total = Total(stock).roundedToCents();
    // The first row of the number, as every other cost write takes it.
    main_->execute(QStringLiteral("Update [Inventory] Set [CostAdjust] = ? Where rowid = (Select rowid From [Inventory] "
                                  "Where [Co_Link] = ? And [StkNum] = ? Order By rowid Limit 1)"),
                   {total.toDouble(), company_, stock});
    t.commit();
    return total;
}

qint64 ExpenseBook::Add(const QString& stock, const QDate& date)
{
    qint64 id = 0;
    Write(stock, [&] {
        main_->execute(QStringLiteral("Insert Into [VehicleHistory] ([Co_Link], [StkNum], [Date]) Values (?, ?, ?)"),
                       {company_, stock, date});
        id = main_->lastInsertId();
    });
    return id;
}

void ExpenseBook::Remove(const QString& stock, qint64 rowid)
{
    Write(stock, [&] {
        main_->execute(QStringLiteral("Delete From [VehicleHistory] Where rowid = ? And [StkNum] = ? And [Co_Link] = ?"),
                       {rowid, stock, company_});
    });
}

} // namespace inventory
