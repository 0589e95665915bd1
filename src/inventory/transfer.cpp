#include "inventory/transfer.h"

#include "core/system_attached.h"
#include "inventory/invent_rules.h"

namespace inventory {

namespace {

bool sameCompany(const QVariant& a, const QVariant& b)
{
    return !a.isNull() && !b.isNull() && a.toLongLong() == b.toLongLong();
}

} // namespace

bool TransferVehicle(lm::Database& main, const lm::Database& sys, const QVariant& oldCompany, const QString& oldStock,
                     const QVariant& newCompany, const QString& newStock)
{
    lmbas::SystemAttached attached(main, sys);
    lm::Transaction t(main);
    const QVariantList to{newCompany, newStock, oldCompany, oldStock};
    // The vehicle, its sticker and its DMV row: the first of each (a file may
    // hold a number twice; the other row stays where it is). Without the
    // vehicle nothing moves: its rows stay with the number they have.
    if (main.execute(QStringLiteral("Update [Inventory] Set [Co_Link] = ?, [StkNum] = ? Where rowid = (Select rowid "
                                    "From [Inventory] Where [Co_Link] = ? And [StkNum] = ? Order By rowid Limit 1)"),
                     to) == 0)
        return false;
    main.execute(QStringLiteral("Update sysdb.[WSticker] Set [Co_ID] = ?, [StkNum] = ? Where rowid = (Select rowid "
                                "From sysdb.[WSticker] Where [Co_ID] = ? And [StkNum] = ? Order By rowid Limit 1)"),
                 to);
    main.execute(QStringLiteral("Update sysdb.[DMVRecord] Set [Co_ID] = ?, [Stock#] = ? Where rowid = (Select rowid "
                                "From sysdb.[DMVRecord] Where [Co_ID] = ? And [Stock#] = ? Order By rowid Limit 1)"),
                 to);
    main.execute(QStringLiteral("Update [VehicleHistory] Set [Co_Link] = ?, [StkNum] = ? Where [Co_Link] = ? And "
                                "[StkNum] = ?"),
                 to);
    // The deals of the company the vehicle came from follow its new number;
    // a move between companies only lets through a vehicle no deal names.
    // An old number that means "no vehicle" is what every empty slot holds:
    // no link can be told from an empty slot, so none is rewritten.
    if (NoVehicleStock(oldStock)) {
        t.commit();
        return true;
    }
    for (const char* field : {"Stock#", "Stock#T1", "Stock#T2"})
        main.execute(QStringLiteral("Update [DealInfo] Set [%1] = ? Where [Co_Link] = ? And [%1] = ?")
                         .arg(QLatin1String(field)),
                     {newStock, oldCompany, oldStock});
    if (sameCompany(oldCompany, newCompany))
        main.execute(QStringLiteral("Update sysdb.[Commissions] Set [Stock#] = ? Where [Co_ID] = ? And [Stock#] = ?"),
                     {newStock, oldCompany, oldStock});
    t.commit();
    return true;
}

} // namespace inventory
