#pragma once
// The vehicles of one company and the rows that carry their stock numbers:
// Inventory and VehicleHistory in the main file, WSticker, DMVRecord, WSOpt
// and WSStd in the system file. Every value is a bound parameter; an action
// that writes several rows runs in one transaction (the system file
// attached when it spans both). Database failures raise DbError; a missing
// value that cannot be used raises 94, as the routines' error policy expects.
#include "platform/currency.h"
#include "platform/db/database.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace inventory {

// Vehicle status (InventType).
enum VehicleStatus { Incoming = 0, InStock = 1, Delivered = 2 };

// A company number typed or kept as text, as a query value: Null (matching
// no row) when the text is no number.
QVariant CompanyValue(const QString& text);

// What the floor-plan totals of a lender come to (Update_Floor).
struct FloorTotals {
    lm::Currency floored;
    double available = 0;
};

// The answer of Chk_Pending.
struct PendingNote {
    bool found = false;
    QString note;
};

// The fields a new vehicle gets beyond the table's defaults.
struct NewVehicle {
    int inventType = InStock;
    lm::Currency pack;
};

enum class AddResult { Added, Duplicate };

// What a vehicle delete did: the vehicle went with every row of its stock
// number, or a deal names it and nothing was deleted.
struct VehicleDeletion {
    bool deleted = false;
    qlonglong keptFor = 0; // the deal that names the vehicle, when kept
};

class VehicleFiles {
public:
    // `company` is the active company's number, or Null when there is none.
    VehicleFiles(lm::DatabasePtr mainDb, lm::DatabasePtr sysDb, QVariant company);

    const QVariant& company() const { return company_; }

    // ---- stock-number and status queries (nothing is written)
    bool Dup_Stk(const QString& stock) const;
    bool Global_Dup_Stk(const QString& company, const QString& stock) const;
    bool IsValid_StkNum(const QString& stock) const;
    bool Is_Instock(const QString& company, const QString& stock) const;
    int Veh_Status(const QString& stock) const;
    // A deal of the company other than `exceptDeal` (0: none) names the
    // stock number as its vehicle or a trade-in.
    bool Vehicle_Linked(const QString& stock, qlonglong exceptDeal = 0) const;
    bool Global_VehLinked(const QString& company, const QString& stock) const;
    PendingNote Chk_Pending(const QString& stock) const;
    QString Get_DelDate(const QString& stock) const;
    QString Get_SoldTo(const QString& stock) const;
    QString Get_ArrivalDate(const QString& stock) const;
    QString Get_XferFrom(const QString& company, const QString& stock) const;

    // ---- adding: the duplicate test and the writes run in one write
    // transaction taken before the test, so a second workstation adding the
    // same number waits for the first and then sees its vehicle.
    AddResult WithFreeStock(const QString& stock, const std::function<void()>& write);
    // The vehicle row (Co_Link, StkNum, status, today, the pack, no miles,
    // year 0, the rest the table's defaults) and its DMV row.
    AddResult AddVehicle(const QString& stock, const NewVehicle& values);

    // ---- DMV book: "*" leaves a field as it is
    void UpdateDMV(const QString& stock, const QString& newStock, const QString& prevOwner,
                   const QString& purchFrom, const QString& employee, const QString& soldTo);
    // The same write inside a caller's transaction on the main file, with
    // the system file attached to it as "sysdb" (an action of another area
    // that spans both files and must land whole).
    void UpdateDMVAttached(const QString& stock, const QString& newStock, const QString& prevOwner,
                           const QString& purchFrom, const QString& employee, const QString& soldTo);

    // ---- deletion of the vehicle and every row of its stock number in both
    // files; all or nothing. A vehicle a deal names is never deleted: a sold
    // vehicle's deal, a trade-in's and a repossessed unit's resale all stand
    // on its rows. `ownDeal` is the deal whose own trade-in is deleted (its
    // naming the vehicle does not count); 0 for none. The deals are read in
    // the delete's own transaction, so a deal another workstation has made on
    // the vehicle since the caller asked the user keeps it too.
    VehicleDeletion Vehicle_Delete(const QString& stock, qlonglong ownDeal = 0);

    // ---- costs and floor plan
    lm::Currency Get_Expense(const QString& stock) const;
    void Save_Expenses(const QString& stock);
    void Synchro_Costs();
    lm::Currency Get_FloorTot(const QString& lender, const QString& stock) const;
    // None when the company has no vehicles (the labels stay as they are).
    std::optional<FloorTotals> Update_Floor(const QString& lender, const QString& limit) const;

    // ---- bulk changes of the in-stock vehicles; false when there was none
    bool AutoMarkup(lm::Currency markup, bool changeAll);
    bool AutoPack(lm::Currency pack);
    // Int1 := flag on every row of `query` (flag -1) or on every vehicle of
    // the company (flag 0, the query not used). Returns the rows marked.
    int Inventory_Selection(int flag, const QString& query, const QVariantList& params = {});

private:
    // The first deal of the company (in table order) naming the stock number
    // as its vehicle or a trade-in, `exceptDeal` aside; 0 for none.
    qlonglong namingDeal(const QVariant& company, const QString& stock, qlonglong exceptDeal = 0) const;
    // The first deal of the company (in table order) matching `where`.
    lm::QueryResult firstDeal(const QVariant& company, const QString& where, const QVariantList& params,
                              bool last = false) const;
    lm::DatabasePtr main_;
    lm::DatabasePtr sys_;
    QVariant company_;
};

} // namespace inventory
