#include "accounts/schedule.h"

#include "platform/basic.h"

namespace accounts {

int CreateSchedule(lm::Database& main, lm::Database& amort, int deal)
{
    const lm::QueryResult lines = amort.query(
        QStringLiteral("Select [Deal_ID], [PmtNo], [Principal], [Interest], [DueDate] From [Amort] Where [Deal_ID] = ?"),
        {deal});
    if (lines.isEmpty())
        return 0;
    lm::Transaction t(main);
    for (const QVariantList& l : lines.rows)
        main.execute(QStringLiteral("Insert Into [BHPH_Payments] ([Deal#], [Pmt#], [Principal Due], [Interest Due], "
                                    "[Due Date]) Values (?, ?, ?, ?, ?)"),
                     {l[0], l[1], l[2], l[3], l[4]});
    t.commit();
    return static_cast<int>(lines.rows.size());
}

static QVariant firstInstallment(lm::Database& main, int deal, int n)
{
    return main.scalar(
        QStringLiteral("Select rowid From [BHPH_Payments] Where [Deal#] = ? And [Pmt#] = ? Order By rowid Limit 1"),
        {deal, n});
}

bool RegisterScheduledPayment(lm::Database& main, int deal, int n)
{
    const QVariant rowid = firstInstallment(main, deal, n);
    if (rowid.isNull())
        return false;
    main.execute(QStringLiteral("Update [BHPH_Payments] Set [Received] = [Due Date], [Principal] = [Principal Due], "
                                "[Interest] = [Interest Due], [Total Amount] = [Principal Due] + [Interest Due], "
                                "[Adjustments] = 0, [Late Fees] = 0 Where rowid = ?"),
                 {rowid});
    return true;
}

bool ClearPayment(lm::Database& main, int deal, int n)
{
    const QVariant rowid = firstInstallment(main, deal, n);
    if (rowid.isNull())
        return false;
    main.execute(QStringLiteral("Update [BHPH_Payments] Set [Received] = Null, [Principal] = 0, [Interest] = 0, "
                                "[Total Amount] = 0, [Adjustments] = 0, [Late Fees] = 0 Where rowid = ?"),
                 {rowid});
    return true;
}

QString RepoOptions(const QString& buyer, const QString& deal)
{
    return QStringLiteral("REPO - ") + buyer + QStringLiteral(" [SEE DEAL# ") + deal + QStringLiteral("]");
}

bool AddRepossessed(lm::Database& main, int company, const QString& oldStock, const QString& newStock,
                    const QDate& stockDate, const QString& buyer, const QString& deal)
{
    const QVariant from = main.scalar(
        QStringLiteral("Select rowid From [Inventory] Where [Co_Link] = ? And [StkNum] = ? Order By rowid Limit 1"),
        {company, oldStock});
    if (from.isNull())
        return false;
    QStringList columns;
    for (const lm::FieldDef& f : main.tableDef(QStringLiteral("Inventory"))->fields)
        if (!f.counter)
            columns << lm::Database::quoteName(f.name);
    const QString list = columns.join(QStringLiteral(", "));
    lm::Transaction t(main);
    main.execute(QStringLiteral("Insert Into [Inventory] (%1) Select %1 From [Inventory] Where rowid = ?").arg(list), {from});
    main.execute(QStringLiteral("Update [Inventory] Set [Co_Link] = ?, [StkNum] = ?, [StkDate] = ?, [InventType] = 1, "
                                "[Options] = ? Where rowid = ?"),
                 {company, newStock, stockDate.isValid() ? QVariant(stockDate) : QVariant(), RepoOptions(buyer, deal),
                  main.lastInsertId()});
    t.commit();
    return true;
}

void ChangeStockDate(lm::Database& main, int company, const QString& stock, const QDate& date)
{
    main.execute(QStringLiteral("Update [Inventory] Set [StkDate] = ? Where rowid = (Select rowid From [Inventory] "
                                "Where [Co_Link] = ? And [StkNum] = ? Order By rowid Limit 1)"),
                 {date.isValid() ? QVariant(date) : QVariant(), company, stock});
}

static QString dealField(lm::Database& main, int deal, int n, const char* f1, const char* f2, const char* f3)
{
    if (n < 1 || n > 3)
        return QStringLiteral("0");
    const char* field = n == 1 ? f1 : n == 2 ? f2 : f3;
    const lm::QueryResult r = main.query(QStringLiteral("Select %1 From [DealInfo] Where [Deal_Number] = ? Limit 1")
                                             .arg(lm::Database::quoteName(QLatin1String(field))),
                                         {deal});
    if (r.isEmpty())
        return QStringLiteral("0");
    return r.rows[0][0].toString();
}

QString DealRep(lm::Database& main, int deal, int n)
{
    return dealField(main, deal, n, "Rep1_ID", "Rep2_ID", "Rep3_ID");
}

QString DealBuyer(lm::Database& main, int deal, int n)
{
    return dealField(main, deal, n, "Buyer_ID", "CoBuyer_ID", "CoBuyer2_ID");
}

QString RepName(lm::Database& main, int company, const QString& employee)
{
    const lm::QueryResult r = main.query(QStringLiteral("Select [FName], [MName], [LName] From [Employees] "
                                                        "Where [Co_Link] = ? And [Emp_ID] = ? Order By rowid Limit 1"),
                                         {company, employee.trimmed()});
    if (r.isEmpty())
        return QStringLiteral("N/A");
    const QVariantList& row = r.rows[0];
    for (const QVariant& part : row)
        if (part.isNull())
            return QStringLiteral("N/A");
    return (row[0].toString() + u' ' + row[1].toString() + u' ' + row[2].toString()).trimmed();
}

QString CustomerItem(lm::Database& main, const QString& customer, int item)
{
    static const char* const kFields[] = {nullptr, "FirstName", "MiddleName", "Last/CoName", "DOB", "Address",
                                          "City", "State", "ZipCode", "HPhone", "WPhone"};
    if (item < 0 || item > 10)
        return {};
    const lm::QueryResult r = main.query(
        QStringLiteral("Select * From [Customers] Where [Cust_ID] = ? Order By rowid Limit 1"), {customer.trimmed()});
    if (r.isEmpty())
        return {};
    const auto text = [&](const char* f) { return r.value(0, QLatin1String(f)).toString().trimmed(); };
    if (item == 0)
        return text("FirstName") + u' ' + text("MiddleName") + u' ' + text("Last/CoName");
    const QVariant v = r.value(0, QLatin1String(kFields[item]));
    if (item == 4 && v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("M/d/yyyy"));
    return v.toString().trimmed();
}

} // namespace accounts
