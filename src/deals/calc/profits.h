#pragma once
#include "platform/currency.h"

#include <QString>
#include <optional>

// Gross profit of a stored deal and its amount financed.
namespace deals {

// The saved deal fields the profit and amount-financed figures read; a Null field
// is empty and adds nothing.
struct DealRow {
    using Amount = std::optional<double>;
    QString StockNo, StockNoT1, StockNoT2; // Stock#, Stock#T1, Stock#T2 ("0": no trade)
    int Lease = 0;                          // 1 = lease
    Amount SellingPrice, Allowance, COD, Deposit, PayOff1, PayOff2, OrigFee, TitleFee, AdminFees, SetUpFee;
    Amount WarrantySell, WarrantyCost, LifePrem, AHPrem, LifeCommPct, AHCommPct, GapIns, GapCost, Reserve;
    Amount OtherFin1, OtherFin2, UCC, VSI, TaxFin;
};

struct VehicleRow {
    std::optional<double> ACV, CostAdjust, Pack;
};

// The deals and the vehicles of the active company. Vehicles are found by stock
// number whatever their status, so a delivered vehicle still counts its cost.
class ProfitSource {
public:
    virtual ~ProfitSource() = default;
    virtual std::optional<DealRow> deal(const QString& dealNumber) const = 0;
    virtual std::optional<VehicleRow> vehicle(const QString& stockNumber) const = 0;
    // Sum of the deal's pick-up amounts; none when it has no pick-ups.
    virtual std::optional<double> pickUpTotal(const QString& dealNumber) const = 0;
};

// The six profit labels of the commission page.
struct ProfitLabels {
    QString labFGross, labWarr, labLAH, labGap, labFin, labTGross;
};

// Writes the figures of the deal into the labels; a deal that is not found leaves
// them as they were. On a lease the reserve label keeps what the lease wrote.
void ProfitFigures(const QString& dealNumber, ProfitLabels& labels, const ProfitSource& source);

// The total gross ProfitFigures writes, as the money its label reads back as;
// 0 when the deal is not found.
lm::Currency ProfitTotal(const QString& dealNumber, const ProfitSource& source);

// Amount financed of a stored deal, pick-ups deducted; 0 when there is no such deal.
double Get_AmtFin(const QString& dealNumber, const ProfitSource& source);

} // namespace deals
