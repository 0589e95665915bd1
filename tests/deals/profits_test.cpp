/*
 * Checks deal profit figures, amount financed and sales commissions against in-memory tables.
 * TableDeals answers ProfitSource lookups from three maps and gives nullopt for any key it lacks.
 * The Profits fixture fills it with deal 5, its vehicle A100 and trades T1 and T2. ProfitFigures
 * and Get_AmtFin look up that source by deal number. GetComm divides the gross labels among reps,
 * and List_Reps builds the rep list from an EmployeeSource.
 */
#include <gtest/gtest.h>

#include "deals_support.h"

#include "deals/calc/commission.h"
#include "deals/calc/profits.h"
#include "platform/basic.h"

using namespace deals;

namespace {

class TableDeals : public ProfitSource {
public:
    QMap<QString, DealRow> deals;
    QMap<QString, VehicleRow> vehicles;
    QMap<QString, double> pickUps;
    std::optional<DealRow> deal(const QString& n) const override
    {
        // A missing key gives nullopt, which is the not-found case the tests exercise.
        return deals.contains(n) ? std::optional(deals.value(n)) : std::nullopt;
    }
    std::optional<VehicleRow> vehicle(const QString& s) const override
    {
        return vehicles.contains(s) ? std::optional(vehicles.value(s)) : std::nullopt;
    }
    std::optional<double> pickUpTotal(const QString& n) const override
    {
        return pickUps.contains(n) ? std::optional(pickUps.value(n)) : std::nullopt;
    }
};

class Profits : public testing::Test {
protected:
    void SetUp() override
    {
        DealRow d;
        d.StockNo = "A100";
        d.StockNoT1 = "T1";
        // A trade stock number of "0" marks that trade slot as unused.
        d.StockNoT2 = "0";
        d.SellingPrice = 15000;
        d.Allowance = 4000;
        d.WarrantySell = 1200;
        d.WarrantyCost = 700;
        d.LifePrem = 600;
        d.LifeCommPct = 40;
        d.AHPrem = 400;
        d.AHCommPct = 30;
        d.GapIns = 495;
        d.GapCost = 200;
        d.Reserve = 310.5;
        source.deals["5"] = d;
        // Cost 10,000 with a 500 adjustment; the 300 is what the gross check counts as pack.
        source.vehicles["A100"] = {10000, 500, 300};
        // Trade T1 is valued at 3,500 and has neither of the other two figures.
        source.vehicles["T1"] = {3500, std::nullopt, std::nullopt};
        source.vehicles["T2"] = {1000, 0, 0};
    }

    TableDeals source;
    ProfitLabels labels;
};

} // namespace

TEST_F(Profits, RetailDealGross)
{
    // The 10,500 is the 10,000 cost plus the 500 adjustment. The over-allowance is the 4,000
    // allowance less T1's 3,500 value.
    ProfitFigures("5", labels, source);
    // 15,000 − (10,500 cost + 500 over-allowance + 300 pack)
    EXPECT_EQ(labels.labFGross, "3700.00");
    EXPECT_EQ(labels.labWarr, "500.00");
    EXPECT_EQ(labels.labLAH, "360.00"); // 600 at 40 % and 400 at 30 %
    EXPECT_EQ(labels.labGap, "295.00");
    EXPECT_EQ(labels.labFin, "310.50");
    // 3,700 + 500 + 360 + 295 + 310.50 = 5,165.50.
    EXPECT_EQ(labels.labTGross, "5165.50");
}

TEST_F(Profits, VehicleLookups)
{
    // Only the second trade slot used: its value still counts.
    source.deals["5"].StockNoT1 = "0";
    source.deals["5"].StockNoT2 = "T2";
    ProfitFigures("5", labels, source);
    // T2's 1,000 value leaves 3,000 of the 4,000 allowance over.
    EXPECT_EQ(labels.labFGross, lm::Format(15000 - (10500 + 3000 + 300), "#####0.00"));

    // A vehicle not in inventory, or without a cost adjustment, costs 0.
    source.deals["5"].StockNo = "GONE";
    ProfitFigures("5", labels, source);
    // Without a vehicle row the deal carries no cost and no pack, only the over-allowance.
    EXPECT_EQ(labels.labFGross, lm::Format(15000 - 3000, "#####0.00"));
    source.deals["5"].StockNo = "A100";
    source.vehicles["A100"].CostAdjust.reset();
    ProfitFigures("5", labels, source);
    // Without the adjustment the 10,000 cost drops out as well, leaving pack and over-allowance.
    EXPECT_EQ(labels.labFGross, lm::Format(15000 - (3000 + 300), "#####0.00"));

    // A deal that is not found leaves the labels alone.
    labels.labFGross = "kept";
    ProfitFigures("404", labels, source);
    EXPECT_EQ(labels.labFGross, "kept");
}

TEST_F(Profits, LeaseShortfallComesOffTheFrontGross)
{
    DealRow& d = source.deals["5"];
    d.Lease = 1;
    d.StockNoT1 = "0";
    d.Allowance = 0;
    d.COD = 500;
    d.OrigFee = 400;
    d.TitleFee = 200;
    d.AdminFees = 150;
    labels.labFin = "120.00"; // written by the lease calculation
    ProfitFigures("5", labels, source);
    // Fees of 400 + 200 + 150 = 750 exceed the 500 down by 250, and that 250 comes off the front
    // gross.
    EXPECT_DOUBLE_EQ(lm::Val(labels.labFGross), 15000 - (10500 + 300 + 250));
    // A lease shows 0 for life and disability and keeps the reserve label that the lease
    // calculation wrote.
    EXPECT_EQ(labels.labLAH, "0");
    EXPECT_EQ(labels.labFin, "120.00");
    // 3,950 front + 500 warranty + 295 gap + 120 reserve.
    EXPECT_EQ(labels.labTGross, lm::Format(3950 + 500 + 295 + 120, "#####0.00"));

    d.COD = 1000; // the down payment covers the fees
    ProfitFigures("5", labels, source);
    // With 1,000 down the fees are covered, so there is no shortfall to deduct.
    EXPECT_DOUBLE_EQ(lm::Val(labels.labFGross), 15000 - (10500 + 300));
}

TEST_F(Profits, AmountFinancedOfAStoredDeal)
{
    DealRow& d = source.deals["5"];
    d.COD = 1000;
    d.Deposit = 500;
    d.TaxFin = 900;
    // 15,000 + 1,200 + 600 + 400 + 495 + 900 − 4,000 − 1,000 − 500
    EXPECT_DOUBLE_EQ(Get_AmtFin("5", source), 13095);
    source.pickUps["5"] = 600;
    // Pick-ups come off the amount financed: 13,095 − 600.
    EXPECT_DOUBLE_EQ(Get_AmtFin("5", source), 12495);
    // An unknown deal finances 0.
    EXPECT_DOUBLE_EQ(Get_AmtFin("404", source), 0);
}

namespace {

ProfitLabels gross(const char* front, const char* warranty, const char* total)
{
    ProfitLabels p;
    p.labFGross = front;
    p.labWarr = warranty;
    p.labTGross = total;
    return p;
}

} // namespace

TEST(Commissions, SharesBonusSplitAndNetProfit)
{
    const ProfitLabels p = gross("3000", "500", "4000");
    CommissionBoxes b;
    b.cboRep = {"JOHN DOE", "NONE", "ANN ROE"};
    b.txtGross = {"25", "50", ""};
    b.txtWarr = {"10", "", ""};
    b.txtBonus = {"100", "", "450"};
    GetComm(b, p);
    EXPECT_EQ(b.labComm[0], "900.00"); // 750 + 50 + 100
    EXPECT_EQ(b.labComm[1], "0.00");   // "NONE" earns nothing whatever its percentages
    EXPECT_EQ(b.labComm[2], "450.00");
    EXPECT_EQ(b.labTComm, "1350.00");
    // Net gross is the 4,000 total less the 1,350 paid out.
    EXPECT_EQ(b.labNGross, "2650.00");

    // A split without a second rep changes nothing.
    b.chkSplit = true;
    GetComm(b, p);
    EXPECT_EQ(b.labComm[0], "900.00");
    EXPECT_EQ(b.labComm[1], "0.00");

    // With one, rep 1's commission is halved between the two.
    b.cboRep[1] = "MARY MOE";
    GetComm(b, p);
    EXPECT_EQ(b.labComm[0], "450.00");
    EXPECT_EQ(b.labComm[1], "450.00");
    // Halving only moves money between reps, so the total stays 1,350.
    EXPECT_EQ(b.labTComm, "1350.00");
}

namespace {

class TableEmployees : public EmployeeSource {
public:
    QVector<Employee> rows;
    QVector<Employee> employees() const override { return rows; }
};

} // namespace

TEST(Commissions, RepListLeavesOutFormerAndExcludedEmployees)
{
    TableEmployees staff;
    staff.rows = {
        {QString("3 "), QString("ANN "), std::nullopt, QString(" ROE"), std::nullopt},
        {QString("4"), QString("BOB"), QString("J"), QString("SMITH"), QDate(2020, 5, 1)}, // left the company
        {QString("5"), QString("CAROL"), QString("A"), QString("JONES"), std::nullopt},
        {QString("6"), QString(" "), std::nullopt, QString(""), std::nullopt},              // no name
        {QString("7"), QString("DAN"), QString(""), QString("WU"), std::nullopt},
    };
    // Employee 4 has a leaving date, 6 has no name and 7 is the second id passed, so all three are
    // left out. NONE with id 0 heads the list in both calls.
    RepList list = List_Reps("", "7", staff);
    // Name parts are trimmed and joined with single spaces, and an empty middle part is skipped.
    EXPECT_EQ(list.names, (QStringList{"NONE", "ANN ROE", "CAROL A JONES"}));
    EXPECT_EQ(list.ids, (QStringList{"0", "3", "5"}));

    list = List_Reps("5", "3", staff);
    // Both ids passed are left out, so 3 and 5 go and only 7 follows NONE.
    EXPECT_EQ(list.ids, (QStringList{"0", "7"}));
}
