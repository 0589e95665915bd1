/*
 * Writes the rows tied to a deal across the main and system databases, always for the company
 * given at construction. Delete_Deal removes the deal and the rows that hang on it in one
 * transaction, with the system file attached so its Commissions table can be reached. ChkForComm
 * checks for and adds a Commissions row inside one system-file transaction. The two Change_Miles
 * forms write a vehicle's odometer reading: one writes blindly, the other first checks the stored
 * figure against what the screen read.
 */
#include "deals/deal_delete.h"

#include "core/system_attached.h"
#include "platform/basic.h"
#include "platform/db/dberror.h"
#include "platform/db/dbvalue.h"

namespace deals {
namespace {

// Val is cast to a whole number, so "1234" binds as 1234.
QVariant idValue(const QString& text) { return static_cast<qlonglong>(lm::Val(text)); }

// Miles as a screen shows them: a whole number, Null as empty.
QString milesText(const QVariant& v) { return v.isNull() ? QString() : QString::number(qlonglong(v.toDouble())); }


} // namespace

DealRows::DealRows(lm::DatabasePtr mainDb, lm::DatabasePtr sysDb, QVariant company)
    : main_(std::move(mainDb)), sys_(std::move(sysDb)), company_(std::move(company))
{
}

void DealRows::Delete_Deal(const QString& dealNumber)
{
    lm::Database& db = *main_;
    // Set up before the transaction, so the sysdb tables below take part in the same transaction.
    lmbas::SystemAttached attached(db, *sys_);
    lm::Transaction t(db);
    const QVariantList key{company_, idValue(dealNumber)};
    // Account rows carry the number alone; a number that another company's
    // deal holds is not this company's account.
    const bool othersDeal
        = !db.scalar(QStringLiteral("Select 1 From [DealInfo] Where [Co_Link] Is Not ? And [Deal_Number] = ? Limit 1"),
                     key)
               .isNull();
    // Only the first stored row of the deal is removed, even if the number repeats for the
    // company.
    db.execute(QStringLiteral("Delete From [DealInfo] Where rowid = (Select rowid From [DealInfo] "
                              "Where [Co_Link] = ? And [Deal_Number] = ? Order By rowid Limit 1)"),
               key);
    db.execute(QStringLiteral("Delete From [PNotes] Where [Co_Link] = ? And [Deal_ID] = ?"), key);
    db.execute(QStringLiteral("Delete From sysdb.[Commissions] Where rowid = (Select rowid From sysdb.[Commissions] "
                              "Where [Co_ID] = ? And [Deal_ID] = ? Order By rowid Limit 1)"),
               key);
    // The account tables are keyed by the deal number alone, with no company column in the
    // condition.
    if (!othersDeal)
        for (const char* table : {"BHPH_Payments", "BHPH_Adjusts", "BHPH_Accounts"})
            db.execute(QStringLiteral("Delete From %1 Where [Deal#] = ?")
                           .arg(lm::Database::quoteName(QLatin1String(table))),
                       {idValue(dealNumber)});
    t.commit();
}

bool DealRows::ChkForComm(const QString& dealNumber, const QString& stock)
{
    // Asked inside the write so two workstations cannot both add the row.
    lm::Transaction t(*sys_);
    const QVariantList key{company_, idValue(dealNumber)};
    if (!sys_->scalar(QStringLiteral("Select 1 From [Commissions] Where [Co_ID] = ? And [Deal_ID] = ? Limit 1"), key)
             .isNull())
        return false;
    sys_->execute(QStringLiteral("Insert Into [Commissions] ([Co_ID], [Deal_ID], [Stock#]) Values (?, ?, ?)"),
                  {company_, idValue(dealNumber), stock});
    t.commit();
    return true;
}

bool DealRows::Change_Miles(const QString& stock, const QString& miles)
{
    // The field takes a whole number; other text raises as the field would.
    const QVariant value = lm::toStorage(miles, lm::dbLong);
    // execute gives the number of rows changed, so 0 means the company has no vehicle with that
    // stock number.
    return main_->execute(QStringLiteral("Update [Inventory] Set [Miles] = ? Where rowid = (Select rowid From "
                                         "[Inventory] Where [Co_Link] = ? And [StkNum] = ? Order By rowid Limit 1)"),
                          {value, company_, stock})
        > 0;
}

void DealRows::Change_Miles(const QString& stock, const QString& miles, const QString& milesRead)
{
    const QVariant value = lm::toStorage(miles, lm::dbLong);
    lm::Transaction t(*main_);
    const lm::QueryResult r = main_->query(QStringLiteral("Select rowid, [Miles] From [Inventory] Where [Co_Link] = ? "
                                                          "And [StkNum] = ? Order By rowid Limit 1"),
                                           {company_, stock});
    // The vehicle is gone, and the exception is raised before anything is written.
    if (r.isEmpty())
        lm::throwDeletedElsewhere();
    const QVariant stored = r.rows.front().value(1);
    // Another workstation's figure stands unless this one is the same.
    if (milesText(stored) != milesRead.trimmed() && milesText(stored) != milesText(value))
        lm::throwChangedElsewhere();
    // The update targets the rowid read inside this same transaction.
    main_->execute(QStringLiteral("Update [Inventory] Set [Miles] = ? Where rowid = ?"), {value, r.rows.front().value(0)});
    t.commit();
}

} // namespace deals
