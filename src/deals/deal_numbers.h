#pragma once
// New deals, deal and batch numbers, and the small look-ups the deal screens
// make (names, addresses, vendors, reps, a vehicle's data). A deal's number
// is always the one the table's counter gives its row (unique over all
// companies, never reused); the numbering routines here only read the
// highest so far, for display. Every value is a bound parameter.
#include "platform/currency.h"
#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

namespace deals {

// What a new deal takes beyond the table's defaults.
struct NewDealValues {
    int status = -1; // -1 Pending, any other value Quote
    lm::Currency adminFee;
    lm::Currency titleFee;
    QString conjunctive = QStringLiteral("OR");
    QDate today;
};

// A vehicle's data as the deal editor's vehicle slots show it.
struct VehicleData {
    QString Year, Make, Model, VIN, Type, Color, Miles, Retail;
};

struct BuyerInfo {
    QString address; // "Address, City, State Zip"; empty when a part is missing
    QString phones;  // "(###) ###-#### H" CR "(###) ###-#### W"
};

// A vendor combo's entries and the ids at the same positions; entry 0 stands
// for no vendor and pairs with id "0".
struct VendorList {
    QStringList names;
    QStringList ids;
};

struct Margins {
    QString left = QStringLiteral("0");
    QString top = QStringLiteral("0");
};

class DealLookups {
public:
    // `company` is the active company's number, or Null when there is none.
    DealLookups(lm::DatabasePtr mainDb, lm::DatabasePtr sysDb, QVariant company);

    // Adds the deal and returns the number its row was given.
    qint64 NewDeal(const NewDealValues& values);

    int Get_NextDealNum() const;        // highest + 1; 1 without deals
    QString Get_LastDealNum() const;    // highest; "0" without deals
    int Get_BatchID() const;            // highest batch number + 1; 1 without batches

    QString GetCustName(const QString& id) const;
    BuyerInfo Get_BuyerInfo(const QString& id) const;
    QString GetVendor_Name(const QString& id) const; // "NONE" when no such vendor
    QString Get_WarrMU(const QString& id) const;     // "0" when no such vendor
    bool IsBHPH(const QString& dealNumber) const;
    QString Get_RepName(const QString& id) const; // "NONE" when not the company's employee
    // gross, warranty, finance, LA&H and GAP rates; none when the id is empty;
    // all "0" when the employee is not the company's
    std::optional<std::array<QString, 5>> Get_RepInfo(const QString& id) const;
    VendorList Get_VendList(int kind) const;
    Margins Get_Margins(const QString& fileName) const;
    void SaveNewDefault(const QString& vendorId, int which, const QString& value);
    // none when the company has no such vehicle (in stock, with `inStockOnly`)
    std::optional<VehicleData> Get_VehData(const QString& stock, bool inStockOnly) const;
    QString Control_Num(const QString& stock) const;
    void Update_Control(const QString& stock, const QString& controlNumber);

private:
    lm::DatabasePtr main_, sys_;
    QVariant company_;
};

} // namespace deals
